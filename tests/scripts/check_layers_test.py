#!/usr/bin/env python3
"""The layer check finds an include that climbs a layer, and passes a tree whose includes only go down."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="flick-layers-test-")
        self.addCleanup(shutil.rmtree, self.tree, True)

    def write(self, rel, *includes):
        path = os.path.join(self.tree, "src", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("".join(f'#include "{i}"\n' for i in includes))

    def run_check(self):
        return subprocess.run([sys.executable, CHECK, self.tree], stdout=subprocess.PIPE, text=True)

    def test_includes_that_go_down_pass_and_each_climb_is_named(self):
        self.write("platform/core/log.h")
        self.write("platform/runtime/engine.h", "platform/core/log.h")
        self.write("platform/net/http.h", "platform/runtime/engine.h")
        self.write("match/Game.cpp", "platform/net/http.h", "lobby/Robby_Script.h")
        self.write("lobby/Robby_Script.h")
        self.write("app/main.cpp", "backends/sdl/window.h")
        self.assertEqual(self.run_check().returncode, 0)

        self.write("platform/core/math.h", "platform/runtime/engine.h")
        self.write("platform/runtime/frame.cpp", "platform/net/http.h")
        self.write("platform/ui/label.h", "match/Game.h")
        self.write("match/Ball.cpp", "backends/bullet/world.h")
        run = self.run_check()
        self.assertEqual(run.returncode, 1)
        for place in ("src/platform/core/math.h:1", "src/platform/runtime/frame.cpp:1", "src/platform/ui/label.h:1",
                      "src/match/Ball.cpp:1"):
            self.assertIn(place, run.stdout)
        self.assertIn("4 includes across layers", run.stdout)


if __name__ == "__main__":
    unittest.main()
