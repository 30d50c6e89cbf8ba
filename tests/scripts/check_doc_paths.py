#!/usr/bin/env python3
"""check_doc_paths.py — every repository path the documents name exists. Reads README.md, packaging/README.md
and docs/*.md and prints FILE:LINE: PATH for each path that names nothing in the tree; exit 1 if any.

A path is a word that starts with a top folder of the repository (src/, tests/, scripts/, server/, cmake/,
packaging/, docs/, assets/, bench/, fuzz/, web/), or with platform/, backends/ or app/, which name folders
of src/ (the code's own comments write them so), and the target of a relative Markdown link. Written
patterns are skipped: a part in capitals (NAME, LIB, NN), <folder>, *, {a,b}, `...`. Paths under web/ and
tests/web/ are skipped while those folders are absent.

Run from anywhere: tests/scripts/check_doc_paths.py [REPO]."""
import glob
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
TOP = ("src", "tests", "scripts", "server", "cmake", "packaging", "docs", "assets", "bench", "fuzz", "web")
IN_SRC = ("platform", "backends", "app")
# A path: a top folder, a slash, then path characters; a {a,b} group is one piece of it.
PATH = re.compile(r"(?<![\w./~$-])((?:%s)/(?:[\w.+*<>-]|/|\{[^}\s]*\})*)" % "|".join(TOP + IN_SRC))
LINK = re.compile(r"\]\(([^)\s]+)\)")
PLACEHOLDER = re.compile(r"(?:^|[/._-])[A-Z][A-Z0-9]*(?=$|[/._-])")


def is_pattern(path):
    return any(c in path for c in "<>*{}") or "..." in path or PLACEHOLDER.search(path) is not None


def absent_optional(path):
    """web/ and tests/web/ are being written elsewhere: their paths count only once the folder is there."""
    for folder in ("web", "tests/web"):
        if (path == folder or path.startswith(folder + "/")) and not os.path.isdir(os.path.join(ROOT, folder)):
            return True
    return False


def exists(path):
    return os.path.exists(os.path.join(ROOT, path))


def faults_of(doc):
    rel_doc = os.path.relpath(doc, ROOT)
    faults = []
    with open(doc, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            for match in PATH.finditer(line):
                path = match.group(1).rstrip(".,:;")
                # platform/..., backends/..., app/...: a folder of src/.
                in_src = path.split("/")[0] in IN_SRC and exists("src/" + path)
                if exists(path) or in_src or is_pattern(path) or absent_optional(path):
                    continue
                faults.append(f"{rel_doc}:{number}: {path}")
            for match in LINK.finditer(line):
                target = match.group(1).split("#")[0]
                if not target or re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("/"):
                    continue  # an anchor in the page, an address, or a path on the installed system
                path = os.path.normpath(os.path.join(os.path.dirname(rel_doc), target))
                if not (exists(path) or is_pattern(path) or absent_optional(path)):
                    faults.append(f"{rel_doc}:{number}: link {target}")
    return faults


def main():
    docs = [os.path.join(ROOT, "README.md"), os.path.join(ROOT, "packaging", "README.md")]
    docs += sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
    faults = [fault for doc in docs if os.path.exists(doc) for fault in faults_of(doc)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} paths in the documents name nothing in the tree")
        return 1
    print(f"every path named in {len(docs)} documents exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
