#!/usr/bin/env python3
"""bench-aim.py — how much aim matters: plays human-like swipes through the headless player and
prints the share that score, per band of swipes.

Each swipe is one run of the match scene with a fresh store: one swipe on the first ball (it
takes flicks from 3.5 s; the swipe starts at 4 s) and the run ends at 8 s, well after the ball
scored ("Goal") or landed ("drawball"). A swipe is sampled every frame along a slightly curved
path with an ease-in-out speed, from a start near the bottom middle of the 720x1280 screen.

  scripts/bench-aim.py [--binary build/flickgame] [--count 200] [--seed 1] [--jobs 3]
                       [--against build-web/flickgame-node.js]

A binary whose name ends in .js is the WebAssembly build, run with node. --against plays every
swipe on a second binary too and prints, per band, on how many swipes the two agree (goal, miss,
in play or no shot).
"""
import argparse
import concurrent.futures
import math
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
W, H = 720, 1280

# name, angle off vertical (degrees, either side), length (pixels), duration (seconds)
BANDS = [
    ("within 5 deg", (0, 5), (H / 3, 0.48 * H), (0.12, 0.35)),
    ("10-15 deg off", (10, 15), (H / 3, 0.48 * H), (0.12, 0.35)),
    ("20-25 deg off", (20, 25), (H / 3, 0.48 * H), (0.12, 0.35)),
    ("30-40 deg off", (30, 40), (H / 3, 0.48 * H), (0.12, 0.35)),
    ("short slow", (0, 10), (60, 180), (0.4, 0.8)),
    ("quick flick, within 5 deg", (0, 5), (H / 3, 0.48 * H), (0.06, 0.12)),
]


def swipe_script(rng, angles, lengths, durations):
    angle = math.radians(rng.uniform(*angles)) * rng.choice((-1, 1))
    length = rng.uniform(*lengths)
    duration = rng.uniform(*durations)
    x0, y0 = rng.gauss(W / 2, 40), rng.gauss(260, 40)
    dx, dy = length * math.sin(angle), length * math.cos(angle)
    bend = rng.gauss(0, 0.04) * length  # a thumb's arc, sideways at the middle of the swipe
    t0 = 4.0
    lines = ["%.4f down %.0f %.0f" % (t0, x0, y0)]
    steps = max(1, int(duration * 60))
    for i in range(1, steps + 1):
        u = i / steps
        s = u * u * (3 - 2 * u)  # ease in and out
        side = bend * math.sin(math.pi * u)
        x = x0 + dx * s + side * math.cos(angle)
        y = y0 + dy * s - side * math.sin(angle)
        verb = "up" if i == steps else "move"
        lines.append("%.4f %s %.0f %.0f" % (t0 + duration * u, verb, x, y))
    return "\n".join(lines) + "\n"


def play(binary, script, seed):
    with tempfile.NamedTemporaryFile("w", suffix=".input", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        command = ["node", binary] if binary.endswith(".js") else [binary]
        out = subprocess.run(command + ["--headless", "--scene", "Match", "--prefs", ":memory:", "--seed", str(seed),
                              "--assets", os.path.join(ROOT, "assets"),
                              "--input", path, "--seconds", "8"],
                             capture_output=True, text=True, check=False).stdout.splitlines()
    finally:
        os.unlink(path)
    if "Goal" in out:
        return "goal"
    if "drawball" in out:
        return "miss"
    shot = any(l.startswith("(") for l in out)
    return "rest" if shot else "none"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "flickgame"))
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--against", help="a second binary: print how many swipes each band's two outcomes agree on")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    work = []
    for band in BANDS:
        for i in range(args.count):
            work.append((band[0], swipe_script(rng, *band[1:]), i))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda w: (w[0], play(args.binary, w[1], args.seed + w[2])), work))
    print("| band | swipes | goal | miss | stays in play | no shot (dead zone) |")
    print("|---|---|---|---|---|---|")
    for band in BANDS:
        got = [r for name, r in results if name == band[0]]
        n = len(got)
        share = lambda k: "%d%%" % round(100.0 * got.count(k) / n)
        print("| %s | %d | %s | %s | %s | %s |" % (band[0], n, share("goal"), share("miss"), share("rest"), share("none")))
    if args.against:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            other = list(pool.map(lambda w: play(args.against, w[1], args.seed + w[2]), work))
        print()
        print("| band | swipes | same outcome on %s |" % os.path.basename(args.against))
        print("|---|---|---|")
        for band in BANDS:
            pairs = [(r, o) for (name, r), o in zip(results, other) if name == band[0]]
            print("| %s | %d | %d |" % (band[0], len(pairs), sum(1 for r, o in pairs if r == o)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
