#!/usr/bin/env python3
"""make-promotion-content.py — writes the sample cross-promotion content into assets/promotion/
(run after changing it, or scripts/make-content.sh; the files are committed): the house-ad sheet as
the spreadsheet service exports it (tab-separated, 108 lines), the file service's feeds, and a portrait
and a landscape poster for each of six made-up games. Pure Python.

The game serves this folder under its embedded origin (server/services/content_folder.h):
  sheets/ID.tsv     the export of sheet ID
  files/NAME.json   a feed
  files/UUID.png    the picture at UUID/data"""
import math
import uuid

from content.output import Output, arguments

OUT = "assets/promotion/"
# The sheet names its pictures from its own origin, so that whoever serves the sheet (the game's embedded
# origin, or flickgame-services --content) serves the pictures too.
FILES = "/files/"
SHEET_ID = "1qvt-house-ad_sample"
THIS_GAME = "com.marlwoods.qvt"

# name, application id, store address, two colours (top, bottom), accent, emblem
GAMES = [
    ("ORBIT ORCHARD", "com.marlwoods.orbitorchard", "market://details?id=com.marlwoods.orbitorchard",
     (38, 24, 84), (214, 92, 140), (255, 214, 92), "planet"),
    ("POCKET LIGHTHOUSE", "com.marlwoods.lighthouse", "https://flickgame.example/games/pocket-lighthouse",
     (14, 44, 92), (40, 150, 190), (255, 244, 180), "beam"),
    ("CACTUS RUNNER", "com.marlwoods.cactusrunner", "market://details?id=com.marlwoods.cactusrunner",
     (250, 176, 90), (220, 90, 60), (60, 150, 80), "cactus"),
    ("SNOW BAKERY", "com.marlwoods.snowbakery", "market://details?id=com.marlwoods.snowbakery",
     (190, 220, 246), (120, 150, 210), (250, 120, 150), "flake"),
    ("TIDY TANKS", "com.marlwoods.tidytanks", "https://flickgame.example/games/tidy-tanks",
     (50, 70, 46), (130, 150, 80), (240, 200, 60), "rings"),
    ("COMET GOLF", "com.marlwoods.cometgolf", "market://details?id=com.marlwoods.cometgolf",
     (8, 10, 30), (60, 40, 120), (120, 230, 255), "comet"),
]

# Event records: (application id, EVENT1, EVENT2, EVENT3, ACTIVE); this game's values are 1, 0, 3.
EVENTS = [
    ("com.marlwoods.orbitorchard", "a2", "b1", "c0", "TRUE"),
    (THIS_GAME, "a1", "b0", "c3", "TRUE"),
    ("com.marlwoods.lighthouse", "a0", "b0", "c1", "TRUE"),
    ("com.marlwoods.cactusrunner", "a5", "b2", "c2", "TRUE"),
    ("com.marlwoods.snowbakery", "a1", "b1", "c1", "FALSE"),
]

# A 5 x 7 pixel font for the posters' titles.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}


def picture_id(app_id, orientation):
    return str(uuid.uuid5(uuid.NAMESPACE_URL, "promotion/" + app_id + "/" + orientation))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, w, h, top, bottom):
        self.w, self.h = w, h
        self.rows = []
        for y in range(h):
            c = mix(top, bottom, y / (h - 1))
            self.rows.append(bytearray(c) * w)

    def put(self, x, y, c, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            r = self.rows[y]
            i = x * 3
            for k in range(3):
                r[i + k] = int(r[i + k] + (c[k] - r[i + k]) * alpha)

    def rect(self, x0, y0, x1, y1, c, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, c, alpha)

    def disc(self, cx, cy, r, c, alpha=1.0, ring=0):
        for y in range(max(0, cy - r - 1), min(self.h, cy + r + 2)):
            for x in range(max(0, cx - r - 1), min(self.w, cx + r + 2)):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                edge = max(0.0, min(1.0, r - d + 0.5))
                if ring:
                    edge = min(edge, max(0.0, min(1.0, d - (r - ring) + 0.5)))
                if edge > 0:
                    self.put(x, y, c, alpha * edge)

    def text(self, s, cx, y, scale, c):
        width = len(s) * 6 * scale - scale
        x = cx - width // 2
        for ch in s:
            glyph = FONT[ch]
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
            x += 6 * scale


def emblem(cv, kind, cx, cy, r, accent):
    white = (255, 255, 255)
    if kind == "planet":
        cv.disc(cx, cy, r, accent)
        cv.disc(cx, cy, int(r * 1.5), white, 0.8, ring=max(3, r // 10))
        cv.disc(cx - r // 3, cy - r // 3, r // 4, white, 0.35)
    elif kind == "beam":
        for k in range(r * 2):
            cv.rect(cx - r // 6 - k // 3, cy - r + k, cx + r // 6 + k // 3, cy - r + k + 1, accent, 0.35)
        cv.rect(cx - r // 5, cy - r, cx + r // 5, cy + r, white)
        cv.rect(cx - r // 5, cy - r // 3, cx + r // 5, cy, (200, 50, 50))
        cv.disc(cx, cy - r, r // 4, accent)
    elif kind == "cactus":
        cv.rect(cx - r // 5, cy - r, cx + r // 5, cy + r, accent)
        cv.rect(cx - r * 3 // 4, cy - r // 3, cx - r // 5, cy - r // 3 + r // 5, accent)
        cv.rect(cx - r * 3 // 4, cy - r * 3 // 4, cx - r * 3 // 4 + r // 5, cy - r // 3 + r // 5, accent)
        cv.rect(cx + r // 5, cy, cx + r * 3 // 4, cy + r // 5, accent)
        cv.rect(cx + r * 3 // 4 - r // 5, cy - r // 2, cx + r * 3 // 4, cy + r // 5, accent)
        cv.disc(cx + r, cy - r, r // 3, (255, 240, 150))
    elif kind == "flake":
        for a in range(6):
            t = a * math.pi / 3
            for k in range(r):
                x = int(cx + math.cos(t) * k)
                y = int(cy + math.sin(t) * k)
                cv.disc(x, y, max(2, r // 14), white)
        cv.disc(cx, cy, r // 4, accent)
    elif kind == "rings":
        for k, col in enumerate((accent, white, accent, white)):
            cv.disc(cx, cy, r - k * r // 4, col, ring=r // 8)
        cv.disc(cx, cy, r // 8, (200, 50, 50))
    else:  # comet
        for k in range(r * 2):
            cv.disc(cx - k // 2, cy - k // 2, max(2, r // 3 - k // 8), accent, 0.05)
        cv.disc(cx, cy, r // 3, white)
        for sx, sy in ((-2, 1), (1, -2), (2, 2), (-1, -3), (3, -1)):
            cv.disc(cx + sx * r // 2, cy + sy * r // 3, 3, white)


def poster(out, path, w, h, game):
    name, _, _, top, bottom, accent, kind = game
    cv = Canvas(w, h, top, bottom)
    white = (255, 255, 255)
    words = name.split(" ")
    portrait = h > w
    scale = max(3, min(w // (6 * max(len(x) for x in words) + 4), 9))
    # Two lines of title fit between the emblem and the button.
    scale = min(scale, int(h * (0.19 if portrait else 0.36)) // (9 * len(words)))
    if portrait:
        emblem(cv, kind, w // 2, int(h * 0.36), w // 4, accent)
        y = int(h * 0.62)
        for word in words:
            cv.text(word, w // 2, y, scale, white)
            y += 9 * scale
        bx, by, bw, bh = w // 2, int(h * 0.86), w * 2 // 3, h // 12
    else:
        emblem(cv, kind, w // 4, h // 2, h // 4, accent)
        scale = max(3, min(scale, (w // 2) // (6 * max(len(x) for x in words) + 2)))
        y = h // 3
        for word in words:
            cv.text(word, w * 2 // 3, y, scale, white)
            y += 9 * scale
        bx, by, bw, bh = w * 2 // 3, int(h * 0.78), w // 3, h // 8
    cv.rect(bx - bw // 2, by - bh // 2, bx + bw // 2, by + bh // 2, accent)
    cv.text("PLAY NOW!", bx, by - 7 * max(2, bh // 16) // 2, max(2, bh // 16), (30, 30, 40))
    out.png(path, w, h, cv.rows, channels=3)


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    for game in GAMES if out.pictures else []:
        poster(out, OUT + "files/" + picture_id(game[1], "portrait") + ".png", 360, 640, game)
        poster(out, OUT + "files/" + picture_id(game[1], "landscape") + ".png", 640, 360, game)

    # The sheet: a title, the games' headings, five games, the records' headings, 100 records.
    lines = ["FLICKGAME CROSS-PROMOTION\twritten by %s; rows 3-7 are the house ads, rows 9-108 the events"
             % out.generated_by,
             "\tAPP_ID\tIMG_PORTRAIT\tIMG_LANDSCAPE\tSTORE\tNOTE"]
    for k, game in enumerate(GAMES[:5]):
        lines.append("\t".join(["GAME %d" % k, game[1], FILES + picture_id(game[1], "portrait") + "/data",
                                FILES + picture_id(game[1], "landscape") + "/data", game[2], game[0].title()]))
    lines.append("EVENTS\tAPP_ID\tEVENT1\tEVENT2\tEVENT3\tACTIVE")
    for k in range(100):
        record = EVENTS[k] if k < len(EVENTS) else ("", "", "", "", "")
        lines.append("\t".join(["%d" % k] + list(record)))
    assert len(lines) == 108
    out.text(OUT + "sheets/" + SHEET_ID + ".tsv", "\n".join(lines) + "\n")

    # The feeds: one entity with six pictures and the addresses they open.
    for platform in ("android", "ios"):
        entity = {}
        for n, game in enumerate(GAMES, 1):
            entity["UUID_IMG_%d" % n] = picture_id(game[1], "portrait")
            slug = game[1].split(".")[-1]
            entity["URL_%d" % n] = ("https://flickgame.example/games/%s?from=qvt&platform=%s" % (slug, platform))
        out.json(OUT + "files/promotion_%s.json" % platform, {"entities": [entity], "updated": "2024-06-01"},
                 indent=2)
    print("promotion content written below", out.root)


if __name__ == "__main__":
    main()
