#!/usr/bin/env python3
"""make-icons.py — makes the desktop icon (hicolor PNG sizes) from the game's badge,
assets/textures/logo.png, into packaging/linux/icons/hicolor/NxN/apps/flickgame.png (run after the
badge changes; the PNGs are committed). Pure Python: zlib and struct read and write the PNG files."""
import os
import shutil
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCE = os.path.join(ROOT, "assets", "textures", "logo.png")
OUT = os.path.join(ROOT, "packaging", "linux", "icons", "hicolor")
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def read_png(path):
    """An 8-bit RGBA, non-interlaced PNG as (width, height, rows of RGBA bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA, non-interlaced PNG files are read")
    raw = zlib.decompress(bytes(idat))
    stride, bpp = width * 4, 4
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown row filter {kind}")
        rows.append(line)
        prev = line
    return width, height, rows


def write_png(path, size, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(row)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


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
    width, height, rows = read_png(SOURCE)
    if width != height:
        sys.exit(f"{SOURCE}: the badge must be square")
    for size in SIZES:
        if size > width:
            sys.exit(f"{SOURCE}: smaller than {size} × {size}")
        path = os.path.join(OUT, f"{size}x{size}", "apps", "flickgame.png")
        if size == width:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(SOURCE, path)
        else:
            write_png(path, size, shrink(width, rows, size))
        print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
