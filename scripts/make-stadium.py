#!/usr/bin/env python3
"""make-stadium.py — builds the stadium round the match's goal end (run after changing it, or
scripts/make-content.sh; the files are committed). Pure Python: the textures are drawn on
content.canvas, the meshes are written as assets/models/NAME.mesh. Each part is one mesh with one
material, so the whole stadium costs four draw calls; the detail is in the textures.

  stadium_stands   the seated crowd on the two tiers behind the goal and the stands along the
                   touchlines (textures/crowd.png, rows of fans in the home colours)
  stadium_shell    the concrete, the roof with its fascia and the floodlight masts (one atlas,
                   textures/stadium_shell.png)
  stadium_boards   the advertising boards along the pitch and the ribbon between the tiers
                   (textures/stadium_boards.png: brands invented for this game)
  stadium_sky      the sky with its clouds behind the stand and the floodlight lamps, unlit
                   (textures/stadium_sky.png)

It also writes the "Stadium" object of assets/scenes/Match.scene; make-lobby-scene.py takes the same
object from stadium_object(). Positions are in metres; the goal line is z = 16."""
import math
import random

from content import scene
from content.canvas import Canvas
from content.output import Output, arguments

GOAL_Z = 16.0


def save(out, canvas, name):
    canvas.save(out, "assets/textures/" + name)


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


# ---------------------------------------------------------------------------------------------
# Textures

def crowd(out):
    """512 x 256: eight rows of 32 seats, wrapping left to right. Fans in the home red and white
    with some away blue and a few yellow, each a shirt, a head with hair and a shadow under the seat
    row in front; some seats empty (blue plastic), some fans with arms or scarves up."""
    w, h, rows, seats = 512, 256, 8, 32
    c = Canvas(w, h, (40, 52, 80))
    rng = random.Random(11)
    shirts = [(214, 38, 48)] * 6 + [(240, 240, 240)] * 3 + [(30, 70, 170)] * 2 + [(250, 200, 40), (20, 20, 24)]
    skins = [(240, 200, 170), (222, 176, 140), (190, 140, 100), (140, 96, 64), (96, 64, 44)]
    hairs = [(30, 22, 16), (70, 46, 24), (150, 110, 60), (20, 20, 20), (200, 180, 140)]
    rh, sw = h // rows, w // seats
    for r in range(rows):
        y0 = r * rh
        # The step and the seat backs of the row.
        c.rect(0, y0, w, y0 + rh, (52, 64, 96))
        c.rect(0, y0 + rh - 9, w, y0 + rh, (34, 42, 66))
        c.rect(0, y0 + rh - 3, w, y0 + rh, (22, 26, 40))
        for s in range(seats):
            cx = s * sw + sw / 2 + rng.uniform(-1.5, 1.5)
            seat = (38, 86, 168)
            c.rounded(s * sw + 2, y0 + rh - 14, s * sw + sw - 2, y0 + rh - 6, 2, seat)
            if rng.random() < 0.1:
                continue  # an empty seat
            shirt = rng.choice(shirts)
            skin = rng.choice(skins)
            top = y0 + 9 + rng.uniform(-2, 2)
            # Body with a darker side for shading.
            c.rounded(cx - 6, top + 7, cx + 6, y0 + rh - 5, 4, shirt)
            c.rect(cx + 2, top + 9, cx + 6, y0 + rh - 6, shade(shirt, 0.72), 0.8)
            if rng.random() < 0.22:
                # Arms up, or a scarf held over the head.
                if rng.random() < 0.5:
                    c.rect(cx - 8, top - 5, cx - 5, top + 10, skin)
                    c.rect(cx + 5, top - 5, cx + 8, top + 10, skin)
                else:
                    c.rect(cx - 9, top - 4, cx + 9, top - 1, (214, 38, 48))
                    c.rect(cx - 3, top - 4, cx + 3, top - 1, (245, 245, 245))
            c.circle(cx, top + 3, 4.2, skin)
            c.circle(cx + 1.5, top + 4, 2.6, shade(skin, 0.85), 0.6)
            c.ellipse(cx, top + 0.5, 4.2, 2.4, rng.choice(hairs))
        # The shadow the row above throws on this one.
        for k in range(4):
            c.rect(0, y0 + k, w, y0 + k + 1, (0, 0, 0), 0.35 - k * 0.08)
    save(out, c, "crowd.png")


# The shell's atlas: 256 x 256, one patch per surface, addressed by name.
SHELL = {
    "concrete": (0, 0, 128, 64),
    "wall": (128, 0, 256, 64),      # the front wall of a tier, in the team's blue with a white line
    "roof": (0, 64, 128, 128),      # the roof's underside: steel ribs
    "fascia": (128, 64, 256, 128),  # the front edge of the roof: blue with the stadium's stripes
    "steel": (0, 128, 128, 192),    # masts and frames
    "back": (128, 128, 256, 192),   # the outside of the stand
    "dark": (0, 192, 128, 256),     # the tunnel between the tiers
}


def shell(out):
    c = Canvas(256, 256, (128, 128, 128))
    rng = random.Random(5)

    def patch(name, base, noise):
        x0, y0, x1, y1 = SHELL[name]
        for y in range(y0, y1):
            for x in range(x0, x1):
                k = 1 + rng.uniform(-noise, noise)
                i = (y * c.w + x) * 4
                c.px[i:i + 3] = bytes(shade(base, k))
        return x0, y0, x1, y1

    patch("concrete", (170, 172, 178), 0.05)
    x0, y0, x1, y1 = patch("wall", (22, 52, 120), 0.03)
    c.rect(x0, y0, x1, y0 + 6, (235, 235, 240))
    c.rect(x0, y1 - 10, x1, y1, (14, 30, 74))
    x0, y0, x1, y1 = patch("roof", (150, 156, 170), 0.04)
    for x in range(x0, x1, 16):
        c.rect(x, y0, x + 3, y1, (200, 204, 214))
    x0, y0, x1, y1 = patch("fascia", (18, 44, 108), 0.02)
    c.rect(x0, y0 + 14, x1, y0 + 22, (240, 240, 245))
    c.rect(x0, y0 + 26, x1, y0 + 30, (214, 38, 48))
    c.rect(x0, y1 - 6, x1, y1, (10, 20, 50))
    x0, y0, x1, y1 = patch("steel", (196, 200, 208), 0.03)
    c.rect(x0, y0, x0 + 20, y1, (150, 154, 164))
    patch("back", (120, 124, 134), 0.05)
    patch("dark", (20, 22, 30), 0.05)
    save(out, c, "stadium_shell.png")


# The boards' atlas: 1024 x 256, eight boards of 256 x 64 (four a row, two rows), then the ribbon
# between the tiers (1024 x 64) and a plain grey for the boards' tops.
BRANDS = [
    ("VOLTA COLA", (200, 20, 40), (255, 255, 255), "wave"),
    ("AIR NORDA", (14, 60, 140), (255, 255, 255), "wing"),
    ("PIXELPEAK", (30, 30, 36), (120, 230, 90), "peak"),
    ("KOMET BANK", (250, 196, 20), (20, 30, 60), "star"),
    ("SUNNY FARM", (60, 150, 60), (255, 240, 120), "sun"),
    ("ORBIT TYRES", (240, 240, 240), (30, 30, 40), "ring"),
    ("GLIDE SPORT", (230, 110, 20), (255, 255, 255), "swoosh"),
    ("MOKA COFFEE", (70, 40, 26), (240, 210, 160), "cup"),
]


def board(c, x0, y0, name, bg, fg, mark):
    w, h = 256, 64
    for y in range(h):
        k = 1.08 - 0.22 * y / h
        c.rect(x0, y0 + y, x0 + w, y0 + y + 1, shade(bg, k))
    c.rect(x0, y0, x0 + w, y0 + 3, shade(bg, 1.3))
    c.rect(x0, y0 + h - 3, x0 + w, y0 + h, shade(bg, 0.5))
    mx, my = x0 + 30, y0 + 32
    if mark == "wave":
        for i in range(40):
            c.circle(mx - 16 + i, my + 6 * math.sin(i / 6), 3, fg)
    elif mark == "wing":
        for i in range(6):
            c.rect(mx - 18 + i * 2, my - 12 + i * 4, mx + 18 - i * 3, my - 9 + i * 4, fg)
    elif mark == "peak":
        for y in range(-14, 15):
            half = (y + 14) * 0.8
            c.rect(mx - half, my + y, mx + half, my + y + 1, fg)
        c.rect(mx - 4, my - 14, mx + 4, my - 8, (255, 255, 255))
    elif mark == "star":
        for i in range(5):
            a = math.pi / 2 + i * 2 * math.pi / 5
            for t in range(16):
                c.circle(mx + math.cos(a) * t, my - math.sin(a) * t, 3, fg)
        c.circle(mx, my, 6, fg)
    elif mark == "sun":
        c.circle(mx, my, 10, fg)
        for i in range(8):
            a = i * math.pi / 4
            c.circle(mx + math.cos(a) * 16, my + math.sin(a) * 16, 2.5, fg)
    elif mark == "ring":
        c.circle(mx, my, 16, fg)
        c.circle(mx, my, 10, bg)
        c.circle(mx, my, 4, fg)
    elif mark == "swoosh":
        for i in range(36):
            t = i / 35
            c.circle(mx - 18 + 36 * t, my + 10 - 22 * t * t, 2 + 3 * math.sin(t * math.pi), fg)
    elif mark == "cup":
        c.rounded(mx - 12, my - 8, mx + 10, my + 14, 4, fg)
        c.circle(mx + 13, my + 2, 6, fg)
        c.circle(mx + 13, my + 2, 3, shade(bg, 1.0))
        for i in range(3):
            c.rect(mx - 8 + i * 7, my - 18, mx - 6 + i * 7, my - 11, fg)
    room = w - 60
    scale = next(k for k in (4, 3, 2) if len(name) * 6 * k - k <= room or k == 2)
    width = len(name) * 6 * scale - scale
    c.text(name, x0 + 54 + (room - width) // 2, y0 + 32 - 7 * scale // 2, scale, fg, shadow=False)


def boards(out):
    c = Canvas(1024, 256, (0, 0, 0))
    for i, (name, bg, fg, mark) in enumerate(BRANDS):
        board(c, (i % 4) * 256, (i // 4) * 64, name, bg, fg, mark)
    # The ribbon between the tiers (rows 128-191): a dark LED strip with four of the brands' names in
    # their colours, spaced evenly so that it wraps round; the boards' tops and backs below it.
    c.rect(0, 128, 1024, 192, (8, 10, 18))
    for j in range(4):
        name, bg, fg, _ = BRANDS[j * 2 + 1]
        colour = max(bg, fg, key=sum) if name != "ORBIT TYRES" else (250, 200, 40)
        scale = 4 if len(name) * 24 - 4 <= 240 else 3
        width = len(name) * 6 * scale - scale
        c.text(name, j * 256 + (256 - width) // 2, 160 - 7 * scale // 2, scale, colour, shadow=False)
    for xx in range(0, 1024, 4):
        c.rect(xx, 128, xx + 1, 192, (0, 0, 0), 0.35)
    c.rect(0, 192, 1024, 256, (40, 44, 56))
    save(out, c, "stadium_boards.png")


def sky(out):
    """512 x 256: the sky behind the stand (rows 0-191, the zenith at the top fading to a pale
    horizon, with soft clouds) and the floodlights' lamp grid (rows 192-255)."""
    w, h = 512, 256
    c = Canvas(w, h, (0, 0, 0))
    top, horizon = (46, 104, 196), (178, 208, 238)
    for y in range(192):
        t = (y / 191) ** 1.4
        col = tuple(int(top[k] * (1 - t) + horizon[k] * t) for k in range(3))
        c.rect(0, y, w, y + 1, col)
    rng = random.Random(3)
    for _ in range(26):
        cx, cy = rng.uniform(0, w), rng.uniform(40, 170)
        for _ in range(9):
            rx = rng.uniform(14, 38)
            c.ellipse((cx + rng.uniform(-40, 40)) % w, cy + rng.uniform(-8, 8), rx, rx * 0.45, (250, 252, 255),
                      0.16 + 0.1 * (cy / 170))
    # Lamps: a grey frame with four rows of glowing lamps.
    c.rect(0, 192, w, h, (70, 74, 86))
    for j in range(4):
        for i in range(16):
            cx, cy = 16 + i * 32, 200 + j * 15 + 4
            c.circle(cx, cy, 7, (255, 250, 220))
            c.circle(cx, cy, 4, (255, 255, 255))
    save(out, c, "stadium_sky.png")


# ---------------------------------------------------------------------------------------------
# Meshes

# Where each part's object stands: about the middle of what it draws.
ORIGINS = {"Boards": (0, 0.5, GOAL_Z + 4.5), "Stands": (0, 5, GOAL_Z + 15), "Shell": (0, 8, GOAL_Z + 20),
           "Sky": (0, 40, GOAL_Z + 100)}

class Mesh:
    def __init__(self):
        self.p, self.n, self.uv, self.i = [], [], [], []

    def quad(self, corners, uvs, normal=None):
        """corners: four points round the face; uvs: their texture coordinates. The face turns to
        `normal` (default: the corners' own winding)."""
        a, b, c = corners[0], corners[1], corners[2]
        e1 = [b[k] - a[k] for k in range(3)]
        e2 = [c[k] - a[k] for k in range(3)]
        cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        if normal is None:
            normal = cross
        length = math.sqrt(sum(v * v for v in normal)) or 1
        normal = [v / length for v in normal]
        base = len(self.p)
        for q, t in zip(corners, uvs):
            self.p.append([round(v, 4) for v in q])
            self.n.append([round(v, 4) for v in normal])
            self.uv.append([round(v, 4) for v in t])
        if sum(cross[k] * normal[k] for k in range(3)) >= 0:
            self.i += [base, base + 1, base + 2, base, base + 2, base + 3]
        else:
            self.i += [base, base + 2, base + 1, base, base + 3, base + 2]

    def quad_smooth(self, corners, normals):
        """Four corners with a normal each (a cylinder's side), both triangles facing them."""
        base = len(self.p)
        for q, n in zip(corners, normals):
            self.p.append(list(q))
            self.n.append([round(v, 4) for v in n])
            self.uv.append([0, 0])
        for a, b, c in ((0, 1, 2), (0, 2, 3)):
            self._oriented(base + a, base + b, base + c)

    def tri(self, corners, normal):
        base = len(self.p)
        for q in corners:
            self.p.append(list(q))
            self.n.append(list(normal))
            self.uv.append([0, 0])
        self._oriented(base, base + 1, base + 2)

    def _oriented(self, a, b, c):
        pa, pb, pc = self.p[a], self.p[b], self.p[c]
        e1 = [pb[k] - pa[k] for k in range(3)]
        e2 = [pc[k] - pa[k] for k in range(3)]
        cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        n = [self.n[a][k] + self.n[b][k] + self.n[c][k] for k in range(3)]
        self.i += [a, b, c] if sum(cross[k] * n[k] for k in range(3)) >= 0 else [a, c, b]

    def write(self, out, name, origin):
        """Writes the mesh with its positions taken from `origin`, where its object stands: the
        renderer orders solid surfaces near to far by their objects' places, so the stands shade
        their pixels before the sky behind them would."""
        flat = lambda rows: [v for row in rows for v in row]
        moved = [[round(q[k] - origin[k], 4) for k in range(3)] for q in self.p]
        data = {"positions": flat(moved), "normals": flat(self.n), "uvs": flat(self.uv), "indices": self.i}
        out.json("assets/models/%s.mesh" % name, data, separators=(",", ":"))


def rect_uv(atlas, size, name, u_repeat=1.0):
    x0, y0, x1, y1 = atlas[name]
    w, h = size
    u0, u1 = x0 / w, x0 / w + (x1 - x0) / w * u_repeat
    v0, v1 = (y0 + 0.5) / h, (y1 - 0.5) / h
    return [(u0, v1), (u1, v1), (u1, v0), (u0, v0)]


def shell_uv(name):
    return rect_uv(SHELL, (256, 256), name)


# The tiers behind the goal: (front z, front y, back z, back y). The crowd texture holds eight rows;
# a row is 0.8 m along the slope, a seat 0.55 m wide.
LOWER = (GOAL_Z + 7.5, 1.2, GOAL_Z + 15.5, 6.2)
UPPER = (GOAL_Z + 16.2, 7.6, GOAL_Z + 23, 11.6)
HALF_WIDTH = 62.0
ROOF_Y = 13.0
ROOF_FRONT = GOAL_Z + 15.0
ROOF_BACK = GOAL_Z + 24.0
SIDE_X = 38.0  # the touchline stands' front


def slope(m, x0, x1, z0, y0, z1, y1):
    """A tier of seats from (z0, y0) at its front to (z1, y1) at its back, facing the pitch."""
    length = math.hypot(z1 - z0, y1 - y0)
    u = (x1 - x0) / (32 * 0.55)
    v = length / (8 * 0.8)
    m.quad([(x0, y0, z0), (x1, y0, z0), (x1, y1, z1), (x0, y1, z1)], [(0, v), (u, v), (u, 0), (0, 0)],
           normal=(0, z1 - z0, -(y1 - y0)))


def side_slope(m, side, z0, z1, x0, y0, x1, y1):
    length = math.hypot(x1 - x0, y1 - y0)
    u = (z1 - z0) / (32 * 0.55)
    v = length / (8 * 0.8)
    m.quad([(side * x0, y0, z0), (side * x0, y0, z1), (side * x1, y1, z1), (side * x1, y1, z0)],
           [(0, v), (u, v), (u, 0), (0, 0)], normal=(-side * (y1 - y0), abs(x1 - x0), 0))


def stands(out):
    m = Mesh()
    slope(m, -HALF_WIDTH, HALF_WIDTH, *LOWER)
    slope(m, -HALF_WIDTH, HALF_WIDTH, *UPPER)
    for side in (-1, 1):
        side_slope(m, side, -60, GOAL_Z + 6, SIDE_X + 0.6, 1.2, SIDE_X + 11, 8.0)
    m.write(out, "stadium_stands", ORIGINS["Stands"])


def box_faces(m, x0, x1, y0, y1, z0, z1, uv, faces="fblrt"):
    """The faces of an axis-aligned box that can be seen: front (−z), back, left, right, top."""
    if "f" in faces:
        m.quad([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], uv, normal=(0, 0, -1))
    if "b" in faces:
        m.quad([(x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1)], uv, normal=(0, 0, 1))
    if "l" in faces:
        m.quad([(x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1)], uv, normal=(-1, 0, 0))
    if "r" in faces:
        m.quad([(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], uv, normal=(1, 0, 0))
    if "t" in faces:
        m.quad([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], uv, normal=(0, 1, 0))


TOWERS = [(-17.0, GOAL_Z + 26.0), (17.0, GOAL_Z + 26.0)]
TOWER_TOP = 19.5


def shell_mesh(out):
    m = Mesh()
    hw = HALF_WIDTH
    # The front wall under the lower tier and the one under the upper tier (behind the ribbon).
    z, y = LOWER[0], LOWER[1]
    box_faces(m, -hw, hw, 0, y, z - 0.4, z, shell_uv("wall"), "ft")
    box_faces(m, -hw, hw, LOWER[3], LOWER[3] + 0.2, LOWER[2], UPPER[0], shell_uv("dark"), "t")
    m.quad([(-hw, UPPER[1] - 1.4, UPPER[0]), (hw, UPPER[1] - 1.4, UPPER[0]), (hw, UPPER[1], UPPER[0]),
            (-hw, UPPER[1], UPPER[0])], shell_uv("wall"), normal=(0, 0, -1))
    # The back wall above the upper tier up to the roof, and the roof: its fascia and underside.
    box_faces(m, -hw, hw, UPPER[3], ROOF_Y, UPPER[2], UPPER[2] + 0.5, shell_uv("back"), "f")
    m.quad([(-hw, ROOF_Y - 0.9, ROOF_FRONT), (hw, ROOF_Y - 0.9, ROOF_FRONT), (hw, ROOF_Y + 0.5, ROOF_FRONT),
            (-hw, ROOF_Y + 0.5, ROOF_FRONT)], rect_uv(SHELL, (256, 256), "fascia"), normal=(0, 0, -1))
    m.quad([(-hw, ROOF_Y - 0.9, ROOF_BACK), (hw, ROOF_Y - 0.9, ROOF_BACK), (hw, ROOF_Y - 0.9, ROOF_FRONT),
            (-hw, ROOF_Y - 0.9, ROOF_FRONT)], shell_uv("roof"), normal=(0, -1, 0))
    m.quad([(-hw, ROOF_Y + 0.5, ROOF_FRONT), (hw, ROOF_Y + 0.5, ROOF_FRONT), (hw, ROOF_Y + 0.2, ROOF_BACK),
            (-hw, ROOF_Y + 0.2, ROOF_BACK)], shell_uv("roof"), normal=(0, 1, 0))
    # The touchline stands: their front walls and back walls.
    for side in (-1, 1):
        x = side * SIDE_X
        m.quad([(x, 0, -60), (x, 0, GOAL_Z + 6), (x + side * 0.6, 1.2, GOAL_Z + 6), (x + side * 0.6, 1.2, -60)],
               shell_uv("wall"), normal=(-side, 0, 0))
        xb = side * (SIDE_X + 11)
        m.quad([(xb, 8, -60), (xb, 8, GOAL_Z + 6), (xb, 12, GOAL_Z + 6), (xb, 12, -60)], shell_uv("back"),
               normal=(-side, 0, 0))
    # The floodlight towers behind the stand's corners: square masts with a frame for the lamps.
    for tx, tz in TOWERS:
        box_faces(m, tx - 0.5, tx + 0.5, 0, TOWER_TOP, tz - 0.5, tz + 0.5, shell_uv("steel"), "flr")
        box_faces(m, tx - 3.4, tx + 3.4, TOWER_TOP - 0.4, TOWER_TOP + 3.6, tz - 0.1, tz + 0.3, shell_uv("steel"),
                  "blrt")
    m.write(out, "stadium_shell", ORIGINS["Shell"])


def board_uv(i):
    x0, y0 = (i % 4) * 256, (i // 4) * 64
    return [((x0 + 1) / 1024, (y0 + 63) / 256), ((x0 + 255) / 1024, (y0 + 63) / 256),
            ((x0 + 255) / 1024, (y0 + 1) / 256), ((x0 + 1) / 1024, (y0 + 1) / 256)]


def boards_mesh(out):
    m = Mesh()
    plain = [(0.1, 0.9), (0.9, 0.9), (0.9, 0.8), (0.1, 0.8)]
    z, h = GOAL_Z + 4.5, 0.9
    # Behind the goal line: a row of boards 6 m wide, brands in turn.
    for i in range(-6, 6):
        x0, x1 = i * 6.0, i * 6.0 + 6.0
        m.quad([(x0, 0, z), (x1, 0, z), (x1, h, z), (x0, h, z)], board_uv((i + 6) % 8), normal=(0, 0, -1))
        m.quad([(x0, h, z), (x1, h, z), (x1, h, z + 0.2), (x0, h, z + 0.2)], plain, normal=(0, 1, 0))
    # Along the touchlines, facing the pitch.
    for side in (-1, 1):
        x = side * 35.5
        for i in range(10):
            z1 = GOAL_Z + 3 - i * 6
            z0 = z1 - 6
            corners = [(x, 0, z1), (x, 0, z0), (x, h, z0), (x, h, z1)] if side > 0 else \
                      [(x, 0, z0), (x, 0, z1), (x, h, z1), (x, h, z0)]
            m.quad(corners, board_uv((i * 3 + (side > 0)) % 8), normal=(-side, 0, 0))
    # The ribbon between the tiers: the strip repeats every 31 m.
    zr, y0 = UPPER[0] - 0.02, UPPER[1] - 1.3
    v0, v1 = 129 / 256, 191 / 256
    u = 2 * HALF_WIDTH / 31
    m.quad([(-HALF_WIDTH, y0, zr), (HALF_WIDTH, y0, zr), (HALF_WIDTH, y0 + 1.1, zr), (-HALF_WIDTH, y0 + 1.1, zr)],
           [(0, v1), (u, v1), (u, v0), (0, v0)], normal=(0, 0, -1))
    m.write(out, "stadium_boards", ORIGINS["Boards"])


def sky_mesh(out):
    m = Mesh()
    # The sky: a wide curved wall behind everything, from below the stand's top to high above.
    z, r, steps = 120.0, 190.0, 10
    y0, y1 = 0.0, 150.0
    for k in range(steps):
        a0 = math.radians(-70 + 140 * k / steps)
        a1 = math.radians(-70 + 140 * (k + 1) / steps)
        p0 = (r * math.sin(a0), z + r * (math.cos(a0) - 1) * 0.6)
        p1 = (r * math.sin(a1), z + r * (math.cos(a1) - 1) * 0.6)
        u0, u1 = k / steps * 2, (k + 1) / steps * 2
        m.quad([(p0[0], y0, p0[1]), (p1[0], y0, p1[1]), (p1[0], y1, p1[1]), (p0[0], y1, p0[1])],
               [(u0, 190 / 256), (u1, 190 / 256), (u1, 1 / 256), (u0, 1 / 256)],
               normal=(-math.sin((a0 + a1) / 2), 0, -math.cos((a0 + a1) / 2)))
    # The lamps: a bank on each tower and four along the roof's edge, tilted down at the pitch.
    lamp = [(0.02, 254 / 256), (0.98, 254 / 256), (0.98, 193 / 256), (0.02, 193 / 256)]
    tilt = math.radians(25)
    banks = [(tx, TOWER_TOP + 0.2, tz - 0.15, 3.2, 3.2) for tx, tz in TOWERS]
    banks += [(x, ROOF_Y + 0.5, ROOF_FRONT - 0.05, 2.6, 1.0) for x in (-27, -9, 9, 27)]
    for cx, yb, zf, half, height in banks:
        dy, dz = height * math.cos(tilt), height * math.sin(tilt)
        m.quad([(cx - half, yb, zf), (cx + half, yb, zf), (cx + half, yb + dy, zf + dz),
                (cx - half, yb + dy, zf + dz)], lamp, normal=(0, math.sin(tilt), -math.cos(tilt)))
    m.write(out, "stadium_sky", ORIGINS["Sky"])


MATERIALS = {
    "stands": {"texture": "textures/crowd.png", "specular": 0},
    "stadium_shell": {"texture": "textures/stadium_shell.png", "emissive": [0.22, 0.22, 0.24], "specular": 0.1},
    "ad_boards": {"texture": "textures/stadium_boards.png", "emissive": [0.18, 0.18, 0.18], "specular": 0.25},
    "stadium_sky": {"texture": "textures/stadium_sky.png", "unlit": True},
}


def materials(out):
    for name, desc in MATERIALS.items():
        out.json("assets/materials/%s.material" % name, desc)


def stadium_object():
    def part(name, mesh, material):
        return {"name": name, "position": list(ORIGINS[name]), "components": [{"type": "MeshRenderer", "shape": "Mesh", "model": mesh,
                                              "material": material, "cast_shadows": False}]}

    return {"name": "Stadium", "components": [], "children": [
        part("Stands", "stadium_stands", "stands"),
        part("Shell", "stadium_shell", "stadium_shell"),
        part("Boards", "stadium_boards", "ad_boards"),
        part("Sky", "stadium_sky", "stadium_sky"),
    ]}


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    if out.pictures:
        crowd(out)
        shell(out)
        boards(out)
        sky(out)
    stands(out)
    shell_mesh(out)
    boards_mesh(out)
    sky_mesh(out)
    materials(out)
    with scene.edit(out, "Match") as match:
        match.put(stadium_object())
    print("stadium written below", out.root)


if __name__ == "__main__":
    main()
