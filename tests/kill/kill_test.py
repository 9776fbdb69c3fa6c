#!/usr/bin/env python3
"""Kills the writer (tests/kill/kill_writer.cpp) at random moments and checks
every start after a kill: both files whole, one generation each, never older
than what the previous start found, and no temporary older than the start.
Every 50th round damages prefs.json by hand (cut short, or its first byte
flipped): the next start must come back from prefs.json.bak, saying so.

  tests/kill/kill_test.py [WRITER] [ROUNDS]   (default build/release/tests/kill_writer, 1000)
"""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

writer = sys.argv[1] if len(sys.argv) > 1 else "build/release/tests/kill_writer"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
rng = random.Random(20261223)
data = tempfile.mkdtemp(prefix="breachline-kill-")
prefs = os.path.join(data, "prefs.json")


def fail(message):
    print(f"FAIL (data in {data}): {message}")
    sys.exit(1)


def start():
    """Starts the writer; returns (process, prefs generation, store generation, log, start time)."""
    began = time.time()
    p = subprocess.Popen([writer, data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    said = []
    while True:
        line = p.stdout.readline()
        if not line or line.startswith("start "):
            break
        said.append(line)
    words = line.split()
    if len(words) != 3:
        p.kill()
        out, _ = p.communicate()
        fail(f"the writer did not start: {''.join(said)} {line} {out}")
    return p, int(words[1]), int(words[2]), began, "".join(said)


def stale_temporaries(since):
    # mtimes have the file system's resolution: a margin keeps fresh ones out.
    # The running writer renames its own temporaries away meanwhile.
    stale = []
    for n in os.listdir(data):
        try:
            if ".tmp-" in n and os.path.getmtime(os.path.join(data, n)) < since - 0.05:
                stale.append(n)
        except FileNotFoundError:
            pass
    return stale


seen_prefs = seen_store = 0
damaged = restored = 0
temporaries_left = 0
damage_pending = None
for r in range(rounds + 1):
    p, g, k, began, said = start()
    stale = stale_temporaries(began)
    if stale:
        p.kill()
        fail(f"round {r}: temporaries older than the start: {stale}")
    if damage_pending is not None:
        # Read as the previous generation: older than the damaged one, whole, and said so.
        if not (0 < g < damage_pending):
            p.kill()
            fail(f"round {r}: after damage the store started at {g}, the damaged file held {damage_pending}")
        restored += 1
        seen_prefs = g
    elif g < seen_prefs:
        p.kill()
        fail(f"round {r}: the preferences went back from {seen_prefs} to {g}")
    if k < seen_store:
        p.kill()
        fail(f"round {r}: the keyed store went back from {seen_store} to {k}")
    seen_prefs, seen_store = g, k
    if r == rounds:  # the last start only checks what the last kill left
        p.kill()
        p.communicate()
        break
    time.sleep(rng.uniform(0.0, 0.06))
    p.send_signal(signal.SIGKILL)
    p.communicate()
    if damage_pending is not None and "previous" not in said:
        fail(f"round {r}: the start after damage did not say it used the previous file: {said}")
    damage_pending = None
    temporaries_left += sum(1 for n in os.listdir(data) if ".tmp-" in n)
    if r % 50 == 49 and os.path.exists(prefs):
        with open(prefs, "rb") as f:
            text = f.read()
        held = int(text.split(b'"CurrentScene": ')[1].split(b",")[0].split(b"\n")[0])
        if r % 100 == 49:
            text = text[: rng.randrange(1, len(text) - 1)]
        else:
            text = bytes([text[0] ^ 0x20]) + text[1:]
        with open(prefs, "wb") as f:
            f.write(text)
        damaged += 1
        damage_pending = held
        for n in os.listdir(data):
            if ".damaged" in n:
                os.remove(os.path.join(data, n))

print(f"{rounds} kills: every start found whole files of one generation, never older than before;"
      f" preferences reached generation {seen_prefs}, the keyed store {seen_store};"
      f" {temporaries_left} temporaries left by kills, all removed by the next start;"
      f" {damaged} damaged by hand, {restored} started from the previous generation")
