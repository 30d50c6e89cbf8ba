#!/usr/bin/env python3
"""make-models.py — writes the pitch and the goal into assets/models/ (run after changing it, or
scripts/make-content.sh; the files are committed): the pitch's stripes and markings and the goal frame
with its nets (the stadium round them is make-stadium.py's). They are laid out as simple shapes, then
baked into one mesh per material (assets/models/pitch_*.mesh, goal_*.mesh), so the pitch is four draw
calls and the goal four; the objects that draw them are "Pitch/Markings" and "Goal/Frame" of
assets/scenes/Match.scene, and make-lobby-scene.py takes the same ones. Positions are in metres; the
goal line is z = 16."""
import math

from content import scene, scripts
from content.output import Output, arguments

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


def rotate(v, euler):
    """The engine's rotation of one axis at a time: x and z turn as a right-handed screw, y the
    other way (a yaw of +90 turns +z to +x)."""
    x, y, z = v
    ax, ay, az = (math.radians(a) for a in (euler or [0, 0, 0]))
    c, s = math.cos(az), math.sin(az)
    x, y = x * c - y * s, x * s + y * c
    c, s = math.cos(ax), math.sin(ax)
    y, z = y * c - z * s, y * s + z * c
    c, s = math.cos(ay), math.sin(ay)
    x, z = x * c + z * s, -x * s + z * c
    return (x, y, z)


def place(p, local):
    scaled = tuple(local[k] * p["scale"][k] for k in range(3))
    moved = rotate(scaled, p.get("euler"))
    return tuple(moved[k] + p["position"][k] for k in range(3))


def turn(p, normal):
    # Normals go through the inverse scale before the rotation.
    n = tuple(normal[k] / (p["scale"][k] or 1e-6) for k in range(3))
    n = rotate(n, p.get("euler"))
    length = math.sqrt(sum(v * v for v in n)) or 1
    return tuple(v / length for v in n)


def ground_uv(material, q):
    if material in ("grass", "grass_dark"):
        return (q[0] / 68 + 0.5, q[2] / 8)  # as the stripes' own 68 x 8 m planes tiled them
    if material == "surround":
        return (q[0] / 150, q[2] / 150)
    return (0, 0)


def bake(parts, material, mesh):
    """Every part of `material` into `mesh`, in the owning object's axes."""
    def at(q):
        return q

    for p in parts:
        if p.get("material") != material:
            continue
        if p["shape"] in ("Plane", "Quad"):
            if p["shape"] == "Plane":
                local = [(-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 0, 0.5), (-0.5, 0, 0.5)]
                normal = (0, 1, 0)
            else:
                local = [(-0.5, -0.5, 0), (0.5, -0.5, 0), (0.5, 0.5, 0), (-0.5, 0.5, 0)]
                normal = (0, 0, -1)
            corners = [place(p, q) for q in local]
            uvs = [ground_uv(material, q) for q in corners] if p["shape"] == "Plane" else \
                [(0, 0), (1, 0), (1, 1), (0, 1)]
            mesh.quad([at(q) for q in corners], uvs, normal=turn(p, normal))
        elif p["shape"] == "Cylinder":
            sides = 16 if p["scale"][1] > 0.01 else 20
            ring = [(0.5 * math.cos(2 * math.pi * i / sides), 0.5 * math.sin(2 * math.pi * i / sides))
                    for i in range(sides + 1)]
            if p["scale"][1] > 0.01:
                for (x0, z0), (x1, z1) in zip(ring, ring[1:]):
                    corners = [place(p, q) for q in [(x0, -0.5, z0), (x1, -0.5, z1), (x1, 0.5, z1), (x0, 0.5, z0)]]
                    normals = [turn(p, (x * 2, 0, z * 2)) for x, z in ((x0, z0), (x1, z1), (x1, z1), (x0, z0))]
                    mesh.quad_smooth([at(q) for q in corners], normals)
            else:
                # A flat disc (the penalty spot): its top alone.
                centre = place(p, (0, 0.5, 0))
                for (x0, z0), (x1, z1) in zip(ring, ring[1:]):
                    mesh.tri([at(centre), at(place(p, (x0, 0.5, z0))), at(place(p, (x1, 0.5, z1)))], (0, 1, 0))


# The objects that draw them: (object name, mesh, material, casts shadows, where it stands).
PITCH_PARTS = [("Surround", "pitch_surround", "surround", False, (0, 0, 0)),
               ("Stripes", "pitch_stripes", "grass", False, (0, 0, -20)),
               ("StripesDark", "pitch_stripes_dark", "grass_dark", False, (0, 0, -20)),
               ("Lines", "pitch_lines", "line", False, (0, 0, 0))]
GOAL_PARTS = [("Posts", "goal_posts", "post", True, (0, 1.2, GOAL_Z)),
              ("NetBack", "goal_net_back", "net_back", True, (0, 1.2, GOAL_Z + 2.1)),
              ("NetSides", "goal_net_sides", "net_side", True, (0, 1.2, GOAL_Z + 1.05)),
              ("NetTop", "goal_net_top", "net_top", True, (0, 2.5, GOAL_Z + 1.05))]


def baked(parts, table):
    """(object, mesh, mesh name, origin) of each row of `table`: its parts baked into one mesh."""
    stadium = scripts.load("make-stadium")
    out = []
    for name, mesh_name, material, shadows, origin in table:
        mesh = stadium.Mesh()
        bake(parts, material, mesh)
        o = {"name": name, "position": list(origin), "components": [
            {"type": "MeshRenderer", "shape": "Mesh", "model": mesh_name, "material": material,
             "cast_shadows": shadows}]}
        out.append((o, mesh, mesh_name, origin))
    return out


def pitch_objects():
    return [o for o, *_ in baked(pitch()["parts"], PITCH_PARTS)]


def goal_objects():
    return [o for o, *_ in baked(goal()["parts"], GOAL_PARTS)]


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    for parts, table in ((pitch()["parts"], PITCH_PARTS), (goal()["parts"], GOAL_PARTS)):
        for _, mesh, mesh_name, origin in baked(parts, table):
            mesh.write(out, mesh_name, origin)
    with scene.edit(out, "Match") as match:
        match.put(scene.obj("Markings", [], pitch_objects()), parent="Pitch")
        match.put(scene.obj("Frame", [], goal_objects()), parent="Goal")
    print("pitch and goal written below", out.root)


if __name__ == "__main__":
    main()
