#!/usr/bin/env python3
"""Times tavmir-check on lists made here and prints wall time and peak
resident memory of each run next to its target. Not a test: prints.

Usage: bench_check.py TAVMIR_CHECK [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def builtin_solution():
    """The game's built-in winning list (111 lines), as the package test keeps it."""
    with open(os.path.join(HERE, "..", "package", "builtin-solution.txt"), "rb") as f:
        return f.read()


def write_random_list(path, seed, count):
    """Made by a child process, so this one stays small: a run's peak memory
    also counts what it inherited before exec."""
    with open(path, "wb") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "random_list.py"), str(seed), str(count)],
                       stdout=f, check=True)


def measure(exe, args):
    """Wall seconds, CPU seconds, peak resident MiB and exit status of one run."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen([exe, *args], stdout=null, stderr=null)
        _, status, usage = os.wait4(proc.pid, 0)
    return (time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024,
            os.waitstatus_to_exitcode(status))


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with open("/proc/loadavg") as f:
        print(f"load average before: {' '.join(f.read().split()[:3])}; {runs} runs, medians, peak memory")
    with tempfile.TemporaryDirectory() as tmp:
        builtin, lines10k, lines1m = (os.path.join(tmp, name) for name in ("builtin", "10k", "1m"))
        with open(builtin, "wb") as f:
            f.write(builtin_solution())
        write_random_list(lines10k, 1, 10_000)
        write_random_list(lines1m, 2, 1_000_000)
        cases = [  # name, arguments, runs, target, exit status
            ("built-in solution", [builtin], runs, "<= 0.1 s", 0),
            ("10,000 random lines", [lines10k], runs, "<= 2 s, <= 80 MB", 1),
            ("1,000,000 random lines", [lines1m], 1, "<= 60 s, <= 200 MB", 1),
            ("1,000,000 lines, --json", ["--json", lines1m], 1, "(output's own size aside)", 1),
        ]
        for name, args, count, target, expected in cases:
            results = [measure(exe, args) for _ in range(count)]
            wall = statistics.median(r[0] for r in results)
            cpu = statistics.median(r[1] for r in results)
            peak = max(r[2] for r in results)
            codes = {r[3] for r in results}
            note = "" if codes == {expected} else f"  UNEXPECTED exit {sorted(codes)}"
            print(f"{name:24} {wall:8.3f} s wall {cpu:8.3f} s CPU {peak:7.1f} MB   target {target}{note}",
                  flush=True)
    with open("/proc/loadavg") as f:
        print(f"load average after: {' '.join(f.read().split()[:3])}")


if __name__ == "__main__":
    main()
