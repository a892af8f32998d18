#!/usr/bin/env python3
"""Runs two tavmir-check executables on the same random lists and reports any
list whose --json output differs (moves, captions, counts, board, steps).

Usage: compare_check.py OLD NEW [LISTS] [FIRST_SEED]

Lists have 1 to 60 lines (random_list.py), so most end with squares left and
bad lines skipped; every tenth list also runs with --stop-at-error.
"""
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_list  # noqa: E402


def make_list(seed):
    rng = random.Random(seed)
    lines = [random_list.line(rng) for _ in range(rng.randint(1, 60))]
    return ("\r\n".join(lines) + rng.choice(["", "\r\n"])).encode()


def run(exe, path, extra):
    p = subprocess.run([exe, "--json", *extra, path], capture_output=True)
    return p.returncode, p.stdout


def main():
    old, new = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    first = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    differing = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "list.txt")
        for seed in range(first, first + count):
            with open(path, "wb") as f:
                f.write(make_list(seed))
            extra = ["--stop-at-error"] if seed % 10 == 0 else []
            a, b = run(old, path, extra), run(new, path, extra)
            if a != b:
                differing += 1
                print(f"seed {seed}: outputs differ (exit {a[0]} vs {b[0]})", flush=True)
            if seed % 250 == 0:
                print(f"{seed - first + 1} lists compared, {differing} differ", file=sys.stderr, flush=True)
    print(f"{count} lists (seeds {first}..{first + count - 1}): {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
