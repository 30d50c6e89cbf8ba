#!/usr/bin/env python3
"""make-name-table.py — writes server/services/display_name_table.cpp, the code points a display name may not
hold: every Unicode control (Cc), format (Cf), line separator (Zl) and paragraph separator (Zp) character, as
sorted ranges, from Python's own unicodedata (its Unicode version is written into the file). Rerun it when the
Python of the build machines moves to a newer Unicode version; the output is committed.

  scripts/make-name-table.py [--out DIR] [--text-only]

--out DIR writes below DIR, in the repository's layout, and leaves the tree alone; --text-only changes nothing
(the table is text), so the script runs beside the other content scripts."""
import argparse
import os
import sys
import unicodedata

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TABLE = os.path.join("server", "services", "display_name_table.cpp")
REFUSED = ("Cc", "Cf", "Zl", "Zp")


def ranges():
    """(first, last, category) runs of consecutive refused code points of one category."""
    runs = []
    for cp in range(sys.maxunicode + 1):
        category = unicodedata.category(chr(cp))
        if category not in REFUSED:
            continue
        if runs and runs[-1][1] == cp - 1 and runs[-1][2] == category:
            runs[-1][1] = cp
        else:
            runs.append([cp, cp, category])
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=ROOT)
    parser.add_argument("--text-only", action="store_true")
    out = os.path.join(parser.parse_args().out, TABLE)
    lines = [
        "// display_name_table.cpp — written by scripts/make-name-table.py from Python's unicodedata",
        "// (Unicode " + unicodedata.unidata_version + "); do not edit, rerun the script.",
        "// The code points a display name may not hold: Unicode's Cc, Cf, Zl and Zp characters, as sorted ranges.",
        '#include "services/display_name.h"',
        "",
        "namespace flick::services {",
        "",
        "// clang-format off",
        "const CodePointRange kRefusedInDisplayNames[] = {",
    ]
    runs = ranges()
    for first, last, category in runs:
        lines.append(f"    {{0x{first:04X}, 0x{last:04X}}},  // {category}")
    lines += [
        "};",
        "// clang-format on",
        f"const std::size_t kRefusedInDisplayNamesCount = {len(runs)};",
        "",
        "}  // namespace flick::services",
        "",
    ]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"{TABLE}: {len(runs)} ranges")


if __name__ == "__main__":
    main()
