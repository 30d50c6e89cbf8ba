"""Where a content script writes, and how: every generated file names its script.

A script writes below an output root that has the repository's layout (assets/..., packaging/...): the
repository itself by default, or the folder given with --out, which the drift test (scripts/check-content.py)
uses so that it never writes into the tree. With --text-only a script writes only its text files (scenes,
meshes, materials, slices, sheets, feeds) and makes no pictures or sounds."""
import argparse
import json
import os

from content import png

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def arguments(doc):
    """The command line every content script takes; a script adds its own arguments to it."""
    parser = argparse.ArgumentParser(description=(doc or "").split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", metavar="DIR", default=REPO,
                        help="the root to write below, in the repository's layout (default: the repository)")
    parser.add_argument("--text-only", action="store_true", help="write the text files only: no pictures")
    return parser


class Output:
    """One script's writes. `script` is the script's file (__file__); `generated_by` its path as the
    generated files name it ("scripts/make-ads.py")."""

    def __init__(self, script, args=None, root=REPO, text_only=False):
        self.generated_by = "scripts/" + os.path.basename(script)
        self.root = os.path.abspath(args.out if args else root)
        self.pictures = not (args.text_only if args else text_only)

    def path(self, rel):
        """The file `rel` (a path below the repository's root) below the output root, its folder made."""
        p = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def source(self, rel):
        """The file a script reads `rel` from: what an earlier script of this run wrote below the output
        root, else the repository's own file (a partly generated scene, a picture to shrink)."""
        p = os.path.join(self.root, rel)
        return p if os.path.exists(p) else os.path.join(REPO, rel)

    def text(self, rel, text):
        with open(self.path(rel), "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def json(self, rel, data, **dump):
        """`data` (a JSON object) with "generated_by" first, as json.dumps(**dump) writes it, and a newline."""
        self.text(rel, json.dumps(self.stamp(data), **dump) + "\n")

    def stamp(self, data):
        return {"generated_by": self.generated_by, **{k: v for k, v in data.items() if k != "generated_by"}}

    def png(self, rel, width, height, pixels, channels=4):
        """A picture (see content.png.encode); nothing is written with --text-only."""
        if not self.pictures:
            return
        with open(self.path(rel), "wb") as f:
            f.write(png.encode(width, height, pixels, channels, software=self.generated_by))
