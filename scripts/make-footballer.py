#!/usr/bin/env python3
"""make-footballer.py — writes the footballer: its low-poly body meshes (assets/models/footballer_*.mesh),
one kit texture per skin (assets/textures/kit_NN.png) and one material per skin
(assets/materials/kit_NN.material, index 0 the same kit as 1). Run after changing it, or
scripts/make-content.sh; the outputs are committed (--meshes-only: the meshes alone). `rig()` gives the
scene objects that carry the meshes, for the scene scripts.

The body is lofted: each piece is a tube of elliptic rings along a path, closed at both ends, with
smooth normals. Sizes are metres, y up, the player facing +z; the joints (shoulders, hips) are where
the match's kick animation turns them. The six kit pieces (shirt, two sleeves, shorts, two socks) all
take the skin's one material, so each maps its own region of the kit texture:
    shirt    u 0..1,   v 0.5..1     (u 0 at the left side, 0.25 the chest, 0.75 the back)
    sleeves  u 0..0.5, v 0.25..0.5
    shorts   u 0.5..1, v 0.25..0.5
    socks    u 0..0.5, v 0..0.25
v 0 is the top row of the picture (as the renderer samples it)."""
import math

from content import png
from content.output import Output, arguments

TEX = 256
RINGS = 14  # points round each ring

SHIRT, SLEEVE, SHORTS, SOCK, PLAIN = (0, 0.5, 1, 1), (0, 0.25, 0.5, 0.5), (0.5, 0.25, 1, 0.5), (0, 0, 0.5, 0.25), None


# ---- vectors ----
def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a)) or 1.0
    return (a[0] / n, a[1] / n, a[2] / n)


class Mesh:
    def __init__(self):
        self.p, self.n, self.uv, self.tri = [], [], [], []

    def vertex(self, p, n, uv):
        self.p.append(p)
        self.n.append(norm(n))
        self.uv.append(uv)
        return len(self.p) - 1

    def triangle(self, a, b, c):
        # Front face where (b - a) x (c - a) agrees with the vertex normals.
        face = cross(sub(self.p[b], self.p[a]), sub(self.p[c], self.p[a]))
        if dot(face, add(add(self.n[a], self.n[b]), self.n[c])) < 0:
            b, c = c, b
        self.tri.append((a, b, c))

    def merge(self, other):
        base = len(self.p)
        self.p += other.p
        self.n += other.n
        self.uv += other.uv
        self.tri += [(a + base, b + base, c + base) for a, b, c in other.tri]
        return self

    def mirrored(self):
        m = Mesh()
        m.p = [(-x, y, z) for x, y, z in self.p]
        m.n = [(-x, y, z) for x, y, z in self.n]
        m.uv = list(self.uv)
        m.tri = [(a, c, b) for a, b, c in self.tri]
        return m

    def write(self, out, name):
        r = lambda v: round(v, 4)
        data = {"positions": [r(c) for p in self.p for c in p], "normals": [r(c) for n in self.n for c in n],
                "uvs": [r(c) for uv in self.uv for c in uv], "indices": [i for t in self.tri for i in t]}
        out.json("assets/models/%s.mesh" % name, data, separators=(",", ":"))


def tube(sections, region=PLAIN, bump=None, seam=0.0, up_hint=None, lift=None):
    """sections: (centre, rx, rz) along a path; rx across the side axis, rz across the front axis.
    bump(s, phi) -> radial factor; lift(s, phi) -> metres added along y; seam: the ring's u 0 as a
    fraction of a turn from the front."""
    m = Mesh()
    count = len(sections)
    grid = []
    for i, (c, rx, rz) in enumerate(sections):
        t = norm(sub(sections[min(i + 1, count - 1)][0], sections[max(i - 1, 0)][0]))
        ref = up_hint or ((0, 0, 1) if abs(t[2]) < 0.9 else (0, 1, 0))
        fwd = norm(sub(ref, mul(t, dot(ref, t))))
        side = cross(t, fwd)
        ring = []
        for j in range(RINGS + 1):
            u = j / RINGS
            phi = 2 * math.pi * (u - seam)
            k = bump(i / (count - 1), phi) if bump else 1.0
            p = add(c, add(mul(side, rx * k * math.sin(phi)), mul(fwd, rz * k * math.cos(phi))))
            if lift:
                p = add(p, (0, lift(i / (count - 1), phi), 0))
            ring.append(p)
        grid.append((ring, t))
    index = []
    for i, (ring, t) in enumerate(grid):
        row = []
        for j in range(RINGS + 1):
            jn, jp = (j + 1) % RINGS, (j - 1) % RINGS
            along = sub(grid[min(i + 1, count - 1)][0][j % RINGS], grid[max(i - 1, 0)][0][j % RINGS])
            n = cross(sub(ring[jn], ring[jp]), along)
            if dot(n, sub(ring[j], sections[i][0])) < 0:
                n = mul(n, -1)
            u, v = j / RINGS, i / (count - 1)
            if region:
                u, v = region[0] + (region[2] - region[0]) * u, region[1] + (region[3] - region[1]) * v
            row.append(m.vertex(ring[j], n, (u, v)))
        index.append(row)
    for i in range(count - 1):
        for j in range(RINGS):
            a, b, c, d = index[i][j], index[i][j + 1], index[i + 1][j + 1], index[i + 1][j]
            m.triangle(a, b, c)
            m.triangle(a, c, d)
    for end, sign in ((0, -1), (count - 1, 1)):
        ring, t = grid[end]
        uv = m.uv[index[end][0]]
        centre = m.vertex(sections[end][0], mul(t, sign), uv)
        ids = [m.vertex(p, mul(t, sign), uv) for p in ring[:RINGS]]
        for j in range(RINGS):
            m.triangle(centre, ids[j], ids[(j + 1) % RINGS])
    return m


def ellipsoid(centre, rx, ry, rz, rows=8, region=PLAIN, bump=None):
    secs = []
    for i in range(rows + 1):
        a = math.pi * i / rows
        k = max(math.sin(a), 0.02)
        secs.append(((centre[0], centre[1] - ry * math.cos(a), centre[2]), rx * k, rz * k))
    return tube(secs, region, bump)


def vertical(profile, region=PLAIN, bump=None, seam=0.0, x=0.0, z=0.0):
    """profile: (y, rx, rz[, dz]) from the bottom up."""
    return tube([((x, p[0], z + (p[3] if len(p) > 3 else 0)), p[1], p[2]) for p in profile], region, bump, seam)


# ---- the body, right side; the left is its mirror ----
def shirt():
    # Chest fuller at the front, shoulders sloping into the collar.
    profile = [(0.91, 0.172, 0.113), (0.96, 0.17, 0.11), (1.05, 0.162, 0.105), (1.15, 0.175, 0.118, 0.008),
               (1.24, 0.195, 0.126, 0.012), (1.32, 0.205, 0.12, 0.008), (1.38, 0.2, 0.108),
               (1.425, 0.165, 0.092), (1.46, 0.11, 0.072), (1.485, 0.064, 0.058)]
    return vertical(profile, SHIRT, seam=0.25)


def shorts():
    # The seat ends inside the legs, and the legs run up into it: where the two meet, the seat's flare
    # covers the legs' tops from just below the hips, with no edge of either showing.
    body = vertical([(0.80, 0.15, 0.10), (0.86, 0.184, 0.124), (0.92, 0.18, 0.12), (1.0, 0.168, 0.11)],
                    (0.5, 0.36, 1, 0.5), seam=0.25)
    for side in (-1, 1):
        leg = tube([((0.105 * side, 0.58, 0.01), 0.1, 0.105), ((0.10 * side, 0.68, 0.005), 0.095, 0.1),
                    ((0.095 * side, 0.80, 0), 0.092, 0.1), ((0.09 * side, 0.88, 0), 0.086, 0.1)],
                   (0.5, 0.25, 1, 0.37), seam=0.25)
        body.merge(leg)
    return body


def head():
    def face(s, phi):
        # Nose and chin forward, cheeks in; phi 0 is the front.
        k = 1.0
        front = max(math.cos(phi), 0)
        k += 0.16 * front ** 12 * math.exp(-((s - 0.42) / 0.07) ** 2)  # nose
        k -= 0.05 * abs(math.sin(phi)) * math.exp(-((s - 0.3) / 0.15) ** 2)  # cheeks
        return k

    secs = [((0, 1.43, -0.005), 0.05, 0.05), ((0, 1.50, -0.005), 0.05, 0.052), ((0, 1.545, 0.005), 0.055, 0.06),
            ((0, 1.565, 0.02), 0.068, 0.085), ((0, 1.60, 0.012), 0.083, 0.1), ((0, 1.645, 0.005), 0.092, 0.105),
            ((0, 1.69, 0.0), 0.095, 0.108), ((0, 1.735, -0.005), 0.09, 0.102), ((0, 1.77, -0.008), 0.07, 0.08),
            ((0, 1.793, -0.01), 0.035, 0.04), ((0, 1.80, -0.01), 0.004, 0.004)]
    m = tube(secs, bump=face)
    for side in (-1, 1):
        m.merge(ellipsoid((0.094 * side, 1.655, -0.01), 0.014, 0.032, 0.022, 6))
    return m


def hair():
    def hairline(s, phi):
        # The hairline rises over the forehead and falls to the nape.
        front = math.cos(phi)
        return (0.045 * max(front, 0) ** 1.5 - 0.02 * max(-front, 0)) * max(0.0, 1 - s * 2.5)

    secs = [((0, 1.675, -0.02), 0.098, 0.106), ((0, 1.71, -0.012), 0.1, 0.113), ((0, 1.75, -0.01), 0.096, 0.108),
            ((0, 1.785, -0.012), 0.078, 0.088), ((0, 1.81, -0.014), 0.045, 0.052), ((0, 1.818, -0.014), 0.004, 0.004)]
    m = tube(secs, lift=hairline)
    # Sideburns and the back of the head.
    m.merge(ellipsoid((0, 1.665, -0.035), 0.086, 0.048, 0.07, 6))
    return m


def face():
    m = Mesh()
    for side in (-1, 1):
        m.merge(ellipsoid((0.034 * side, 1.668, 0.098), 0.012, 0.009, 0.006, 5))  # eyes
        m.merge(tube([((0.022 * side, 1.693, 0.101), 0.004, 0.003), ((0.05 * side, 1.696, 0.096), 0.004, 0.003)]))
    m.merge(tube([((-0.022, 1.598, 0.1), 0.003, 0.003), ((0.022, 1.598, 0.1), 0.003, 0.003)]))  # mouth
    return m


def sleeve():
    # Relative to the right shoulder joint; the arm hangs a little out from the body.
    d = norm((0.16, -1, 0))
    at = lambda k: mul(d, k)
    return tube([(add(at(-0.01), (-0.03, 0, 0)), 0.05, 0.06), (at(0.03), 0.07, 0.072), (at(0.12), 0.068, 0.068),
                 (at(0.22), 0.062, 0.062)], SLEEVE, seam=0.25)


def arm():
    d = norm((0.16, -1, 0))
    at = lambda k: mul(d, k)
    m = tube([(at(0.18), 0.05, 0.052), (at(0.3), 0.045, 0.046), (at(0.36), 0.04, 0.042), (at(0.48), 0.038, 0.036),
              (at(0.56), 0.03, 0.026)])
    hand = tube([(add(at(0.55), (0, 0, 0.005)), 0.02, 0.035), (add(at(0.61), (0.0, 0, 0.008)), 0.024, 0.046),
                 (add(at(0.67), (0.0, 0, 0.008)), 0.02, 0.04), (add(at(0.705), (0, 0, 0.006)), 0.005, 0.012)])
    return m.merge(hand)


def leg():
    # Relative to the right hip joint (0.8 m up): thigh from inside the shorts to the knee, shin.
    return tube([((0, -0.05, 0), 0.082, 0.084), ((0, -0.2, 0.004), 0.072, 0.075), ((0, -0.33, 0.01), 0.054, 0.058),
                 ((0, -0.38, 0.008), 0.052, 0.056), ((0, -0.42, 0.0), 0.054, 0.06)])


def sock():
    return tube([((0, -0.72, -0.005), 0.036, 0.04), ((0, -0.64, -0.008), 0.042, 0.047),
                 ((0, -0.54, -0.014), 0.058, 0.064), ((0, -0.46, -0.01), 0.06, 0.064),
                 ((0, -0.40, 0.0), 0.058, 0.062)], SOCK, seam=0.25)


def boot():
    y = -0.8
    secs = [((0, y + 0.045, -0.075), 0.03, 0.03), ((0, y + 0.055, -0.055), 0.045, 0.05),
            ((0, y + 0.05, 0.0), 0.05, 0.05), ((0, y + 0.04, 0.07), 0.052, 0.04), ((0, y + 0.032, 0.13), 0.048, 0.03),
            ((0, y + 0.026, 0.17), 0.036, 0.022), ((0, y + 0.024, 0.19), 0.01, 0.01)]
    m = tube(secs, up_hint=(0, 1, 0))
    m.merge(tube([((0, y + 0.045, -0.03), 0.045, 0.05), ((0, y + 0.1, -0.01), 0.04, 0.044)]))  # ankle
    return m


def write_meshes(out):
    right = {"sleeve": sleeve(), "arm": arm(), "leg": leg(), "sock": sock(), "boot": boot()}
    for name, mesh in right.items():
        mesh.write(out, "footballer_%s_r" % name)
        mesh.mirrored().write(out, "footballer_%s_l" % name)
    for name, mesh in {"shirt": shirt(), "shorts": shorts(), "head": head(), "hair": hair(), "face": face()}.items():
        mesh.write(out, "footballer_" + name)


# ---- the rig the scenes carry ----
def rig(kit, with_poses=True, player=None):
    """The footballer's objects below one "Body" object: the six kit parts first in the order the
    dressers list them (Shirt, Shorts, Sleeve_L, Sleeve_R, Sock_L, Sock_R)."""
    def mesh(name, model, material, shadows=True):
        c = {"type": "MeshRenderer", "shape": "Mesh", "model": model, "material": material}
        if not shadows:
            c["cast_shadows"] = False
        return {"name": name, "components": [c]}

    def joint(name, position, side, poses):
        s = side.lower()
        o = {"name": name, "position": position, "components": poses if with_poses else [],
             "children": [mesh("Sleeve_" + side, "footballer_sleeve_" + s, kit),
                          mesh("Arm_" + side, "footballer_arm_" + s, "skin_tone")] if name.startswith("Shoulder")
             else [mesh("Sock_" + side, "footballer_sock_" + s, kit), mesh("Leg_" + side, "footballer_leg_" + s,
                                                                             "skin_tone"),
                   mesh("Boot_" + side, "footballer_boot_" + s, "boots")]}
        return o

    def pose(clip, axis, keys):
        return {"type": "ClipPose", "player": player, "clip": clip, "axis": axis, "keys": keys}

    poses = {
        "Shoulder_L": [pose("idle", [0, 0, 1], [[0, 0], [1, 5], [2, 0]]),
                       pose("shot", [1, 0, 0], [[0, 0], [0.3, -35], [0.5, 30], [0.8, 0]])],
        "Shoulder_R": [pose("idle", [0, 0, 1], [[0, 0], [1, -5], [2, 0]]),
                       pose("shot", [1, 0, 0], [[0, 0], [0.3, 35], [0.5, -30], [0.8, 0]])],
        "Hip_L": [pose("shot", [1, 0, 0], [[0, 0], [0.2, 12], [0.5, -8], [0.8, 0]])],
        "Hip_R": [pose("shot", [1, 0, 0], [[0, 0], [0.18, -55], [0.34, 70], [0.5, 25], [0.8, 0]])],
    }
    return [mesh("Shirt", "footballer_shirt", kit), mesh("Shorts", "footballer_shorts", kit),
            joint("Shoulder_L", [-0.215, 1.4, 0], "L", poses["Shoulder_L"]),
            joint("Shoulder_R", [0.215, 1.4, 0], "R", poses["Shoulder_R"]),
            joint("Hip_L", [-0.1, 0.8, 0], "L", poses["Hip_L"]), joint("Hip_R", [0.1, 0.8, 0], "R", poses["Hip_R"]),
            mesh("Head", "footballer_head", "skin_tone"), mesh("Hair", "footballer_hair", "hair"),
            mesh("Face", "footballer_face", "face", shadows=False)]


# The dressed parts, as paths below the object holding "Body".
KIT_PARTS = ["Body/Shirt", "Body/Shorts", "Body/Shoulder_L/Sleeve_L", "Body/Shoulder_R/Sleeve_R",
             "Body/Hip_L/Sock_L", "Body/Hip_R/Sock_R"]


# ---- kits ----
def hexc(s):
    return tuple(int(s[i:i + 2], 16) for i in (1, 3, 5))


# name, pattern, shirt, second, shorts, socks, trim, number colour
KITS = [
    ("Hunter Jone", "plain", "#D32F2F", "#FFFFFF", "#FFFFFF", "#D32F2F", "#FFFFFF", "#FFFFFF"),
    ("Hunter Jane", "hoops", "#1E88E5", "#FFFFFF", "#0D2B5E", "#1E88E5", "#FFFFFF", "#0D2B5E"),
    ("Sally", "stripes", "#FFFFFF", "#E53935", "#111111", "#FFFFFF", "#111111", "#111111"),
    ("Boom", "halves", "#FFB300", "#111111", "#111111", "#FFB300", "#111111", "#FFFFFF"),
    ("Space Boom", "sash", "#1A1446", "#7C4DFF", "#1A1446", "#7C4DFF", "#B388FF", "#FFFFFF"),
    ("Caite", "plain", "#2E7D32", "#FFFFFF", "#FFFFFF", "#2E7D32", "#FFEB3B", "#FFFFFF"),
    ("Susan", "chevron", "#EC407A", "#FFFFFF", "#37474F", "#EC407A", "#FFFFFF", "#FFFFFF"),
    ("Barell", "pinstripes", "#0D47A1", "#90CAF9", "#0D47A1", "#FFFFFF", "#90CAF9", "#FFFFFF"),
    ("Cashe", "checks", "#C62828", "#FFFFFF", "#FFFFFF", "#C62828", "#1A1A1A", "#1A1A1A"),
    ("Flare", "gradient", "#FF6F00", "#FFD54F", "#3E2723", "#FF6F00", "#3E2723", "#3E2723"),
    ("Aria", "sides", "#00ACC1", "#004D61", "#004D61", "#00ACC1", "#FFFFFF", "#FFFFFF"),
    ("SlenderMan", "pinstripes", "#151515", "#6699FF", "#151515", "#151515", "#6699FF", "#6699FF"),
    ("Devil Runner", "chevron", "#8B0000", "#111111", "#111111", "#8B0000", "#FF5252", "#FFFFFF"),
    ("Blood Shark", "gradient", "#455A64", "#B71C1C", "#263238", "#455A64", "#FFFFFF", "#FFFFFF"),
    ("Robber", "hoops", "#212121", "#EEEEEE", "#212121", "#212121", "#EEEEEE", "#FF5252"),
    ("Skeleton", "sides", "#101010", "#E0E0E0", "#101010", "#E0E0E0", "#E0E0E0", "#E0E0E0"),
    ("Freddi", "stripes", "#6D4C41", "#2E7D32", "#3E2723", "#6D4C41", "#FFCC80", "#FFCC80"),
    ("Bonni", "halves", "#5E35B1", "#FF7043", "#311B92", "#5E35B1", "#FFFFFF", "#FFFFFF"),
    ("Player", "quarters", "#FDD835", "#1565C0", "#1565C0", "#FDD835", "#1565C0", "#1565C0"),
    ("Player", "sash", "#FFFFFF", "#00897B", "#00897B", "#FFFFFF", "#00897B", "#00897B"),
    ("Player", "stripes", "#0B3D2E", "#C0CA33", "#0B3D2E", "#C0CA33", "#C0CA33", "#FFFFFF"),
    ("Player", "checks", "#1565C0", "#E3F2FD", "#E3F2FD", "#1565C0", "#0D47A1", "#0D47A1"),
    ("Player", "plain", "#F57C00", "#1A1A1A", "#1A1A1A", "#F57C00", "#1A1A1A", "#1A1A1A"),
]

DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001010010", "111101111101111", "111101111001111"]


def kit_texture(out, index, kit):
    name, pattern, a, b, shorts_c, socks_c, trim, number = kit
    a, b, shorts_c, socks_c, trim, number = map(hexc, (a, b, shorts_c, socks_c, trim, number))
    digits = str(index)
    w = TEX

    def mix(c1, c2, t):
        return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))

    def pattern_colour(u, v):  # u round the body from the left side, v 0 hem .. 1 collar
        front = (u - 0.25) * 4  # -1 .. 1 across the chest
        if pattern == "hoops":
            return a if int(v * 7) % 2 == 0 else b
        if pattern == "stripes":
            return a if int(u * 24) % 2 == 0 else b
        if pattern == "pinstripes":
            return b if (u * 48) % 1 < 0.12 else a
        if pattern == "halves":
            return a if u < 0.25 or u >= 0.75 else b
        if pattern == "quarters":
            return a if (u < 0.25 or 0.5 <= u < 0.75) != (v < 0.5) else b
        if pattern == "sash":
            return b if abs((u - 0.25) * 2.2 - (v - 0.5)) < 0.12 and abs(u - 0.25) < 0.3 else a
        if pattern == "chevron":
            return b if abs(v - 0.72 + abs(front) * 0.22) < 0.06 and abs(front) < 1 else a
        if pattern == "checks":
            return a if (int(u * 16) + int(v * 8)) % 2 == 0 else b
        if pattern == "gradient":
            return mix(b, a, min(1, max(0, v * 1.3 - 0.1)))
        if pattern == "sides":
            return b if min(abs(u - 0.0), abs(u - 0.5), abs(u - 1.0)) < 0.05 else a
        return a

    def shirt_colour(u, v):
        if v > 0.93:
            return trim
        base = pattern_colour(u, v)
        # The number on the back, a crest on the chest.
        du, dv = (u - 0.75) * 4.2, (v - 0.55) * 1.0
        if abs(du) < 0.36 and abs(dv) < 0.22:
            width = len(digits)
            x = (0.36 - du) / 0.72 * (width * 4 - 1)  # read from behind: u runs right to left
            y = (0.22 - dv) / 0.44 * 5
            col, row = int(x), int(y)
            if 0 <= row < 5 and col % 4 < 3:
                d = col // 4
                if d < width and DIGITS[int(digits[d])][row * 3 + col % 4] == "1":
                    return number
        cu, cv = (u - 0.31) * 20, (v - 0.62) * 15
        if cu * cu + cv * cv < 1:
            return trim if cu * cu + cv * cv > 0.45 else b if base == a else a
        return base

    def px(x, y):
        u, v = (x + 0.5) / w, (y + 0.5) / w
        if v >= 0.5:
            c = shirt_colour(u, (v - 0.5) * 2)
        elif v >= 0.25 and u < 0.5:  # sleeves: v 0 shoulder .. 1 cuff
            sv = 1 - (v - 0.25) * 4
            su = u * 2
            if sv > 0.84:
                c = trim
            elif pattern in ("halves", "quarters", "sash", "chevron"):
                c = b
            elif pattern == "sides":
                c = b if abs(su - 0.75) < 0.06 else a
            else:
                c = pattern_colour(su, 0.3 + sv * 0.5)
        elif v >= 0.25:  # shorts: v 0 hem .. 1 waist
            sv = (v - 0.25) * 4
            su = (u - 0.5) * 2
            side_stripe = sv < 0.4 and min(abs(su - 0.0), abs(su - 0.5), abs(su - 1.0)) < 0.04
            c = trim if sv > 0.92 or side_stripe else shorts_c
        elif u < 0.5:  # socks: v 0 ankle .. 1 knee
            sv = v * 4
            c = trim if 0.78 < sv < 0.9 else socks_c
        else:
            c = trim
        # A little cloth shading so flat colours are not flat.
        grain = ((x * 7 + y * 13) % 5) - 2
        return (c[0] + grain, c[1] + grain, c[2] + grain, 255)

    out.png("assets/textures/kit_%02d.png" % index, w, w, png.from_function(w, w, px))


def material_name(index):
    return "kit_%02d" % index


def write_kits(out):
    if out.pictures:
        for i, kit in enumerate(KITS, start=1):
            kit_texture(out, i, kit)
    for i in range(len(KITS) + 1):
        kit = KITS[max(i, 1) - 1]
        tex = "textures/kit_%02d.png" % max(i, 1)
        comment = "skin %d, %s: %s kit" % (i, kit[0], kit[1]) + (" (the same as skin 1)" if i == 0 else "")
        out.json("assets/materials/%s.material" % material_name(i),
                 {"comment": comment, "texture": tex, "specular": 0.18, "shininess": 14})


def skin_materials():
    return [material_name(i) for i in range(len(KITS) + 1)]


def main():
    parser = arguments(__doc__)
    parser.add_argument("--meshes-only", action="store_true", help="write the meshes, not the kits")
    args = parser.parse_args()
    out = Output(__file__, args)
    write_meshes(out)
    if not args.meshes_only:
        write_kits(out)
    print("footballer written below", out.root)


if __name__ == "__main__":
    main()
