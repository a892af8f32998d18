#!/usr/bin/env python3
"""Times tavmir-check on lists made here and prints wall time and peak
resident memory of each run next to its target. Not a test: prints.

Usage: bench_check.py TAVMIR_CHECK [RUNS]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_list  # noqa: E402


def builtin_solution():
    """The game's built-in winning list (111 lines); the run checks it wins."""
    lines = ["1,91"]
    for tens in range(1, 9):
        lines += [f"91,{n}" for n in range(tens * 10 + 1, tens * 10 + 11)]
        if tens < 8:
            lines.append(f"91,{tens * 10 + 2}")
    lines += [f"99,{n}" for n in range(93, 99)]
    lines += ("100,98 82,1 84,89 1,90 90,89 89,1 1,88 82,100 88,87 87,1 1,86 86,85 85,1 "
              "1,84 84,100 1,99 1,99").split()
    return "\r\n".join(lines).encode()


def random_lines(seed, count):
    rng = random.Random(seed)
    return b"".join(random_list.line(rng).encode() + b"\r\n" for _ in range(count))


def measure(exe, args):
    """Wall seconds, peak resident MiB and exit status of one run."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen([exe, *args], stdout=null, stderr=null)
        _, status, usage = os.wait4(proc.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with open("/proc/loadavg") as f:
        print(f"load average before: {' '.join(f.read().split()[:3])}; {runs} runs, median wall, peak memory")
    # name, list (None: the previous one), options, runs, target, exit status
    cases = [
        ("built-in solution", builtin_solution(), [], runs, "<= 0.1 s", 0),
        ("10,000 random lines", random_lines(1, 10_000), [], runs, "<= 2 s, <= 80 MB", 1),
        ("1,000,000 random lines", random_lines(2, 1_000_000), [], 1, "<= 60 s, <= 200 MB", 1),
        ("1,000,000 lines, --json", None, ["--json"], 1, "(output's own size aside)", 1),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        path = None
        for name, content, options, count, target, expected in cases:
            if content is not None:
                path = os.path.join(tmp, "list.txt")
                with open(path, "wb") as f:
                    f.write(content)
            results = [measure(exe, [*options, path]) for _ in range(count)]
            walls = [r[0] for r in results]
            peak = max(r[1] for r in results)
            codes = {r[2] for r in results}
            note = "" if codes == {expected} else f"  UNEXPECTED exit {sorted(codes)}"
            print(f"{name:26} {statistics.median(walls):8.3f} s {peak:8.1f} MB   target {target}{note}", flush=True)
    with open("/proc/loadavg") as f:
        print(f"load average after: {' '.join(f.read().split()[:3])}")


if __name__ == "__main__":
    main()
