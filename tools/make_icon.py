#!/usr/bin/env python3
"""Draws the 32 x 32 program icon: four squares of the board, one of them
selected (blue), each with the tiles' yellow-white-yellow gradient and a
magenta dot for its number. Writes assets/icon.png; reproducible."""
import pathlib
import struct
import zlib

SIZE = 32
YELLOW, WHITE, BLUE, MAGENTA = (255, 255, 0), (255, 255, 255), (0, 0, 255), (255, 0, 255)
SHADOW, LIGHT = (160, 160, 160), (255, 255, 255)


def gradient(stops, x, w):
    """The tiles' left-to-right gradient: segments of w div (k-1) pixels."""
    s = w // (len(stops) - 1)
    i = x // s
    if i >= len(stops) - 1:
        return stops[-1]
    t = (x % s) / s
    return tuple(int(a + t * (b - a)) for a, b in zip(stops[i], stops[i + 1]))


def tile(pixels, left, top, size, outer):
    for y in range(size):
        for x in range(size):
            colour = gradient([outer, WHITE, outer], x, size)
            if x == 0 or y == 0:
                colour = SHADOW
            elif x == size - 1 or y == size - 1:
                colour = LIGHT
            pixels[top + y][left + x] = colour + (255,)
    # the number, as a small magenta block in the middle
    for y in range(size // 2 - 2, size // 2 + 2):
        for x in range(size // 2 - 3, size // 2 + 3):
            pixels[top + y][left + x] = MAGENTA + (255,)


def png(pixels):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for row in range(2):
        for col in range(2):
            tile(pixels, col * 16, row * 16, 16, BLUE if (row, col) == (1, 0) else YELLOW)
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "icon.png"
    out.write_bytes(png(pixels))


if __name__ == "__main__":
    main()
