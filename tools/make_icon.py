#!/usr/bin/env python3
"""Draws the program icon at every size the desktop asks for: four squares of
the board, one of them selected (blue), each with the tiles' yellow-white-yellow
gradient, a shadowed top-left edge, a light bottom-right edge and a magenta bar
for its number.

Each size gets its own geometry on whole pixels (edges one pixel wide at 32 px
and below, thicker above), so every size is drawn crisp rather than scaled.
Writes assets/icon.png (32 px, the window icon), assets/icons/tavmirquenda-<N>.png
for the other theme sizes and assets/icons/tavmirquenda.svg (scalable).
Needs rsvg-convert (Debian: librsvg2-bin). Reproducible."""
import pathlib
import subprocess
import tempfile

SIZES = (16, 24, 32, 48, 64, 128, 256)
SCALABLE = 256          # the geometry the scalable icon is drawn on
YELLOW, WHITE, BLUE, MAGENTA = "#ffff00", "#ffffff", "#0000ff", "#ff00ff"
SHADOW, LIGHT = "#a0a0a0", "#ffffff"
ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"


def nearest_with_parity(value, parity, tie_up):
    """The whole number nearest to value that has the given parity, so a bar of
    that length sits centred on whole pixels; a tie goes up or down as asked."""
    low = int(value)
    candidates = [n for n in (low - 1, low, low + 1, low + 2) if n >= 2 and n % 2 == parity % 2]
    return min(candidates, key=lambda n: (abs(n - value), -n if tie_up else n))


def tile(left, top, size, edge, outer, name):
    """One square: gradient face, shadow on top and left, light on bottom and right,
    the number's bar in the middle (6 x 4 of 16 at the original size)."""
    # ties favour a wide, flat bar: it still reads as a number at 16 px
    bar_w = nearest_with_parity(size * 6 / 16, size, tie_up=True)
    bar_h = nearest_with_parity(size * 4 / 16, size, tie_up=False)
    right, bottom = left + size, top + size
    return f"""  <linearGradient id="{name}" gradientUnits="userSpaceOnUse" x1="{left}" y1="0" x2="{right}" y2="0">
    <stop offset="0" stop-color="{outer}"/><stop offset="0.5" stop-color="{WHITE}"/><stop offset="1" stop-color="{outer}"/>
  </linearGradient>
  <rect x="{left}" y="{top}" width="{size}" height="{size}" fill="url(#{name})"/>
  <rect x="{left}" y="{bottom - edge}" width="{size}" height="{edge}" fill="{LIGHT}"/>
  <rect x="{right - edge}" y="{top}" width="{edge}" height="{size}" fill="{LIGHT}"/>
  <rect x="{left}" y="{top}" width="{size}" height="{edge}" fill="{SHADOW}"/>
  <rect x="{left}" y="{top}" width="{edge}" height="{size}" fill="{SHADOW}"/>
  <rect x="{left + (size - bar_w) // 2}" y="{top + (size - bar_h) // 2}" width="{bar_w}" height="{bar_h}" fill="{MAGENTA}"/>
"""


def svg(size):
    """The icon drawn on a size x size pixel grid."""
    half = size // 2
    edge = max(1, round(size / 32))
    tiles = "".join(tile(col * half, row * half, half, edge, BLUE if (row, col) == (1, 0) else YELLOW,
                         f"face{row}{col}")
                    for row in range(2) for col in range(2))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n{tiles}</svg>\n')


def render(size, out):
    with tempfile.NamedTemporaryFile("w", suffix=".svg") as source:
        source.write(svg(size))
        source.flush()
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                        "--output", str(out), source.name], check=True)


def main():
    icons = ASSETS / "icons"
    icons.mkdir(exist_ok=True)
    for size in SIZES:
        render(size, ASSETS / "icon.png" if size == 32 else icons / f"tavmirquenda-{size}.png")
    (icons / "tavmirquenda.svg").write_text(svg(SCALABLE))


if __name__ == "__main__":
    main()
