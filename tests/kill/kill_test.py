#!/usr/bin/env python3
"""Kills a writer with SIGKILL at random moments and checks what every kill
left and what the next start finds.

  tests/kill/kill_test.py [ROUNDS] [BUILD]            the game (default 1000 kills, build/release)
  tests/kill/kill_test.py --writer [ROUNDS] [BUILD]   the stand-in writer (tests/kill/kill_writer.cpp)

The game runs headless with --autoplay, which saves the preferences as the
bot buys, merges and plays. Each kill must leave prefs.json as it was before
the start or as a whole file the game wrote; the next start must find no
damage, and once it saves, no temporary older than itself. Every 50th round
damages prefs.json by hand (cut short, or a flipped byte): a short run must
then come back from prefs.json.bak with its money, level and board, saying so.

The game does not use the keyed store, so the stand-in still covers it: it
writes generation g to both stores every frame, and a start must find one
whole generation in each, never older than before.
"""
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

args = sys.argv[1:]
standin = bool(args) and args[0] == "--writer"
if standin:
    args = args[1:]
rounds = int(args[0]) if args else 1000
build = args[1] if len(args) > 1 else "build/release"
rng = random.Random(20261223)
data = tempfile.mkdtemp(prefix="breachline-kill-")
prefs = os.path.join(data, "prefs.json")
backup = prefs + ".bak"


def fail(message):
    print(f"FAIL (data in {data}): {message}")
    sys.exit(1)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def temporaries():
    return [n for n in os.listdir(data) if ".tmp-" in n]


def stale_temporaries(since):
    # mtimes have the file system's resolution: a margin keeps fresh ones out.
    stale = []
    for n in temporaries():
        try:
            if os.path.getmtime(os.path.join(data, n)) < since - 0.05:
                stale.append(n)
        except FileNotFoundError:
            pass  # renamed away by the running writer
    return stale


def structure(text):
    """Where the JSON text has a bracket, brace, colon, comma or quote of its own (not inside a string)."""
    at, inside, escaped = [], False, False
    for i, c in enumerate(text.decode("latin-1")):
        if inside and not escaped and c == "\\":
            escaped = True
            continue
        if c == '"' and not escaped:
            inside = not inside
            at.append(i)
        elif not inside and c in "{}[]:,":
            at.append(i)
        escaped = False
    return at


def damage(text):
    """The file cut short or one structural byte flipped: never whole JSON."""
    if rng.random() < 0.5:
        return text[: rng.randrange(1, text.rindex(b"}"))], "cut short"
    at = rng.choice(structure(text))
    return text[:at] + bytes([text[at] ^ 0x20]) + text[at + 1 :], f"byte {at} flipped"


def set_damaged_aside():
    for n in os.listdir(data):
        if ".damaged" in n:
            os.remove(os.path.join(data, n))


# ---------------------------------------------------------------- the game

game = os.path.join(build, "src/app/breachline")
savetool = os.path.join(build, "tools/savetool/savetool")
env = dict(os.environ, SDL_AUDIODRIVER="dummy")


def whole_prefs(text):
    """What a sound preferences file holds, or None."""
    try:
        doc = json.loads(text)
    except ValueError:
        return None
    kinds = {"floats": (int, float), "ints": int, "strings": str}
    if not isinstance(doc, dict) or set(doc) != set(kinds):
        return None
    for section, kind in kinds.items():
        if not isinstance(doc[section], dict) or not all(isinstance(v, kind) for v in doc[section].values()):
            return None
    try:
        json.loads(doc["strings"].get("unitlist", "{}"))  # the board is whole too
    except ValueError:
        return None
    return doc


def progress(doc):
    """The player's money, level and board."""
    return (doc["ints"].get("PlayerMoney"), doc["ints"].get("CurrentScene"), doc["strings"].get("unitlist"))


def prefs_key():
    try:
        st = os.stat(prefs)
        return (st.st_ino, st.st_mtime_ns, st.st_size)
    except FileNotFoundError:
        return None


def fighters(board):
    return sorted((u["level"], u["type"]) for u in json.loads(board or '{"container": []}')["container"])


def same_progress(previous, now, relaid):
    """The money, level and board of `previous` in `now`. When the level's board
    has other spawn points than the one the fighters were saved on (the bot may
    have moved on a level), the game moves them and keeps what fits (it says so)."""
    money, level, board = progress(previous)
    if progress(now)[:2] != (money, level):
        return False
    if not relaid:
        return progress(now)[2] == board
    kept, had = fighters(progress(now)[2]), fighters(board)
    return len(kept) > 0 and all(kept.count(f) <= had.count(f) for f in kept)


class Watch(threading.Thread):
    """Reads prefs.json whenever it changes while the game runs (the whole
    files it wrote) and notes when the game first saved: its store is loaded
    then, so the temporaries of earlier runs must be gone."""

    def __init__(self, began):
        super().__init__(daemon=True)
        self.began = began
        self.last = prefs_key()
        self.earlier = set(temporaries())
        self.versions = set()
        self.writes = []  # seconds after the start
        self.saved = False
        self.stale_when_saved = []
        self.stop = False

    def run(self):
        while not self.stop:
            key = prefs_key()
            fresh = [n for n in temporaries() if n not in self.earlier]
            if key != self.last and key is not None:
                self.writes.append(time.time() - self.began)
                text = read(prefs)
                if text is not None:
                    self.versions.add(text)
            self.last = key
            if not self.saved and (fresh or self.writes):
                self.saved = True
                self.stale_when_saved = [n for n in temporaries() if n in self.earlier]
            time.sleep(0.0005)


def game_rounds():
    figures = dict(old=0, new_seen=0, new_unseen=0, temporaries=0, checked_starts=0, damaged=0, restored=0,
                   clean_ends=0, writes=0, near_write=0)
    write_offsets = []
    horizon = 1.0
    analytics_at = 0
    kills = 0
    r = 0
    scene = 1
    while kills < rounds:
        r += 1
        if r % 25 == 1:
            # Money to spend and a level to play, so the bot keeps buying and saving.
            scene = 1 + (r // 25) % 5
            out = subprocess.run([savetool, "prefs", "set", "--data-dir", data, "PlayerMoney", "int", "1000000"],
                                 capture_output=True, text=True)
            if out.returncode != 0:
                fail(f"round {r}: savetool could not give money: {out.stderr}")
        old = read(prefs)
        began = time.time()
        watch = Watch(began)  # what is there before the game starts
        p = subprocess.Popen([game, "--headless", "--autoplay", "--scene", str(scene), "--data-dir", data],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        watch.start()
        log = []
        reader = threading.Thread(target=lambda: log.append(p.stdout.read()), daemon=True)
        reader.start()
        # Half the kills near a moment a write was seen before, half anywhere.
        if write_offsets and rng.random() < 0.5:
            delay = max(0.0, rng.choice(write_offsets) + rng.uniform(-0.005, 0.005))
        else:
            delay = rng.uniform(0.0, horizon)
        try:
            p.wait(timeout=delay)
            ended = True  # the bot ended the run first (it stops on a level it cannot play)
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGKILL)
            p.wait()
            ended = False
        watch.stop = True
        watch.join()
        reader.join()
        said = b"".join(log).decode(errors="replace")
        if watch.writes:
            write_offsets.extend(watch.writes)
            write_offsets = write_offsets[-500:]
            horizon = max(horizon, max(watch.writes) + 0.2)
        figures["writes"] += len(watch.writes)
        if watch.saved:
            figures["checked_starts"] += 1
            if watch.stale_when_saved:
                fail(f"round {r}: temporaries older than the start once it saved: {watch.stale_when_saved}")
        for bad in ("damaged preferences", "left out", "cannot be read", "cannot save"):
            if bad in said:
                fail(f"round {r}: the start found the files unsound ({bad}): {said[-2000:]}")
        if ended:
            figures["clean_ends"] += 1
            if p.returncode not in (0, 1):
                fail(f"round {r}: the game ended with {p.returncode}: {said[-2000:]}")
        else:
            kills += 1
            if any(abs(delay - w) < 0.005 for w in watch.writes):
                figures["near_write"] += 1
        after = read(prefs)
        if after == old:
            figures["old"] += 1
        elif after is not None and whole_prefs(after) is not None:
            figures["new_seen" if after in watch.versions else "new_unseen"] += 1
        else:
            fail(f"round {r}: after the kill prefs.json is neither the old file nor a whole one: {after[:200]!r}")
        left = temporaries()
        figures["temporaries"] += len(left)
        with open(os.path.join(data, "analytics.jsonl"), "rb") as f:
            f.seek(analytics_at)
            tail = f.read()
        for line in tail.splitlines():
            try:
                json.loads(line)
            except ValueError:
                fail(f"round {r}: a torn analytics line: {line[:200]!r}")
        analytics_at += len(tail)
        if r % 50 == 0:
            previous = whole_prefs(read(backup) or b"")
            if previous is None:
                continue  # no previous generation yet
            damaged, how = damage(read(prefs))
            with open(prefs, "wb") as f:
                f.write(damaged)
            figures["damaged"] += 1
            # The level the kills played: the board is laid out on its spawn points.
            out = subprocess.run([game, "--headless", "--frames", "3", "--scene", str(scene), "--data-dir", data],
                                 capture_output=True, text=True, env=env)
            now = whole_prefs(read(prefs) or b"")
            if out.returncode != 0 or "started from the previous one" not in out.stdout or now is None:
                fail(f"round {r}: prefs.json {how}: the start did not come back from the previous file: "
                     f"{out.returncode} {out.stdout[-2000:]} {out.stderr}")
            if not same_progress(previous, now, relaid="is not on the board" in out.stdout):
                fail(f"round {r}: prefs.json {how}: came back with {progress(now)}, the previous file held "
                     f"{progress(previous)}")
            if read(prefs + ".damaged") != damaged:
                fail(f"round {r}: the damaged file was not set aside as it was")
            figures["restored"] += 1
            set_damaged_aside()
    # A last start that saves finds no temporary at all.
    out = subprocess.run([game, "--headless", "--frames", "30", "--data-dir", data], capture_output=True, text=True,
                         env=env)
    if out.returncode != 0 or temporaries():
        fail(f"the last start: {out.returncode}, temporaries {temporaries()}: {out.stdout[-2000:]}")
    f = figures
    print(f"{kills} kills of the game and {f['clean_ends']} runs the bot ended itself; after each, prefs.json"
          f" was the file from before the start ({f['old']}), a whole file the game was seen to write"
          f" ({f['new_seen']}) or one written too briefly to be seen ({f['new_unseen']}); {f['writes']} writes seen,"
          f" {f['near_write']} kills within 5 ms of one; {f['temporaries']} temporaries left by kills, none older"
          f" than a start once it saved ({f['checked_starts']} starts checked); {f['damaged']} damaged by hand,"
          f" {f['restored']} came back from the previous generation with their money, level and board")


# ------------------------------------------------------------- the stand-in

def writer_rounds():
    writer = os.path.join(build, "tests/kill_writer")

    def start():
        """Starts the writer; returns (process, prefs generation, store generation, start time, log)."""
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
        temporaries_left += len(temporaries())
        if r % 50 == 49 and os.path.exists(prefs):
            text = read(prefs)
            held = int(text.split(b'"CurrentScene": ')[1].split(b",")[0].split(b"\n")[0])
            text, _ = damage(text)
            with open(prefs, "wb") as f:
                f.write(text)
            damaged += 1
            damage_pending = held
            set_damaged_aside()

    print(f"{rounds} kills of the stand-in: every start found whole files of one generation, never older than"
          f" before; preferences reached generation {seen_prefs}, the keyed store {seen_store};"
          f" {temporaries_left} temporaries left by kills, all removed by the next start;"
          f" {damaged} damaged by hand, {restored} started from the previous generation")


writer_rounds() if standin else game_rounds()
