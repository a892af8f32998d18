#!/usr/bin/env python3
"""Writes a reproducible random move list to stdout (CR LF line ends).

Usage: random_list.py SEED LINES

Most lines name two squares of one row or column, so swaps are played and
squares removed; the rest mix diagonal pairs, numbers out of range, empty
lines, full-width digits and stray text, so every answer of the driver shows.
"""
import random
import sys


def square(row, col):
    return row * 10 + col + 1


def line(rng):
    kind = rng.random()
    if kind < 0.55:   # same row or same column
        fixed, a, b = rng.randrange(10), rng.randrange(10), rng.randrange(10)
        if rng.random() < 0.5:
            return f"{square(fixed, a)},{square(fixed, b)}"
        return f"{square(a, fixed)},{square(b, fixed)}"
    if kind < 0.80:   # anywhere, mostly diagonal
        return f"{rng.randint(1, 100)},{rng.randint(1, 100)}"
    if kind < 0.88:   # out of range
        return f"{rng.randint(-5, 120)},{rng.choice([0, 101, 7])}"
    if kind < 0.92:
        return ""
    if kind < 0.96:   # full-width digits, blanks and a third field
        full = str(rng.randint(1, 100)).translate({ord(d): 0xFF10 + int(d) for d in "0123456789"})
        return f" {full} , {rng.randint(1, 100)} ,x"
    return rng.choice(["abc", "5", "91.9,11", "1e1,2E1", "+3,-4", ",", "1,,2"])


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    out = sys.stdout.buffer
    for _ in range(count):
        out.write(line(rng).encode() + b"\r\n")


if __name__ == "__main__":
    main()
