#!/usr/bin/env python3
"""Times whole processes: runs each command RUNS times, alternating between the commands so
that a busy machine weighs on all of them alike, and prints for each the median wall time
and the largest peak resident size, one line each: "seconds peakKiB".

Usage: proctime.py RUNS [--stdin FILE] -- CMD ARGS... [-- CMD ARGS...]

Standard output of the commands is discarded; standard input is FILE (default /dev/null).
A command that exits with a non-zero status stops the measurement (exit 1).
"""
import os
import statistics
import sys
import time


def run_once(argv, stdin_path):
    fin = os.open(stdin_path, os.O_RDONLY)
    fout = os.open(os.devnull, os.O_WRONLY)
    try:
        t0 = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, fin, 0), (os.POSIX_SPAWN_DUP2, fout, 1)])
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - t0
    finally:
        os.close(fin)
        os.close(fout)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"proctime: {' '.join(argv)} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed, usage.ru_maxrss


def main(argv):
    if len(argv) < 4 or "--" not in argv:
        sys.exit(__doc__)
    runs = int(argv[1])
    stdin_path = os.devnull
    rest = argv[2:]
    if rest[0] == "--stdin":
        stdin_path = rest[1]
        rest = rest[2:]
    commands, current = [], None
    for a in rest:
        if a == "--":
            current = []
            commands.append(current)
        else:
            current.append(a)
    times = [[] for _ in commands]
    peaks = [0 for _ in commands]
    for cmd in commands:  # one warm-up run each (page cache, dynamic loader cache)
        run_once(cmd, stdin_path)
    for _ in range(runs):
        for k, cmd in enumerate(commands):
            t, peak = run_once(cmd, stdin_path)
            times[k].append(t)
            peaks[k] = max(peaks[k], peak)
    for k in range(len(commands)):
        print(f"{statistics.median(times[k]):.5f} {peaks[k]}")


if __name__ == "__main__":
    main(sys.argv)
