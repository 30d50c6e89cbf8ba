#!/usr/bin/env python3
"""make-icons.py — makes the desktop icon (hicolor PNG sizes) from the game's badge,
assets/textures/logo.png (make-textures.py's), into packaging/linux/icons/hicolor/NxN/apps/flickgame.png
(run after the badge changes, or scripts/make-content.sh; the PNGs are committed). Pure Python."""
import sys

from content import png
from content.output import Output, arguments

SOURCE = "assets/textures/logo.png"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def spans(width, size):
    """For each output column, the source columns it covers with their share of it (area weights)."""
    scale = width / size
    out = []
    for o in range(size):
        lo, hi = o * scale, (o + 1) * scale
        cover = []
        for x in range(int(lo), min(width, int(hi) + 1)):
            w = min(hi, x + 1) - max(lo, x)
            if w > 1e-9:
                cover.append((x, w))
        out.append(cover)
    return out


def shrink(width, rows, size):
    """Area-averages the square image down to size × size, colour weighted by alpha so that the
    transparent corners do not darken the badge's rim."""
    cover = spans(width, size)
    out = []
    for oy in range(size):
        line = bytearray()
        for ox in range(size):
            r = g = b = a = area = 0.0
            for y, wy in cover[oy]:
                row = rows[y]
                for x, wx in cover[ox]:
                    w = wy * wx
                    alpha = row[x * 4 + 3] * w
                    r += row[x * 4] * alpha
                    g += row[x * 4 + 1] * alpha
                    b += row[x * 4 + 2] * alpha
                    a += alpha
                    area += w
            if a == 0:
                line.extend((0, 0, 0, 0))
            else:
                line.extend(min(255, round(v)) for v in (r / a, g / a, b / a, a / area))
        out.append(line)
    return out


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    if not out.pictures:
        return
    source = out.source(SOURCE)
    width, height, channels, rows = png.read(source)
    if width != height or channels != 4:
        sys.exit(f"{source}: the badge must be a square RGBA picture")
    for size in SIZES:
        if size > width:
            sys.exit(f"{source}: smaller than {size} × {size}")
        path = f"packaging/linux/icons/hicolor/{size}x{size}/apps/flickgame.png"
        out.png(path, size, size, rows if size == width else shrink(width, rows, size))
        print(path)


if __name__ == "__main__":
    main()
