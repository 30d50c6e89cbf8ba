#!/usr/bin/env python3
"""build-page.py — makes the pages from a WebAssembly build folder (the build runs it; see web/README.md):

  BUILD/www/       the player's page, the folder a publisher hosts: index.html, sw.js (the service worker),
                   manifest.webmanifest, and every other file named by the hash of its content
                   (flickgame.HASH.wasm, page.HASH.js, icon-512.HASH.png, ...), so that a page never loads a
                   file of another version;
  BUILD/www-test/  the same files beside the test page, test.html and test.HASH.js, which give the game the
                   headless player's options from the address (never hosted for players).

Each index.html carries the names and sizes of what it loads (a JSON block the page script reads), each sw.js
the list of files it caches and a version made of their hashes, so a new build is a new cache."""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


class Site:
    def __init__(self, folder):
        self.folder = folder
        self.files = []  # names the service worker caches, pages first
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)

    def hashed(self, stem, suffix, data):
        """Writes data as STEM.HASH.SUFFIX; returns the name."""
        name = "%s.%s.%s" % (stem, digest(data), suffix)
        self.write(name, data)
        return name

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as out:
            out.write(data)
        self.files.append(name)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def template(name):
    return read(os.path.join(HERE, name)).decode("utf-8")


def fill(text, values):
    for key, value in values.items():
        text = text.replace("{{%s}}" % key, value)
    if "{{" in text:
        sys.exit("build-page.py: a placeholder is left unfilled: " + text[text.index("{{"):][:40])
    return text


def steady_package_id(loader, package):
    """Emscripten's file packager writes a fresh random id into the package's loader on every build, so an
    unchanged game would get a new loader name and the players' caches would fetch it again. The id only
    matters to a preload cache the page does not use; it becomes one made from the package's bytes."""
    found = re.search(rb'"package_uuid": *"([0-9a-f-]{36})"', loader)
    if not found:
        return loader
    steady = str(uuid.UUID(bytes=hashlib.sha256(package).digest()[:16], version=4)).encode("ascii")
    return loader.replace(found.group(1), steady)


def make_site(folder, build, icons, version, test):
    site = Site(folder)
    game = {}
    for key, source, stem, suffix in (("js", "flickgame.js", "flickgame", "js"), ("wasm", "flickgame.wasm", "flickgame", "wasm"),
                                      ("data", "flickgame.data", "flickgame", "data"),
                                      ("dataJs", "flickgame.data.js", "flickgame-data", "js")):
        data = read(os.path.join(build, source))
        if key == "dataJs":
            data = steady_package_id(data, read(os.path.join(build, "flickgame.data")))
        game[key] = {"name": site.hashed(stem, suffix, data), "size": len(data)}
    # Emscripten's code asks for the files by their build names.
    game["builtNames"] = {"flickgame.wasm": game["wasm"]["name"], "flickgame.data": game["data"]["name"]}

    icon_names = {}
    for size in (64, 256, 512):
        icon_names[size] = site.hashed("icon-%d" % size, "png", read(os.path.join(icons, "%dx%d" % (size, size), "apps", "flickgame.png")))
    manifest = fill(template("manifest.webmanifest"), {"ICON_256": icon_names[256], "ICON_512": icon_names[512],
                                                      "VERSION": version})
    site.write("manifest.webmanifest", manifest.encode("utf-8"))
    page_script = site.hashed("page", "js", read(os.path.join(HERE, "page.js")))
    values = {"BUILD": json.dumps(game, sort_keys=True), "PAGE_SCRIPT": page_script, "ICON": icon_names[64],
              "APPLE_ICON": icon_names[256], "VERSION": version}
    pages = ["index.html"]
    site.write("index.html", fill(template("index.html"), dict(values, START="FlickPage.start({});")).encode("utf-8"))
    if test:
        test_script = site.hashed("test", "js", read(os.path.join(HERE, "test.js")))
        start = 'FlickTestPage.start();'
        html = fill(template("index.html"), dict(values, START=start))
        html = html.replace('<script src="%s"></script>' % page_script,
                            '<script src="%s"></script>\n<script src="%s"></script>' % (page_script, test_script))
        html = html.replace("<title>TOP BINS</title>", "<title>TOP BINS (test page)</title>")
        site.write("test.html", html.encode("utf-8"))
        pages.append("test.html")
    cached = ["./"] + sorted(set(site.files))
    version_id = digest("".join("%s %s\n" % (n, digest(read(os.path.join(folder, n)))) for n in cached[1:]).encode("utf-8"))
    worker = fill(template("sw.js"), {"CACHE_VERSION": version + "-" + version_id, "FILES": json.dumps(cached, indent=2)})
    with open(os.path.join(folder, "sw.js"), "wb") as out:
        out.write(worker.encode("utf-8"))
    total = sum(game[k]["size"] for k in ("js", "wasm", "data", "dataJs"))
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the WebAssembly build folder")
    parser.add_argument("--icons", required=True, help="the hicolor icon folder (packaging/linux/icons/hicolor)")
    parser.add_argument("--version", required=True, help="the game's version")
    a = parser.parse_args()
    total = make_site(os.path.join(a.build, "www"), a.build, a.icons, a.version, test=False)
    make_site(os.path.join(a.build, "www-test"), a.build, a.icons, a.version, test=True)
    print("build-page.py: %s/www and %s/www-test (the game: %.1f MB before compression)" % (a.build, a.build, total / 1e6))


if __name__ == "__main__":
    main()
