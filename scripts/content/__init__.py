"""What the content scripts (scripts/make-*.py) share: where they write and how (output.py), the PNG
writer and reader (png.py), loading a sibling script (scripts.py), scene files and the parts of them a
script owns (scene.py), and the widgets the screens are built from (ui.py).

scripts/make-content.sh runs every script in order; scripts/check-content.py is the drift test."""
