#!/usr/bin/env python3
"""check-layers.py — the include graph of src/ keeps its layers: every quoted #include of a file may name only
the folders its layer stands on. Prints each include that breaks the rule with its file and line; exit 1 if any.

  platform/core/     the foundation (maths, references, logging, numbers, text, JSON, settings): core only
  platform/system/   the host's folders and loadable modules: core, system
  platform/runtime/  the engine and the seams it drives: core, system, runtime
  platform/...       every other platform folder (net, media, store, physics, render, scene, ui): platform/ only
  game folders       (match/, lobby/, ...): platform/ and the game folders
  backends/          platform/, backends/ (a backend may build on another) and the service's library (services/)
                     for the in-process board
  app/               anything

A file of tests/ may include anything. Run from anywhere: scripts/check-layers.py [REPO]."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
GAME = sorted(d for d in os.listdir(SRC) if d not in ("app", "platform", "backends") and
              os.path.isdir(os.path.join(SRC, d)))


def allowed(source, target):
    """Whether `source` (a path under src/) may include `target` (as written)."""
    parts = source.split("/")
    top = parts[0]
    if top == "app":
        return True
    if top == "platform":
        layer = parts[1] if len(parts) > 2 else ""
        if layer == "core":
            return target.startswith("platform/core/")
        if layer == "system":
            return target.startswith(("platform/core/", "platform/system/"))
        if layer == "runtime":
            return target.startswith(("platform/core/", "platform/system/", "platform/runtime/"))
        return target.startswith("platform/")
    if top == "backends":
        return target.startswith(("platform/", "backends/", "services/"))
    # A game folder.
    return target.startswith("platform/") or target.split("/")[0] in GAME


def main():
    faults = []
    for folder, _, names in os.walk(SRC):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.join(folder, name)
            source = os.path.relpath(path, SRC).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # A file's own folder-relative includes are not used; a bare name is its own pair.
                    if "/" not in target:
                        continue
                    if not allowed(source, target):
                        faults.append(f"src/{source}:{number}: includes \"{target}\", above its layer")
    for f in faults:
        print(f)
    print(f"check-layers: {len(faults)} includes across layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
