#!/usr/bin/env python3
"""The drift test itself is tested here: on a copy of scripts/, assets/, server/services/ and packaging/ with hand
edits, it must name each edited generated file, the place in it and the script to edit, leave hand-written parts
alone, and write nothing into the tree it checks."""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def digest(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return files


class CheckContent(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="flick-content-test-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        for folder in ("scripts", "assets", "server/services", "packaging"):
            shutil.copytree(os.path.join(REPO, folder), os.path.join(self.tree, folder))

    def edit(self, rel, change):
        path = os.path.join(self.tree, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(change(text))

    def test_hand_edits_of_generated_files_are_named_with_their_script(self):
        def match(text):
            scene = json.loads(text)
            objects = {o["name"]: o for o in scene["objects"]}
            boards = next(o for o in objects["Stadium"]["children"] if o["name"] == "Boards")
            boards["components"][0]["material"] = "hand_painted"  # a generated part: drift
            objects["ScripBox"]["components"][0]["remain_ball_int"] = 9  # a hand-written part: kept
            return json.dumps(scene, ensure_ascii=False, indent=2) + "\n"

        self.edit("assets/scenes/Match.scene", match)
        self.edit("assets/models/goal_posts.mesh", lambda t: t.replace(",", ", ", 1))
        self.edit("assets/promotion/sheets/1qvt-house-ad_sample.tsv", lambda t: t.replace("Orbit Orchard", "Orbit"))
        with open(os.path.join(self.tree, "assets/materials/old_board.material"), "w") as f:
            f.write('{"generated_by": "scripts/make-stadium.py", "specular": 0}\n')
        os.remove(os.path.join(self.tree, "assets/textures/panel.slice"))
        before = digest(self.tree)

        run = subprocess.run([sys.executable, os.path.join(self.tree, "scripts", "check-content.py")],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        self.assertEqual(run.returncode, 1, run.stdout)
        faults = [line for line in run.stdout.splitlines() if line.startswith("content drift: ")]
        expected = [
            ("assets/materials/old_board.material names scripts/make-stadium.py, which no longer writes it",),
            ("assets/models/goal_posts.mesh differs from what scripts/make-models.py writes",
             "laid out differently"),
            ("assets/promotion/sheets/1qvt-house-ad_sample.tsv differs from what "
             "scripts/make-promotion-content.py writes", "line 3 differs"),
            ("assets/scenes/Match.scene differs from what scripts/make-stadium.py writes",
             'Stadium/Boards: components[0].material is "hand_painted" in the file, "ad_boards" as the script'),
            ("assets/textures/panel.slice: made by the scripts but not in the tree",),
        ]
        self.assertEqual(len(faults), len(expected), run.stdout)
        for parts in expected:
            self.assertTrue(any(all(p in f for p in parts) for f in faults), "%s\n%s" % (parts, run.stdout))
        self.assertEqual(digest(self.tree), before, "the drift test writes nothing into the tree it checks")


if __name__ == "__main__":
    unittest.main()
