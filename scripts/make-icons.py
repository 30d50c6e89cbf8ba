#!/usr/bin/env python3
"""make-icons.py — makes the desktop icon from the game's badge, assets/textures/logo.png
(make-textures.py's): the hicolor PNG sizes, packaging/linux/icons/hicolor/NxN/apps/flickgame.png, shrunk
from the badge, and the scalable icon, packaging/linux/icons/hicolor/scalable/apps/flickgame.svg, drawn
from the badge's own shapes (the disc, the ring, the pitch's stripes, the trail and the ball with its
patches). Run after the badge changes, or scripts/make-content.sh; the files are committed. Pure Python."""
import math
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


C = 256          # the badge's centre, on its 512 x 512 canvas
BALL = (296, 226, 128)  # make-textures.py's ball: centre and radius
SVG = "packaging/linux/icons/hicolor/scalable/apps/flickgame.svg"


def rgb(c):
    return "#%02x%02x%02x" % tuple(round(v) for v in c)


def ball_patches():
    """The football's dark patches as make-textures.py puts them: the twelve icosahedron vertices,
    tilted, each a cap of the sphere; as ellipses (centre, half axes, angle) of the caps facing the viewer."""
    phi = (1 + 5 ** 0.5) / 2
    icosa = []
    for a in (-1, 1):
        for b in (-phi, phi):
            icosa += [(0, a, b), (a, b, 0), (b, 0, a)]
    icosa = [tuple(v / math.sqrt(1 + phi * phi) for v in p) for p in icosa]
    tilt = 0.35
    icosa = [(x, y * math.cos(tilt) - z * math.sin(tilt), y * math.sin(tilt) + z * math.cos(tilt)) for x, y, z in icosa]
    bx, by, br = BALL
    cap = math.sqrt(1 - 0.956 ** 2)  # the cap's radius on the unit sphere (the patch's edge at dot 0.956)
    out = []
    for x, y, z in sorted(icosa, key=lambda p: p[2]):
        if z <= 0.05:
            continue
        angle = math.degrees(math.atan2(-y, x)) if abs(x) + abs(y) > 1e-9 else 0.0
        out.append((bx + x * br * 0.956, by - y * br * 0.956, br * cap * z, br * cap, angle))
    return out


def svg():
    """The scalable icon: the badge's shapes as SVG, at 512 x 512 units."""
    bx, by, br = BALL
    lines = [
        '<!-- TOP BINS: the scalable desktop icon, written by scripts/make-icons.py from the badge\'s shapes -->',
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">',
        '  <defs>',
        '    <radialGradient id="rim" cx="256" cy="256" r="250" gradientUnits="userSpaceOnUse">',
        '      <stop offset="0.928" stop-color="%s"/>' % rgb((255, 222, 120)),
        '      <stop offset="1" stop-color="%s"/>' % rgb((196, 132, 20)),
        '    </radialGradient>',
        '    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="512" gradientUnits="userSpaceOnUse">',
        '      <stop offset="0" stop-color="%s"/>' % rgb((38, 110, 214)),
        '      <stop offset="1" stop-color="%s"/>' % rgb((10, 34, 92)),
        '    </linearGradient>',
        '    <linearGradient id="dusk" x1="0" y1="326" x2="0" y2="472" gradientUnits="userSpaceOnUse">',
        '      <stop offset="0" stop-color="%s" stop-opacity="0"/>' % rgb((20, 70, 30)),
        '      <stop offset="1" stop-color="%s" stop-opacity="0.5"/>' % rgb((20, 70, 30)),
        '    </linearGradient>',
        '    <linearGradient id="fade" x1="56" y1="0" x2="206" y2="0" gradientUnits="userSpaceOnUse">',
        '      <stop offset="0" stop-color="#ffffff" stop-opacity="0"/>',
        '      <stop offset="1" stop-color="#ffffff" stop-opacity="1"/>',
        '    </linearGradient>',
        '    <mask id="trail-fade" maskUnits="userSpaceOnUse" x="0" y="0" width="512" height="512">',
        '      <rect x="0" y="0" width="%g" height="512" fill="url(#fade)"/>' % (bx - br * 0.6),
        '    </mask>',
        '    <radialGradient id="shadow" cx="%d" cy="%d" r="%d" gradientUnits="userSpaceOnUse">' % (bx, by, br + 6),
        '      <stop offset="%.3f" stop-color="%s" stop-opacity="0.5"/>' % (br / (br + 6), rgb((6, 14, 40))),
        '      <stop offset="1" stop-color="%s" stop-opacity="0"/>' % rgb((6, 14, 40)),
        '    </radialGradient>',
        '    <radialGradient id="shade" cx="%d" cy="%d" r="%d" fx="%.1f" fy="%.1f" gradientUnits="userSpaceOnUse">'
        % (bx, by, br, bx - 0.45 * br * 0.6, by - 0.55 * br * 0.6),
        '      <stop offset="0" stop-color="#ffffff" stop-opacity="0.5"/>',
        '      <stop offset="0.35" stop-color="#ffffff" stop-opacity="0"/>',
        '      <stop offset="0.7" stop-color="#000000" stop-opacity="0.1"/>',
        '      <stop offset="1" stop-color="#000000" stop-opacity="0.5"/>',
        '    </radialGradient>',
        '    <clipPath id="disc"><circle cx="256" cy="256" r="220"/></clipPath>',
        '    <clipPath id="ball"><circle cx="%d" cy="%d" r="%d"/></clipPath>' % (bx, by, br),
        '  </defs>',
        '  <circle cx="256" cy="256" r="250" fill="url(#rim)"/>',
        '  <circle cx="256" cy="256" r="232" fill="%s"/>' % rgb((244, 190, 48)),
        '  <circle cx="256" cy="256" r="222" fill="url(#sky)"/>',
        '  <g clip-path="url(#disc)">',
        '    <rect x="0" y="326" width="512" height="186" fill="%s"/>' % rgb((46, 150, 64)),
    ]
    # Stripes: where (x + 0.4 y) / 44 is odd, between the top of the pitch (y 326) and the bottom.
    for k in range(1, 17, 2):
        lo, hi = 44 * k, 44 * (k + 1)
        pts = [(lo - 0.4 * 326, 326), (hi - 0.4 * 326, 326), (hi - 0.4 * 512, 512), (lo - 0.4 * 512, 512)]
        lines.append('    <polygon points="%s" fill="%s"/>' % (" ".join("%g,%g" % p for p in pts),
                                                               rgb((36, 124, 52))))
    lines.append('    <rect x="0" y="326" width="512" height="186" fill="url(#dusk)"/>')
    # The trail: three golden arcs about one centre below the badge, fading in from the left.
    lines.append('    <g mask="url(#trail-fade)" fill="none">')
    for k, (width, shade) in enumerate(((16, 1.0), (10, 0.85), (6, 0.7))):
        lines.append('      <circle cx="%d" cy="%d" r="%d" stroke="%s" stroke-width="%d"/>'
                     % (C + 80, C + 290, 250 + k * 34, rgb((255 * shade, 214 * shade, 90 * shade)), width))
    lines.append('    </g>')
    lines.append('  </g>')
    lines.append('  <circle cx="%d" cy="%d" r="%d" fill="url(#shadow)"/>' % (bx, by, br + 6))
    lines.append('  <circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (bx, by, br, rgb((246, 246, 242))))
    lines.append('  <g clip-path="url(#ball)" fill="%s">' % rgb((24, 26, 34)))
    for x, y, rx, ry, angle in ball_patches():
        lines.append('    <ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" transform="rotate(%.1f %.1f %.1f)"/>'
                     % (x, y, rx, ry, angle, x, y))
    lines.append('  </g>')
    lines.append('  <circle cx="%d" cy="%d" r="%d" fill="url(#shade)"/>' % (bx, by, br))
    lines.append('</svg>')
    return "\n".join(lines) + "\n"


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    out.text(SVG, svg())
    print(SVG)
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
