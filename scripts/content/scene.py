"""Scene files as the content scripts write them: JSON indented by two, non-ASCII kept, a newline at the end.

A scene a script writes whole names it in a top-level "generated_by". A scene of which a script writes some
objects (assets/scenes/Match.scene) is read, those objects are replaced, and the rest is kept as it was
written by hand; each replaced object names its script in its own "generated_by", right after its name, and
everything below it is the script's. To generate one more object of such a scene:

    with scene.edit(out, "Match") as match:
        match.put(obj("Countdown", [...], [...]), parent="UI_GAME", before="Pause")
"""
import contextlib
import json

DUMP = {"ensure_ascii": False, "indent": 2}


def rel(name):
    return "assets/scenes/%s.scene" % name


def obj(name, components=(), children=(), active=True):
    """A scene object: its name, "active": false when not active, its components and its children."""
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def write(out, name, comment, objects):
    """Writes the whole scene NAME: its comment (what the scene is) and its root objects."""
    out.json(rel(name), {"comment": comment, "objects": objects}, **DUMP)


class Edit:
    """A partly generated scene being rewritten: `data` is the file's JSON."""

    def __init__(self, out, data):
        self.out, self.data = out, data

    def find(self, path):
        """The object at `path` ("Goal/Frame"); KeyError when there is none."""
        found, objects = None, self.data["objects"]
        for name in path.split("/"):
            found = next((o for o in objects if o["name"] == name), None)
            if found is None:
                raise KeyError("%s: no object %r" % (self.out.generated_by, path))
            objects = found.get("children", [])
        return found

    def put(self, o, parent=None, before=None):
        """Makes `o` the object of its name below `parent` (a path; None for the scene's roots), stamped
        with the script's name: it replaces the object of that name in place, or is added before the
        sibling named `before` (at the end when `before` is None)."""
        siblings = self.data["objects"] if parent is None else self.find(parent).setdefault("children", [])
        stamped = {"name": o["name"], "generated_by": self.out.generated_by}
        stamped.update((k, v) for k, v in o.items() if k not in stamped)
        at = next((i for i, s in enumerate(siblings) if s["name"] == o["name"]), None)
        if at is not None:
            siblings[at] = stamped
        elif before is not None:
            siblings.insert(next(i for i, s in enumerate(siblings) if s["name"] == before), stamped)
        else:
            siblings.append(stamped)


@contextlib.contextmanager
def edit(out, name):
    """The scene NAME as an Edit, read from this run's output (else the repository) and written back when
    the block ends."""
    with open(out.source(rel(name)), encoding="utf-8") as f:
        scene = Edit(out, json.load(f))
    yield scene
    out.text(rel(name), json.dumps(scene.data, **DUMP) + "\n")
