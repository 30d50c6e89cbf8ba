#!/usr/bin/env python3
"""make-textures.py — draws the game's small textures into assets/textures/ (run once; the PNGs
are committed). Pure Python: zlib and struct write the PNG files."""
import math
import os
import random
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures")


def write_png(name, width, height, pixels):
    """pixels: a function (x, y) -> (r, g, b, a), each 0..255; y = 0 is the top row."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(max(0, min(255, int(round(c)))) for c in pixels(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def grass():
    rng = random.Random(7)
    n = 128
    noise = [[rng.random() for _ in range(n)] for _ in range(n)]

    def px(x, y):
        # Soft blades: averaged noise, two tones, a few darker tufts.
        v = (noise[y][x] * 2 + noise[(y + 1) % n][x] + noise[y][(x + 1) % n] + noise[(y + 3) % n][(x + 2) % n]) / 5
        base = (62, 140, 58)
        k = 0.86 + v * 0.28
        return (base[0] * k, base[1] * k, base[2] * k, 255)

    write_png("grass.png", n, n, px)


def ball():
    w, h = 512, 256
    phi = (1 + 5 ** 0.5) / 2
    icosa = []
    for a in (-1, 1):
        for b in (-phi, phi):
            icosa += [(0, a, b), (a, b, 0), (b, 0, a)]
    dodeca = []
    for a in (-1, 1):
        for b in (-1, 1):
            for c in (-1, 1):
                dodeca.append((a, b, c))
    for a in (-1, 1):
        for b in (-1 / phi, 1 / phi):
            dodeca += [(0, a * phi, b), (b, 0, a * phi), (a * phi, b, 0)]

    def norm(v):
        l = math.sqrt(sum(c * c for c in v))
        return tuple(c / l for c in v)

    centers = [(norm(v), True) for v in icosa] + [(norm(v), False) for v in dodeca]

    def px(x, y):
        lon = (x + 0.5) / w * 2 * math.pi
        lat = (y + 0.5) / h * math.pi
        d = (math.sin(lat) * math.cos(lon), math.cos(lat), math.sin(lat) * math.sin(lon))
        ranked = sorted(centers, key=lambda c: -(c[0][0] * d[0] + c[0][1] * d[1] + c[0][2] * d[2]))
        first, second = ranked[0], ranked[1]
        a1 = math.acos(max(-1, min(1, sum(p * q for p, q in zip(first[0], d)))))
        a2 = math.acos(max(-1, min(1, sum(p * q for p, q in zip(second[0], d)))))
        seam = 1 - smooth(0.0, 0.035, a2 - a1)
        if first[1]:
            col = (28, 30, 38)
        else:
            col = (246, 246, 242)
        col = tuple(c * (1 - seam) + 120 * seam for c in col)
        return (*col, 255)

    write_png("ball.png", w, h, px)


def net():
    n = 32

    def px(x, y):
        d = min(x % 16, 15 - x % 16, y % 16, 15 - y % 16)
        a = 255 if d < 1 else (120 if d < 2 else 0)
        return (250, 250, 250, a)

    write_png("net.png", n, n, px)


def crowd():
    rng = random.Random(11)
    w, h = 256, 128
    colours = [(220, 40, 40), (240, 240, 240), (40, 80, 200), (250, 200, 40), (30, 30, 40), (200, 120, 60),
               (60, 160, 80), (240, 160, 170)]
    img = [[(34, 38, 52, 255) for _ in range(w)] for _ in range(h)]
    for row in range(16):
        y0 = row * 8
        # The step of each row of seats.
        for x in range(w):
            img[y0 + 7][x] = (22, 24, 34, 255)
        for seat in range(w // 6):
            x0 = seat * 6 + (row % 2) * 3
            c = colours[rng.randrange(len(colours))]
            k = 0.75 + rng.random() * 0.35
            for dy in range(1, 6):
                for dx in range(0, 4):
                    xx = (x0 + dx) % w
                    r = ((dx - 1.5) ** 2 + (dy - 2.8) ** 2) ** 0.5
                    if r < 2.3:
                        shade = k * (1.1 if dy < 3 else 0.9)
                        img[y0 + dy][xx] = (c[0] * shade, c[1] * shade, c[2] * shade, 255)
    write_png("crowd.png", w, h, lambda x, y: img[y][x])


def rounded(name, size, radius, top, bottom, border):
    def px(x, y):
        cx = min(max(x + 0.5, radius), size - radius)
        cy = min(max(y + 0.5, radius), size - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        a = 1 - smooth(radius - 1.2, radius, d)
        t = y / (size - 1)
        col = tuple(top[i] * (1 - t) + bottom[i] * t for i in range(3))
        edge = 1 - smooth(radius - 3.5, radius - 2, d)
        col = tuple(c * (0.82 + 0.18 * edge) for c in col)
        return (*col, 255 * a)

    write_png(name + ".png", size, size, px)
    with open(os.path.join(OUT, name + ".slice"), "w") as f:
        f.write('{"border": [%d, %d, %d, %d]}\n' % (border, border, border, border))


def main():
    os.makedirs(OUT, exist_ok=True)
    grass()
    ball()
    net()
    crowd()
    rounded("panel", 64, 18, (255, 255, 255), (232, 236, 242), 22)
    rounded("button", 64, 26, (255, 255, 255), (214, 220, 230), 28)
    print("textures written to", os.path.normpath(OUT))


if __name__ == "__main__":
    sys.exit(main())
