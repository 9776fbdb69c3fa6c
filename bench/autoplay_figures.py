#!/usr/bin/env python3
"""Whole-process figures of the autoplay bot: the real-time factor of
headless levels on one core and the memory (RSS) as levels go by.

    bench/autoplay_figures.py [--levels 200] [--binary build/release/src/app/breachline]
    bench/autoplay_figures.py --levels 13 --runs 5 [--core 3]

Plays from an empty data folder, pinned to one core (taskset), and prints the
RSS after levels 1, 10, 50, 100, 200 (those reached) and the bot's summary.
With --runs N it plays N times and ends with the best real-time factor: on a
shared machine the fastest run is the one least disturbed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--levels", type=int, default=200)
    ap.add_argument("--weak", action="store_true", help="the weak policy: levels lost and played again")
    ap.add_argument("--scene", type=int, help="start on this build index")
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "release", "src", "app", "breachline"))
    ap.add_argument("--runs", type=int, default=1, help="play this many times and report the best real-time factor")
    ap.add_argument("--core", type=int, default=0, help="the core to pin the game to")
    args = ap.parse_args()
    best = None
    for run in range(max(1, args.runs)):
        code, factor = play(args)
        if code != 0:
            return code
        if factor is not None and (best is None or factor > best):
            best = factor
    if args.runs > 1:
        print("best real-time factor of %d runs: %sx" % (args.runs, best))
    return 0


def play(args):
    """One run: prints its RSS marks and summary; returns the exit code and the real-time factor."""
    data = tempfile.mkdtemp(prefix="breachline-figures-")
    cmd = [args.binary, "--headless", "--autoplay", "--levels", str(args.levels), "--data-dir", data]
    if args.weak:
        cmd.append("--weak")
    if args.scene is not None:
        cmd += ["--scene", str(args.scene)]
    if shutil.which("taskset"):
        cmd = ["taskset", "-c", str(args.core)] + cmd
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
    marks = {1, 10, 50, 100, 200, args.levels}
    played = 0
    summary = ""
    for line in proc.stdout:
        if re.match(r"level \d+ scene", line):
            played += 1
            if played in marks:
                print("after %d levels: RSS %.1f MB" % (played, rss_mb(proc.pid)), flush=True)
        elif line.startswith("autoplay:"):
            summary = line.strip()
    code = proc.wait()
    shutil.rmtree(data, ignore_errors=True)
    print(summary, flush=True)
    factor = re.search(r"\(([0-9.]+)x real time\)", summary)
    return code, float(factor.group(1)) if factor else None


if __name__ == "__main__":
    sys.exit(main())
