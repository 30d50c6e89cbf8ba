#!/usr/bin/env python3
"""make-ads.py — draws the local ad network's creatives into assets/ads/ (run after changing it; the
PNGs are committed). Every creative advertises a game invented for this project. Pure Python: zlib
and struct write the PNG files, a 5x7 pixel font letters the cards.

  banner_phone_N.png   640x100  the phone banner (320x50 dp at 2 logical pixels per dp)
  banner_smart_N.png   720x100  the full-width banner
  interstitial_N.png   360x640  portrait, shown stretched over the whole screen
  rewarded_N.png       360x640  the frames of the rewarded "video", played in a loop
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ads")

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "'": ["00100", "00100", "01000", "00000", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}


class Canvas:
    """RGBA pixels, y = 0 the top row; every drawing call blends with alpha and clips."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w, self.h = width, height
        self.px = bytearray(bytes((*colour, 255)) * (width * height))

    def blend(self, x, y, colour, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            i = (y * self.w + x) * 4
            a = min(1.0, a)
            for k in range(3):
                self.px[i + k] = int(self.px[i + k] * (1 - a) + colour[k] * a + 0.5)

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = bytes(int(top[k] * (1 - t) + bottom[k] * t + 0.5) for k in range(3)) + b"\xff"
            self.px[y * self.w * 4:(y + 1) * self.w * 4] = c * self.w

    def rect(self, x0, y0, x1, y1, colour, a=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.blend(x, y, colour, a)

    def rounded(self, x0, y0, x1, y1, r, colour, a=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                cx = min(max(x + 0.5, x0 + r), x1 - r)
                cy = min(max(y + 0.5, y0 + r), y1 - r)
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, colour, a * max(0.0, min(1.0, r - d + 0.5)))

    def circle(self, cx, cy, r, colour, a=1.0):
        for y in range(max(0, int(cy - r - 1)), min(self.h, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.w, int(cx + r + 2))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, colour, a * max(0.0, min(1.0, r - d + 0.5)))

    def ellipse(self, cx, cy, rx, ry, colour, a=1.0):
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(self.w, int(cx + rx + 2))):
                d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry)
                self.blend(x, y, colour, a * max(0.0, min(1.0, (1 - d) * min(rx, ry) + 0.5)))

    def text(self, s, x, y, scale, colour, shadow=True, centre=False):
        """Letters `s` with its top-left corner at (x, y), each font pixel `scale` pixels wide."""
        width = len(s) * 6 * scale - scale
        if centre:
            x -= width // 2
        if shadow:
            self.text(s, x + max(1, scale // 2), y + max(1, scale // 2), scale, (0, 0, 0), False)
        for n, ch in enumerate(s):
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == "1":
                        gx = x + (n * 6 + i) * scale
                        gy = y + j * scale
                        self.rect(gx, gy, gx + scale, gy + scale, colour)
        return width

    def save(self, name, folder=OUT):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            raw.extend(self.px[y * self.w * 4:(y + 1) * self.w * 4])

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png)


def badge(c, x, y):
    """The little "AD" mark every creative carries in a corner."""
    c.rounded(x, y, x + 30, y + 18, 4, (255, 204, 0))
    c.text("AD", x + 5, y + 2, 2, (40, 30, 0), shadow=False)


def install_button(c, x0, y0, x1, y1, colour, caption="INSTALL", scale=3):
    c.rounded(x0, y0 + 4, x1, y1 + 4, (y1 - y0) / 2, (0, 0, 0), 0.35)
    c.rounded(x0, y0, x1, y1, (y1 - y0) / 2, colour)
    c.text(caption, (x0 + x1) // 2, (y0 + y1) // 2 - 7 * scale // 2, scale, (255, 255, 255), centre=True)


def stars(c, seed, count, x0, y0, x1, y1):
    s = seed
    for _ in range(count):
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        x = x0 + s % max(1, x1 - x0)
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        y = y0 + s % max(1, y1 - y0)
        c.circle(x + 0.5, y + 0.5, 1.2 + (s % 3) * 0.5, (255, 255, 240), 0.9)


def llama(c, cx, cy, k):
    """A llama in a rocket: the ROCKET LLAMA mascot, centred at (cx, cy), k pixels per unit."""
    c.ellipse(cx, cy + 6 * k, 9 * k, 4 * k, (255, 120, 40), 0.9)  # flame
    c.ellipse(cx, cy + 4 * k, 5 * k, 3 * k, (255, 230, 120))
    c.rounded(cx - 7 * k, cy - 14 * k, cx + 7 * k, cy + 5 * k, 6 * k, (230, 232, 240))  # hull
    c.circle(cx, cy - 16 * k, 7 * k, (200, 40, 60))  # nose
    c.rect(cx - 7 * k, cy - 16 * k, cx + 7 * k, cy - 13 * k, (230, 232, 240))
    c.circle(cx, cy - 5 * k, 4.5 * k, (90, 170, 255))  # window
    c.circle(cx, cy - 5 * k, 3.4 * k, (250, 236, 210))  # llama face
    c.ellipse(cx - 2.2 * k, cy - 9.5 * k, 0.9 * k, 2 * k, (250, 236, 210))  # ears
    c.ellipse(cx + 2.2 * k, cy - 9.5 * k, 0.9 * k, 2 * k, (250, 236, 210))
    c.circle(cx - 1.3 * k, cy - 5.6 * k, 0.6 * k, (30, 30, 30))
    c.circle(cx + 1.3 * k, cy - 5.6 * k, 0.6 * k, (30, 30, 30))
    c.ellipse(cx, cy - 3.6 * k, 1.3 * k, 0.8 * k, (230, 170, 170))


def jelly(c, cx, cy, r, colour):
    c.ellipse(cx, cy + r * 0.9, r * 0.9, r * 0.18, (0, 0, 0), 0.25)
    c.ellipse(cx, cy, r, r * 0.85, colour)
    c.ellipse(cx - r * 0.35, cy - r * 0.35, r * 0.25, r * 0.15, (255, 255, 255), 0.6)
    c.circle(cx - r * 0.3, cy, r * 0.12, (30, 20, 40))
    c.circle(cx + r * 0.3, cy, r * 0.12, (30, 20, 40))


def snail(c, x, y, k, shell, body):
    """A racing snail facing right, its foot's front end at (x, y)."""
    c.rounded(x - 16 * k, y - 4 * k, x, y, 2 * k, body)  # foot
    c.ellipse(x - 2 * k, y - 6 * k, 2.6 * k, 3.4 * k, body)  # head
    c.rect(x - 2.6 * k, y - 13 * k, x - 1.8 * k, y - 8 * k, body)  # stalks
    c.rect(x + 0.2 * k, y - 13 * k, x + 1 * k, y - 8 * k, body)
    c.circle(x - 2.2 * k, y - 13 * k, 1.2 * k, (30, 30, 30))
    c.circle(x + 0.6 * k, y - 13 * k, 1.2 * k, (30, 30, 30))
    c.circle(x - 10 * k, y - 9 * k, 7 * k, shell)  # shell with its spiral
    c.circle(x - 10 * k, y - 9 * k, 4.6 * k, (255, 255, 255), 0.35)
    c.circle(x - 10 * k, y - 9 * k, 3.4 * k, shell)
    c.circle(x - 10 * k, y - 9 * k, 1.6 * k, (255, 255, 255), 0.5)
    c.text("7", int(x - 12 * k), int(y - 12 * k), max(1, k // 2), (255, 255, 255), shadow=False)


def banner_rocket_llama(w):
    c = Canvas(w, 100)
    c.gradient((36, 18, 84), (84, 30, 120))
    stars(c, 11, 40, 0, 0, w, 100)
    llama(c, 56, 62, 3)
    c.text("ROCKET LLAMA", 110, 20, 4, (255, 236, 120))
    c.text("FLY TO THE MOON!", 112, 60, 2, (220, 210, 255), shadow=False)
    install_button(c, w - 170, 28, w - 20, 72, (46, 170, 80), scale=2)
    badge(c, 4, 4)
    return c


def banner_jelly_jumpers(w):
    c = Canvas(w, 100)
    c.gradient((255, 150, 200), (255, 96, 150))
    for i, colour in enumerate([(120, 220, 255), (255, 230, 90), (150, 255, 140)]):
        jelly(c, 40 + i * 34, 66 - (i % 2) * 18, 16, colour)
    c.text("JELLY JUMPERS", 150, 18, 4, (255, 255, 255))
    c.text("BOUNCE 500 LEVELS", 152, 60, 2, (120, 20, 70), shadow=False)
    install_button(c, w - 170, 28, w - 20, 72, (90, 60, 200), "PLAY", scale=3)
    badge(c, 4, 4)
    return c


def interstitial_rocket_llama():
    c = Canvas(360, 640)
    c.gradient((18, 10, 52), (96, 40, 140))
    stars(c, 5, 160, 0, 0, 360, 640)
    c.circle(290, 120, 46, (250, 244, 220))  # the moon
    for x, y, r in ((272, 104, 9), (306, 136, 7), (284, 146, 5)):
        c.circle(x, y, r, (220, 210, 190))
    llama(c, 150, 340, 8)
    c.text("ROCKET", 180, 440, 7, (255, 236, 120), centre=True)
    c.text("LLAMA", 180, 500, 7, (255, 236, 120), centre=True)
    install_button(c, 70, 572, 290, 616, (46, 170, 80), "PLAY FREE", scale=3)
    badge(c, 8, 8)
    return c


def interstitial_castle_cooks():
    c = Canvas(360, 640)
    c.gradient((255, 200, 120), (240, 120, 60))
    c.rect(0, 400, 360, 640, (120, 70, 40))  # the kitchen floor
    for x in range(0, 360, 40):
        c.rect(x, 400, x + 20, 640, (140, 86, 50))
    c.rect(60, 150, 300, 400, (200, 190, 180))  # the castle
    for x in range(60, 300, 40):
        c.rect(x, 120, x + 24, 150, (200, 190, 180))
    c.rect(150, 300, 210, 400, (90, 50, 30))
    c.circle(180, 300, 30, (90, 50, 30))
    c.rect(90, 190, 120, 230, (60, 60, 90))
    c.rect(240, 190, 270, 230, (60, 60, 90))
    c.ellipse(180, 470, 70, 24, (70, 70, 80))  # the cooking pot
    c.rounded(110, 470, 250, 540, 20, (70, 70, 80))
    for k, x in enumerate((140, 180, 220)):
        c.circle(x, 456 - k % 2 * 10, 12, (255, 255, 255), 0.6)  # steam
    c.text("CASTLE", 180, 40, 6, (255, 255, 255), centre=True)
    c.text("COOKS", 180, 90, 4, (120, 40, 0), shadow=False, centre=True)
    install_button(c, 70, 572, 290, 616, (200, 50, 60), "INSTALL", scale=3)
    badge(c, 8, 8)
    return c


def rewarded_frame(n, frames):
    """One frame of the TURBO SNAILS race: the snails cross the track as the frames go by."""
    c = Canvas(360, 640)
    c.gradient((120, 200, 255), (200, 240, 255))
    c.rect(0, 300, 360, 640, (90, 170, 70))
    for lane in range(3):
        y = 340 + lane * 90
        c.rect(0, y, 360, y + 60, (150, 120, 90))
        for x in range(-40, 400, 60):
            shift = (n * 15) % 60
            c.rect(x - shift, y + 28, x - shift + 30, y + 32, (240, 240, 240), 0.7)
    c.rect(320, 330, 328, 620, (255, 255, 255))  # the finish line
    for j in range(0, 290, 16):
        c.rect(320 + (j // 16 % 2) * 4, 330 + j, 324 + (j // 16 % 2) * 4, 338 + j, (20, 20, 20))
    t = n / frames
    for lane, (shell, speed) in enumerate((((230, 60, 60), 1.0), ((60, 120, 230), 0.8), ((250, 200, 40), 0.9))):
        x = 60 + t * 240 * speed + lane * 6
        snail(c, x, 396 + lane * 90, 3, shell, (200, 230, 120))
    c.circle(60 + (n * 40) % 300, 80, 26, (255, 255, 255), 0.9)  # clouds drift by
    c.circle(90 + (n * 40) % 300, 74, 32, (255, 255, 255), 0.9)
    c.text("TURBO", 180, 150, 7, (255, 120, 30), centre=True)
    c.text("SNAILS", 180, 212, 7, (255, 120, 30), centre=True)
    c.text("THE SLOWEST FAST RACE", 180, 276, 2, (30, 60, 110), shadow=False, centre=True)
    badge(c, 8, 8)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    banner_rocket_llama(640).save("banner_phone_0.png")
    banner_jelly_jumpers(640).save("banner_phone_1.png")
    banner_jelly_jumpers(720).save("banner_smart_0.png")
    banner_rocket_llama(720).save("banner_smart_1.png")
    interstitial_rocket_llama().save("interstitial_0.png")
    interstitial_castle_cooks().save("interstitial_1.png")
    frames = 8
    for n in range(frames):
        rewarded_frame(n, frames).save("rewarded_%d.png" % n)
    print("ad creatives written to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
