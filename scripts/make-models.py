#!/usr/bin/env python3
"""make-models.py — writes the match's composed models into assets/models/ (run once; the model
files are committed): the pitch's stripes and markings and the goal frame with its nets (the
stadium round them is make-stadium.py's). Positions are in metres from the owning object; the goal
line is z = 16."""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "models")
GOAL_Z = 16.0
LINE = 0.12
Y = 0.006  # markings sit just above the grass


def part(shape, position, scale, material=None, euler=None, color=None, shadows=True):
    p = {"shape": shape, "position": [round(v, 4) for v in position], "scale": [round(v, 4) for v in scale]}
    if euler:
        p["euler"] = [round(v, 3) for v in euler]
    if material:
        p["material"] = material
    if color:
        p["color"] = color
    if not shadows:
        p["cast_shadows"] = False
    return p


def line(x0, z0, x1, z1):
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    return part("Plane", [cx, Y, cz], [LINE, 1, length + LINE], "line", euler=[0, yaw, 0], shadows=False)


def pitch():
    # The ground round the pitch, in four pieces that do not lie under it (no pixel is drawn twice).
    near, far, side = GOAL_Z - 112, GOAL_Z + 6, 34
    parts = [
        part("Plane", [-(side + 160) / 2, -0.02, 10], [160 - side, 1, 320], "surround", shadows=False),
        part("Plane", [(side + 160) / 2, -0.02, 10], [160 - side, 1, 320], "surround", shadows=False),
        part("Plane", [0, -0.02, (far + 170) / 2], [2 * side, 1, 170 - far], "surround", shadows=False),
        part("Plane", [0, -0.02, (near - 150) / 2], [2 * side, 1, near + 150], "surround", shadows=False),
    ]
    # Mown stripes across the pitch, 8 m deep each.
    for i in range(14):
        z = GOAL_Z - 4 - i * 8
        parts.append(part("Plane", [0, 0, z], [68, 1, 8], "grass" if i % 2 == 0 else "grass_dark", shadows=False))
    parts.append(part("Plane", [0, 0, GOAL_Z + 3], [68, 1, 6], "grass_dark", shadows=False))
    half_box, box_depth = 20.16, 16.5
    half_area, area_depth = 9.16, 5.5
    parts += [
        line(-34, GOAL_Z, 34, GOAL_Z),  # goal line
        line(-34, GOAL_Z, -34, GOAL_Z - 90), line(34, GOAL_Z, 34, GOAL_Z - 90),  # touchlines
        line(-half_box, GOAL_Z - box_depth, half_box, GOAL_Z - box_depth),
        line(-half_box, GOAL_Z - box_depth, -half_box, GOAL_Z), line(half_box, GOAL_Z - box_depth, half_box, GOAL_Z),
        line(-half_area, GOAL_Z - area_depth, half_area, GOAL_Z - area_depth),
        line(-half_area, GOAL_Z - area_depth, -half_area, GOAL_Z),
        line(half_area, GOAL_Z - area_depth, half_area, GOAL_Z),
        part("Cylinder", [0, Y, GOAL_Z - 11], [0.24, 0.004, 0.24], "line", shadows=False),
    ]
    # The arc at the edge of the area, 9.15 m round the penalty spot.
    spot, r = GOAL_Z - 11, 9.15
    edge = GOAL_Z - box_depth
    a0 = math.acos((spot - edge) / r)
    steps = 14
    pts = []
    for i in range(steps + 1):
        a = -a0 + 2 * a0 * i / steps
        pts.append((r * math.sin(a), spot - r * math.cos(a)))
    for (x0, z0), (x1, z1) in zip(pts, pts[1:]):
        parts.append(line(x0, z0, x1, z1))
    # Corner arcs are out of view; the halfway line too.
    return {"parts": parts}


def goal():
    hx, top, depth = 3.72, 2.44, 2.1
    bz = GOAL_Z + depth
    post = 0.12
    parts = [
        part("Cylinder", [-hx, top / 2, GOAL_Z], [post, top + post / 2, post], "post"),
        part("Cylinder", [hx, top / 2, GOAL_Z], [post, top + post / 2, post], "post"),
        part("Cylinder", [0, top + post / 2, GOAL_Z], [post, 2 * hx + post, post], "post", euler=[0, 0, 90]),
        # The frame that holds the net.
        part("Cylinder", [-hx, top / 2, bz], [0.05, top, 0.05], "post"),
        part("Cylinder", [hx, top / 2, bz], [0.05, top, 0.05], "post"),
        part("Cylinder", [0, top + 0.04, bz], [0.05, 2 * hx, 0.05], "post", euler=[0, 0, 90]),
        part("Cylinder", [-hx, top + 0.04, GOAL_Z + depth / 2], [0.05, depth, 0.05], "post", euler=[90, 0, 0]),
        part("Cylinder", [hx, top + 0.04, GOAL_Z + depth / 2], [0.05, depth, 0.05], "post", euler=[90, 0, 0]),
        part("Cylinder", [-hx, 0.03, GOAL_Z + depth / 2], [0.05, depth, 0.05], "post", euler=[90, 0, 0], shadows=False),
        part("Cylinder", [hx, 0.03, GOAL_Z + depth / 2], [0.05, depth, 0.05], "post", euler=[90, 0, 0], shadows=False),
        part("Cylinder", [0, 0.03, bz], [0.05, 2 * hx, 0.05], "post", euler=[0, 0, 90], shadows=False),
        # The net: back, sides, roof.
        part("Quad", [0, top / 2 + 0.02, bz], [2 * hx, top + 0.04, 1], "net_back"),
        part("Quad", [-hx, top / 2 + 0.02, GOAL_Z + depth / 2], [depth, top + 0.04, 1], "net_side", euler=[0, 90, 0]),
        part("Quad", [hx, top / 2 + 0.02, GOAL_Z + depth / 2], [depth, top + 0.04, 1], "net_side", euler=[0, 90, 0]),
        part("Quad", [0, top + 0.05, GOAL_Z + depth / 2], [2 * hx, depth, 1], "net_top", euler=[90, 0, 0]),
    ]
    return {"parts": parts}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, model in (("pitch", pitch()), ("goal", goal())):
        with open(os.path.join(OUT, name + ".model"), "w") as f:
            f.write('{"parts": [\n')
            f.write(",\n".join("  " + json.dumps(p) for p in model["parts"]))
            f.write("\n]}\n")
    print("models written to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
