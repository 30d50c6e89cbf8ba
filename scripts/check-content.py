#!/usr/bin/env python3
"""check-content.py — the drift test of the generated content (ctest's content_drift): remakes every
generated text file (scenes, meshes, materials, slices, the promotion sheet and feeds, the scalable icon) with
scripts/make-content.sh --text-only into a temporary folder and fails on any difference from the committed
file, naming the file, the place in it and the script to edit. A hand edit of a generated file would be
thrown away by the next run of the scripts, so it fails here first. It also fails on a committed file that
names a script which no longer writes it.

Pictures and sounds are left out: the scripts make them the same way each time (the PNG writer is fixed and
sox draws its noise from a fixed seed), but their bytes depend on the zlib and Vorbis libraries of the
machine, and drawing them takes about 20 s. --all makes and compares them too.

  scripts/check-content.py [--all] [--keep]     (exit 0: no drift, 1: drift, 2: a script failed)"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TEXT = (".scene", ".template", ".mesh", ".material", ".slice", ".json", ".tsv", ".csv")
SCRIPT = re.compile(r"scripts/make-[\w-]+\.(?:py|sh)")


def first_difference(a, b, path=()):
    """The path (keys and indices) to the first place where the JSON values a and b differ, or None."""
    if type(a) is not type(b):
        return path
    if isinstance(a, dict):
        for k in list(a) + [k for k in b if k not in a]:
            if k not in a or k not in b:
                return path + (k,)
            d = first_difference(a[k], b[k], path + (k,))
            if d is not None:
                return d
        return None
    if isinstance(a, list):
        for i in range(max(len(a), len(b))):
            if i >= len(a) or i >= len(b):
                return path + (i,)
            d = first_difference(a[i], b[i], path + (i,))
            if d is not None:
                return d
        return None
    return None if a == b else path


def place(data, path):
    """(object path, field path, the nearest "generated_by" over the place) of a JSON path into a scene-like
    file: objects by their names ("Goal/Frame"), then the rest as keys and [indices] ("components[0].model")."""
    objects, fields, pending = [], [], None
    owner = data.get("generated_by") if isinstance(data, dict) else None
    node = data
    for step in path:
        try:
            node = node[step]
        except (KeyError, IndexError, TypeError):
            node = None
        if fields:
            fields.append(step)
        elif pending is not None:
            if isinstance(node, dict) and isinstance(node.get("name"), str):
                objects.append(node["name"])
                owner = node.get("generated_by", owner)
            else:
                fields += [pending, step]  # an object added or taken away
            pending = None
        elif step in ("objects", "children"):
            pending = step
        else:
            fields.append(step)
    if pending is not None:
        fields.append(pending)
    text = ""
    for step in fields:
        text += "[%d]" % step if isinstance(step, int) else ("." if text else "") + step
    return "/".join(objects), text, owner


def short(value):
    text = json.dumps(value, ensure_ascii=False)
    return text if len(text) <= 60 else text[:57] + "..."


def describe(rel, made, committed):
    """What differs in the committed file `rel` from what its script made, and the script to edit."""
    try:
        new, old = json.loads(made), json.loads(committed)
    except ValueError:
        new = old = None
    if new is not None:
        path = first_difference(new, old)
        if path is None:
            line = next(i for i, (x, y) in enumerate(zip(made.splitlines() + [""], committed.splitlines() + [""]))
                        if x != y) + 1
            obj, _, owner = place(new, ())
            return owner, "the same data laid out differently from how the script writes it (line %d)" % line
        obj, fields, owner = place(new, path)
        here = (obj + (": " if obj and fields else "") + fields) or "(top level)"

        def at(data):
            try:
                for step in path:
                    data = data[step]
                return short(data)
            except (KeyError, IndexError, TypeError):
                return "nothing"

        return owner, "%s is %s in the file, %s as the script writes it" % (here, at(old), at(new))
    found = SCRIPT.search(made)
    new_lines, old_lines = made.splitlines(), committed.splitlines()
    line = next((i for i, (x, y) in enumerate(zip(new_lines, old_lines)) if x != y), min(len(new_lines),
                                                                                           len(old_lines)))
    return found.group(0) if found else None, "line %d differs" % (line + 1)


def named_script(path):
    """The script a committed text file says writes it, or None."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError):
        return None
    try:
        data = json.loads(text)
        return data.get("generated_by") if isinstance(data, dict) else None
    except ValueError:
        found = SCRIPT.search(text.split("\n", 1)[0])
        return found.group(0) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--all", action="store_true", help="make and compare the pictures and sounds too")
    parser.add_argument("--keep", action="store_true", help="keep the folder the scripts wrote into")
    args = parser.parse_args()

    out = tempfile.mkdtemp(prefix="flick-content-")
    try:
        command = ["bash", os.path.join(REPO, "scripts", "make-content.sh"), "--out", out]
        run = subprocess.run(command + ([] if args.all else ["--text-only"]), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout, end="")
            print("check-content: %s failed (exit %d)" % (" ".join(command), run.returncode))
            return 2
        made = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, files in os.walk(out) for f in files)
        faults = []
        for rel in made:
            with open(os.path.join(out, rel), "rb") as f:
                new = f.read()
            try:
                with open(os.path.join(REPO, rel), "rb") as f:
                    old = f.read()
            except FileNotFoundError:
                faults.append("%s: made by the scripts but not in the tree: add it (scripts/make-content.sh)" % rel)
                continue
            if new == old:
                continue
            if rel.endswith(TEXT):
                script, what = describe(rel, new.decode("utf-8"), old.decode("utf-8", "replace"))
            else:
                script, what = None, "its bytes differ"
            script = script or "one of the scripts scripts/make-content.sh runs"
            faults.append("%s differs from what %s writes: %s.\n  Edit %s and run scripts/make-content.sh: "
                          "the next run would throw a hand edit away." % (rel, script, what, script))
        written = set(made)
        for folder, _, files in os.walk(os.path.join(REPO, "assets")):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(folder, f), REPO)
                script = named_script(os.path.join(folder, f)) if f.endswith(TEXT) else None
                if script and rel not in written:
                    faults.append("%s names %s, which no longer writes it: delete the file or make the script "
                                  "write it again." % (rel, script))
        for fault in faults:
            print("content drift: " + fault)
        kinds = "generated files" if args.all else "generated text files (pictures and sounds not compared: --all)"
        print("check-content: %d %s, %d differ%s" % (len(made), kinds, len(faults),
                                                      ("; kept in " + out) if args.keep else ""))
        return 1 if faults else 0
    finally:
        if not args.keep:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
