#!/usr/bin/env python3
"""make-textures.py — draws the game's small textures into assets/textures/ (run after changing it, or
scripts/make-content.sh; the PNGs are committed), and the panel's and the button's slices
(NAME.slice: how much of each edge stays unstretched). Pure Python.

  make-textures.py [NAME ...]   only the named textures (grass, ball, net, panel, button, logo, splash,
                                checkbox, hand, gear, disc), leaving the other files as they are"""
import math
import random

from content import png
from content.output import Output, arguments


def write_png(out, name, width, height, pixels):
    """pixels: a function (x, y) -> (r, g, b, a), each 0..255; y = 0 is the top row."""
    if out.pictures:
        out.png("assets/textures/" + name, width, height, png.from_function(width, height, pixels))


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def grass(out):
    rng = random.Random(7)
    n = 128
    noise = [[rng.random() for _ in range(n)] for _ in range(n)]

    def px(x, y):
        # Soft blades: averaged noise, two tones, a few darker tufts.
        v = (noise[y][x] * 2 + noise[(y + 1) % n][x] + noise[y][(x + 1) % n] + noise[(y + 3) % n][(x + 2) % n]) / 5
        base = (62, 140, 58)
        k = 0.86 + v * 0.28
        return (base[0] * k, base[1] * k, base[2] * k, 255)

    write_png(out, "grass.png", n, n, px)


def ball(out):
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

    write_png(out, "ball.png", w, h, px)


def net(out):
    n = 32

    def px(x, y):
        # Thin cords, so that the stand behind shows through the net when the camera is near it.
        d = min(x % 16, 15 - x % 16, y % 16, 15 - y % 16)
        a = 255 if d < 1 else 0
        return (250, 250, 250, a)

    write_png(out, "net.png", n, n, px)


def rounded(out, name, size, radius, top, bottom, border):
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

    write_png(out, name + ".png", size, size, px)
    out.json("assets/textures/%s.slice" % name, {"border": [border] * 4})


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(len(a)))


def logo(out):
    """The game's badge: a ball in flight over a blue disc with a golden ring and a motion trail."""
    n = 512
    c = n / 2
    phi = (1 + 5 ** 0.5) / 2
    # Pentagon centres of a football seen from the front (the twelve icosahedron vertices).
    icosa = []
    for a in (-1, 1):
        for b in (-phi, phi):
            icosa += [(0, a, b), (a, b, 0), (b, 0, a)]
    icosa = [tuple(v / math.sqrt(1 + phi * phi) for v in p) for p in icosa]
    # Tilt the ball so that one pentagon faces the viewer a little off centre.
    tilt = 0.35
    icosa = [(x, y * math.cos(tilt) - z * math.sin(tilt), y * math.sin(tilt) + z * math.cos(tilt)) for x, y, z in icosa]
    bx, by, br = c + 40, c - 30, 128  # the ball in the badge

    def px(x, y):
        fx, fy = x + 0.5, y + 0.5
        d = math.hypot(fx - c, fy - c)
        # Disc: deep blue, lighter at the top; golden ring; soft outer edge.
        if d > 250:
            return (0, 0, 0, 0)
        t = fy / n
        col = mix((38, 110, 214), (10, 34, 92), t)
        ring = 1 - smooth(222, 226, d)
        col = mix((244, 190, 48), col, ring) if d > 218 else col
        if d > 232:
            col = mix((255, 222, 120), (196, 132, 20), (d - 232) / 18)
        alpha = 255 * (1 - smooth(248, 250, d))
        # Pitch stripes across the lower part of the disc.
        if fy > c + 70 and d < 220:
            stripe = int((fx + fy * 0.4) / 44) % 2
            col = mix((46, 150, 64), (36, 124, 52), stripe)
            col = mix(col, (20, 70, 30), smooth(c + 70, n - 40, fy) * 0.5)
        # The trail: three golden arcs sweeping from the lower left to the ball.
        for k, (width, shade) in enumerate(((16, 1.0), (10, 0.85), (6, 0.7))):
            r0 = 250 + k * 34
            arc = math.hypot(fx - (c + 40 + 40), fy - (c + 250 + 40))
            if abs(arc - r0) < width / 2 and fx < bx - br * 0.6 and d < 218:
                edge = 1 - smooth(width / 2 - 1.5, width / 2, abs(arc - r0))
                fade = smooth(c - 200, bx - 90, fx)
                col = mix(col, (255 * shade, 214 * shade, 90 * shade), edge * fade)
        # The ball with shading and pentagons.
        db = math.hypot(fx - bx, fy - by)
        if db < br + 6:
            shadow = 1 - smooth(br, br + 6, db)
            col = mix(col, (6, 14, 40), shadow * 0.5)
        if db < br:
            nx, ny = (fx - bx) / br, (fy - by) / br
            nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
            v = (nx, -ny, nz)
            best = max(icosa, key=lambda p: p[0] * v[0] + p[1] * v[1] + p[2] * v[2])
            dot = best[0] * v[0] + best[1] * v[1] + best[2] * v[2]
            patch = smooth(0.952, 0.96, dot)
            base = mix((246, 246, 242), (24, 26, 34), patch)
            light = max(0.0, nx * -0.45 + -ny * 0.55 + nz * 0.7)
            shade = 0.45 + 0.6 * light
            highlight = smooth(0.93, 0.99, light) * 0.5
            ball_col = tuple(min(255, ch * shade + 255 * highlight) for ch in base)
            edge = 1 - smooth(br - 2, br, db)
            col = mix(col, ball_col, edge)
        return (*col, alpha)

    write_png(out, "logo.png", n, n, px)


def splash(out):
    """The start-up backdrop: a night stadium, floodlight glows over a dark sky fading to the pitch."""
    w, h = 360, 640
    rng = random.Random(5)
    stars = [(rng.random() * w, rng.random() * h * 0.35, rng.random()) for _ in range(60)]
    lights = [(w * 0.12, h * 0.2), (w * 0.88, h * 0.2)]

    def px(x, y):
        t = y / (h - 1)
        if t < 0.62:
            col = mix((8, 16, 44), (22, 48, 104), smooth(0.0, 0.62, t))
        else:
            u = smooth(0.62, 1.0, t)
            stripe = int((y - h * 0.62) / (16 + 40 * u)) % 2
            col = mix((30, 104, 52), (24, 88, 44), stripe)
            col = mix(col, (12, 44, 24), u * 0.6)
        for lx, ly in lights:
            d = math.hypot(x - lx, y - ly)
            glow = math.exp(-(d / 60) ** 2) * 0.55 + math.exp(-(d / 9) ** 2)
            col = mix(col, (255, 250, 228), min(1.0, glow))
        for sx, sy, k in stars:
            if abs(x - sx) < 1 and abs(y - sy) < 1:
                col = mix(col, (255, 255, 255), 0.4 + 0.5 * k)
        # The stands: a dark band with speckles of the crowd above the pitch.
        if h * 0.55 < y < h * 0.62:
            k = rng.random()
            col = mix((16, 20, 34), (120, 130, 160), k * 0.35)
        return (*col, 255)

    write_png(out, "splash.png", w, h, px)


def checkbox(out):
    """A rounded box outline for the agreement boxes, and the tick drawn into it."""
    n = 64

    def box(x, y):
        cx = min(max(x + 0.5, 14), n - 14)
        cy = min(max(y + 0.5, 14), n - 14)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        outer = 1 - smooth(12.8, 14, d)
        inner = 1 - smooth(8.6, 9.8, d)
        col = mix((150, 160, 176), (255, 255, 255), inner)
        return (*col, 255 * outer)

    write_png(out, "checkbox.png", n, n, box)

    def seg_dist(px_, py_, ax, ay, bx, by):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px_ - ax) * vx + (py_ - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px_ - ax - vx * t, py_ - ay - vy * t)

    def tick(x, y):
        fx, fy = x + 0.5, y + 0.5
        d = min(seg_dist(fx, fy, 14, 33, 27, 46), seg_dist(fx, fy, 27, 46, 51, 18))
        a = 1 - smooth(4.2, 5.6, d)
        return (26, 150, 72, 255 * a)

    write_png(out, "tick.png", n, n, tick)


def capsule(px, py, ax, ay, bx, by, r):
    """Signed distance from (px, py) to a capsule from (ax, ay) to (bx, by) of radius r."""
    vx, vy, wx, wy = bx - ax, by - ay, px - ax, py - ay
    t = max(0.0, min(1.0, (wx * vx + wy * vy) / (vx * vx + vy * vy)))
    return math.hypot(wx - vx * t, wy - vy * t) - r


def hand(out):
    """A pointing hand, index finger up: the swipe hint's cursor. White with a dark outline."""
    n = 128

    def shape(x, y):
        parts = [
            capsule(x, y, 44, 20, 44, 70, 11),  # index finger, on the thumb's side
            capsule(x, y, 50, 98, 84, 98, 24),  # palm
            capsule(x, y, 62, 74, 62, 92, 10),  # the other three fingers, curled into the palm
            capsule(x, y, 78, 78, 78, 94, 10),
            capsule(x, y, 93, 84, 93, 98, 9),
            capsule(x, y, 36, 90, 20, 72, 9),  # thumb
            capsule(x, y, 64, 112, 64, 124, 22),  # wrist
        ]
        return min(parts)

    def px(x, y):
        d = shape(x + 0.5, y + 0.5)
        outline = 1 - smooth(-0.8, 0.8, d - 3.5)  # the shape grown by the outline's width
        fill = 1 - smooth(-0.8, 0.8, d)
        shade = 1 - 0.12 * smooth(40, 120, y)
        col = mix((30, 34, 44), (255 * shade, 246 * shade, 236 * shade), fill)
        return (*col, 255 * outline)

    write_png(out, "hand.png", n, n, px)


def gear(out):
    """A cog with eight teeth and a hole: the lobby's settings button. White, tinted by its sprite."""
    n = 96
    c = n / 2
    teeth = 8

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy)
        # The rim: 31 between the teeth, 43 on them, with sloped flanks (a trapezoid wave in angle).
        phase = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        tooth = smooth(0.12, 0.26, phase) * (1 - smooth(0.62, 0.76, phase))
        rim = 31 + 12 * tooth
        solid = (1 - smooth(rim - 0.9, rim + 0.9, r)) * smooth(12.1, 13.9, r)
        return (255, 255, 255, 255 * solid)

    write_png(out, "gear.png", n, n, px)


def disc(out):
    """A round white disc with a soft edge: the match's count badge."""
    n = 128

    def px(x, y):
        d = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2)
        return (255, 255, 255, 255 * (1 - smooth(n / 2 - 2, n / 2, d)))

    write_png(out, "disc.png", n, n, px)


TEXTURES = {
    "grass": grass,
    "ball": ball,
    "net": net,
    "panel": lambda out: rounded(out, "panel", 64, 18, (255, 255, 255), (232, 236, 242), 22),
    "button": lambda out: rounded(out, "button", 64, 26, (255, 255, 255), (214, 220, 230), 28),
    "logo": logo,
    "splash": splash,
    "checkbox": checkbox,  # and tick.png
    "hand": hand,
    "gear": gear,
    "disc": disc,
}


def main():
    parser = arguments(__doc__)
    parser.add_argument("names", nargs="*", metavar="NAME", help="textures to make: " + ", ".join(TEXTURES))
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in TEXTURES]
    if unknown:
        parser.error("no texture %s (%s)" % (", ".join(unknown), ", ".join(TEXTURES)))
    out = Output(__file__, args)
    for name, make in TEXTURES.items():
        if not args.names or name in args.names:
            make(out)
    print("textures written below", out.root)


if __name__ == "__main__":
    main()
