#!/usr/bin/env python3
"""make-web-fonts.py — cuts the font files of the WebAssembly build from Debian's Noto fonts, keeping only
the glyphs the game can show, so that the page stays small and no text of the game draws as boxes.

  scripts/make-web-fonts.py --out DIR [--assets DIR] [--system-fonts DIR]

Writes one file per font file the font assets name ("file_hint" of assets/fonts/*.font), under the same
name and with the same faces at the same indexes (a collection stays a collection, up to the last face an
asset names), so the assets serve both builds unchanged. The characters kept:

  - every character of the game's own texts: the tables, every text of the scenes and templates, the
    shipped promotion sheet and feeds, and printable ASCII (numbers, the version, the players' ids), in
    every face that has a glyph for it, for each file that a scene's FontManager lists (those fonts can
    be given any text of the tables) and for the faces the text renderer falls back on;
  - a file that only labels name (a title font) keeps the texts of those labels and printable ASCII;
  - for text from outside (other players' names): the default face ("Noto Sans", which labels with no
    font of their own use) keeps the whole of Latin, Greek and Cyrillic, and the face the renderer
    draws a character from when a label's font lacks it ("Noto Sans CJK KR") keeps the 2,350 Hangul
    syllables of KS X 1001, the Hangul letters, kana, and the CJK and full-width punctuation. Han
    characters beyond the game's own texts are left out (thousands of them would triple the size).

The faces of a collection share their outlines: each face keeps the same glyph set (the union of what
each needs), so the collection stores it once, as the source does. The output is built into the build
folder at build time (cmake/web-fonts.cmake) and is not committed; it is the same bytes for the same
inputs and the same fontTools.

Needs fontTools (Debian python3-fonttools): when the Python running this lacks it, the script runs
itself again under Debian's /usr/bin/python3."""
import argparse
import glob
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

try:
    from fontTools import subset
    from fontTools.ttLib import TTCollection, TTFont
except ImportError:
    SYSTEM_PYTHON = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.access(SYSTEM_PYTHON, os.X_OK):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    sys.exit("make-web-fonts: fontTools is missing (Debian python3-fonttools; scripts/setup.sh installs it)")

# The faces the text renderer (src/backends/sdl/sdl_text.cpp) asks the font lookup for by family: the
# default font of a label with none, and the face a character its font lacks is drawn from.
DEFAULT_FACE = ("Noto Sans", "Regular")
FALLBACK_FACE = ("Noto Sans CJK KR", "Regular")

PRINTABLE_ASCII = set(range(0x20, 0x7F))


def ranges(*spans):
    return {cp for first, last in spans for cp in range(first, last + 1)}


# Latin (with Vietnamese), Greek, Cyrillic, and the punctuation and currency signs around them.
DEFAULT_EXTRA = ranges((0x20, 0x7E), (0xA0, 0x24F), (0x370, 0x3FF), (0x400, 0x52F), (0x1E00, 0x1EFF),
                       (0x2000, 0x206F), (0x20A0, 0x20CF))


def ks_x_1001_hangul():
    """The 2,350 precomposed syllables of KS X 1001 (rows 16 to 40 of EUC-KR), which cover nearly every
    Korean name."""
    out = set()
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            try:
                out.add(ord(bytes([lead, trail]).decode("euc-kr")))
            except UnicodeDecodeError:
                pass
    return out


FALLBACK_EXTRA = ks_x_1001_hangul() | ranges((0x3000, 0x303F), (0x3041, 0x309F), (0x30A0, 0x30FF),
                                            (0x3131, 0x318E), (0xFF01, 0xFFEF))


def strings(value):
    """Every string inside a JSON value."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def dicts(value):
    if isinstance(value, dict):
        yield value
        for v in value.values():
            yield from dicts(v)
    elif isinstance(value, list):
        for v in value:
            yield from dicts(v)


def code_points(text):
    return {ord(c) for c in text if ord(c) >= 0x20}


class Texts:
    """What the game's shipped files can show."""

    def __init__(self, assets):
        self.all = set(PRINTABLE_ASCII)  # every character of every shipped text
        self.listed_fonts = set()  # fonts a FontManager lists (any table text can be given them)
        self.named_by_labels = {}  # font name -> the characters of the objects that name it
        for path in sorted(glob.glob(os.path.join(assets, "tables", "*.csv"))):
            with open(path, encoding="utf-8") as f:
                self.all |= code_points(f.read())
        scene_files = glob.glob(os.path.join(assets, "scenes", "*.scene")) + glob.glob(
            os.path.join(assets, "templates", "*.template"))
        for path in sorted(scene_files):
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            for s in strings(doc):
                self.all |= code_points(s)
            for d in dicts(doc):
                if d.get("type") == "FontManager":
                    self.listed_fonts |= {name for name in d.get("Font_UI", []) if name}
                font = d.get("font")
                if isinstance(font, str) and font:
                    chars = self.named_by_labels.setdefault(font, set())
                    for s in strings(d):
                        chars |= code_points(s)
        promotion = os.path.join(assets, "promotion")
        for path in sorted(glob.glob(os.path.join(promotion, "**", "*"), recursive=True)):
            if path.endswith((".tsv", ".json", ".txt")):
                with open(path, encoding="utf-8") as f:
                    self.all |= code_points(f.read())


def font_assets(assets):
    out = []
    for path in sorted(glob.glob(os.path.join(assets, "fonts", "*.font"))):
        with open(path, encoding="utf-8") as f:
            a = json.load(f)
        out.append({"name": os.path.basename(path)[:-len(".font")], "family": a["family"],
                    "style": a.get("style", "Regular"), "file": a.get("file_hint", ""), "index": a.get("index", 0)})
    return out


def find_source(system_fonts, name):
    for folder, _, files in sorted(os.walk(system_fonts)):
        if name in files:
            return os.path.join(folder, name)
    return None


def face_name(font):
    names = font["name"]
    family = names.getName(16, 3, 1) or names.getName(1, 3, 1)
    style = names.getName(17, 3, 1) or names.getName(2, 3, 1)
    return (str(family) if family else "", str(style) if style else "")


def options():
    o = subset.Options()
    o.layout_features = ["*"]
    o.name_IDs = ["*"]
    o.notdef_outline = True  # a character no face has stays visible as a box, not as nothing
    o.recalc_timestamp = False
    return o


def face_count(path):
    if path.endswith((".ttc", ".otc")):
        return len(TTCollection(path, lazy=True).fonts)
    return 1


def wanted(font, number, file_chars):
    """The characters face `number` of the source keeps."""
    chars = set(file_chars)
    name = face_name(TTFont(font, fontNumber=number, lazy=True))
    if name == DEFAULT_FACE:
        chars |= DEFAULT_EXTRA
    if name == FALLBACK_FACE:
        chars |= FALLBACK_EXTRA
    return chars


def cut(source, out_path, file_chars, count):
    """Writes the subset of the first `count` faces of `source`; returns their glyph count."""
    per_face = [wanted(source, n, file_chars) for n in range(count)]
    if count == 1:
        font = TTFont(source, recalcTimestamp=False)
        s = subset.Subsetter(options())
        s.populate(unicodes=sorted(per_face[0]))
        s.subset(font)
        save(font, out_path)
        return len(font.getGlyphOrder())
    # A collection: the faces share one set of outlines, so each keeps the union of the glyphs any
    # of them needs. Without the layout closure (which differs from face to face) the sets are equal
    # and the collection writes the shared tables once.
    o = options()
    o.layout_closure = False
    union = set()
    for n in range(count):
        font = TTFont(source, fontNumber=n, recalcTimestamp=False)
        s = subset.Subsetter(o)
        s.populate(unicodes=sorted(per_face[n]))
        s.subset(font)
        union |= set(font.getGlyphOrder())
    faces = []
    for n in range(count):
        font = TTFont(source, fontNumber=n, recalcTimestamp=False)
        s = subset.Subsetter(o)
        s.populate(glyphs=sorted(union), unicodes=sorted(per_face[n]))
        s.subset(font)
        faces.append(font)
    collection = TTCollection()
    collection.fonts = faces
    save(collection, out_path, share=True)
    return len(faces[0].getGlyphOrder())


def save(font, path, share=False):
    partial = path + ".partial"
    if share:
        font.save(partial, shareTables=True)
    else:
        font.save(partial)
    os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="the folder the font files are written to")
    parser.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--system-fonts", default="/usr/share/fonts", help="where Debian's font packages put their files")
    args = parser.parse_args()

    texts = Texts(args.assets)
    by_file = {}
    for a in font_assets(args.assets):
        if a["file"] and "/" not in a["file"]:
            by_file.setdefault(a["file"], []).append(a)
    os.makedirs(args.out, exist_ok=True)
    failed = False
    for name, users in sorted(by_file.items()):
        source = find_source(args.system_fonts, name)
        if not source:
            print(f"make-web-fonts: {name} is not installed (fonts-noto-core, fonts-noto-cjk)", file=sys.stderr)
            failed = True
            continue
        if any(u["name"] in texts.listed_fonts for u in users) or any(
                (u["family"], u["style"]) in (DEFAULT_FACE, FALLBACK_FACE) for u in users):
            chars = texts.all
        else:
            chars = set(PRINTABLE_ASCII)
            for u in users:
                chars |= texts.named_by_labels.get(u["name"], set())
        out_path = os.path.join(args.out, name)
        # A collection keeps its faces up to the last one an asset names, at their indexes.
        faces = min(face_count(source), 1 + max(u["index"] for u in users))
        glyphs = cut(source, out_path, chars, faces)
        print(f"make-web-fonts: {name}: {faces} face(s), {glyphs} glyphs, {os.path.getsize(out_path)} bytes "
              f"(from {os.path.getsize(source)})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
