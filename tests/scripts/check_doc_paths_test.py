#!/usr/bin/env python3
"""The documents' path check names each path that names nothing, with its file and line, and leaves written
patterns, links to anchors and addresses, and the absent web/ folders alone."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_doc_paths.py")


class CheckDocPaths(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="flick-doc-paths-test-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        for rel in ("src/app/player.h", "src/platform/net/http.h", "docs/scene-files.md", "scripts/make-content.sh"):
            self.write(rel, "")

    def write(self, rel, text):
        path = os.path.join(self.tree, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_check(self):
        return subprocess.run([sys.executable, CHECK, self.tree], stdout=subprocess.PIPE, text=True)

    def test_missing_paths_are_named_and_patterns_pass(self):
        self.write("README.md", "\n".join([
            "`src/app/player.h`, platform/net/http.h and `scripts/make-content.sh`.",
            "New ones: `src/<folder>/NAME.h`, assets/scenes/NAME.scene, scripts/make-*.py, src/backends/LIB/,",
            "tests/platform/{core,net}/ and src/... as written; [the scenes](docs/scene-files.md#fields),",
            "[mail](mailto:x@example.org), [here](#tests), [web](https://example.org/src/gone.h).",
            "web/index.html and tests/web/page_test.py are written elsewhere.",
        ]) + "\n")
        self.write("docs/architecture.md", "See src/app/game_run.h.\n\nAnd [the API](services-api.md).\n")
        run = self.run_check()
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertEqual(run.stdout.splitlines()[:-1],
                         ["docs/architecture.md:1: src/app/game_run.h", "docs/architecture.md:3: link services-api.md"])

        self.write("docs/architecture.md", "See src/app/player.h.\n")
        self.assertEqual(self.run_check().returncode, 0)
        # Once web/ is there, its paths count.
        os.makedirs(os.path.join(self.tree, "web"))
        run = self.run_check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("README.md:5: web/index.html", run.stdout)
        self.assertNotIn("tests/web", run.stdout)


if __name__ == "__main__":
    unittest.main()
