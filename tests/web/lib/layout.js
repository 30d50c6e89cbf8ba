'use strict';
// layout.js — where a widget of a scene or template file sits on the game's logical screen, laid out
// from the file the way the UI toolkit lays it out (anchors in the parent widget's rectangle, size,
// offset, pivot; the same rules as tests/support/scene_layout.h), so that a test touches and looks at
// what the game draws without copying its numbers; and the way from the logical screen to the page's
// CSS pixels and a screenshot's pixels, through the letterbox that fits the logical screen into the
// canvas.
const fs = require('fs');
const path = require('path');

const ASSETS = path.resolve(__dirname, '../../../assets');
const LOGICAL = { width: 720, height: 1280 };

const WIDGETS = new Set(['UIWidget', 'UISprite', 'UILabel', 'UITexture']);

function widgetOf(object) {
  return (object.components || []).find((c) => WIDGETS.has(c.type)) || null;
}

function at(w, name, i, fallback) {
  return Array.isArray(w[name]) ? w[name][i] : fallback;
}

function place(w, parent) {
  const minX = parent.x + parent.width * at(w, 'anchor_min', 0, 0.5);
  const minY = parent.y + parent.height * at(w, 'anchor_min', 1, 0.5);
  const maxX = parent.x + parent.width * at(w, 'anchor_max', 0, 0.5);
  const maxY = parent.y + parent.height * at(w, 'anchor_max', 1, 0.5);
  const width = maxX - minX + at(w, 'size', 0, 100), height = maxY - minY + at(w, 'size', 1, 100);
  const pivotX = at(w, 'pivot', 0, 0.5), pivotY = at(w, 'pivot', 1, 0.5);
  const px = minX + (maxX - minX) * pivotX + at(w, 'offset', 0, 0);
  const py = minY + (maxY - minY) * pivotY + at(w, 'offset', 1, 0);
  return { x: px - width * pivotX, y: py - height * pivotY, width, height };
}

// A scene ("scenes/NAME.scene") or template ("templates/NAME.template") of the shipped assets.
class SceneLayout {
  constructor(file) {
    const full = path.isAbsolute(file) ? file : path.join(ASSETS, file);
    const doc = JSON.parse(fs.readFileSync(full, 'utf8'));
    this.roots = doc.objects || (doc.object ? [doc.object] : []);
    this.file = file;
  }

  // The rectangle of the first widget of the object at PATH ("A/B/C"), in logical pixels from the
  // bottom-left corner: {x, y, width, height}.
  rect(objectPath) {
    let level = this.roots;
    let r = { x: 0, y: 0, ...LOGICAL };
    let last = null;
    for (const name of objectPath.split('/')) {
      last = level.find((o) => o.name === name);
      if (!last) throw new Error(`${objectPath}: no object "${name}" in ${this.file}`);
      const w = widgetOf(last);
      if (w) r = place(w, r);
      level = last.children || [];
    }
    if (!widgetOf(last)) throw new Error(`${objectPath} in ${this.file} has no widget`);
    return r;
  }
}

function centre(r) {
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
}

// The letterbox of the logical screen in a canvas of `canvas` {left, top, width, height} (CSS px):
// the largest rectangle of the logical aspect that fits, centred.
class Screen {
  constructor(canvas, logical = LOGICAL) {
    this.logical = logical;
    const scale = Math.min(canvas.width / logical.width, canvas.height / logical.height);
    this.scale = scale;  // CSS px per logical px
    this.left = canvas.left + (canvas.width - logical.width * scale) / 2;
    this.top = canvas.top + (canvas.height - logical.height * scale) / 2;
  }

  // A logical point (origin bottom-left) in CSS px of the page (origin top-left).
  css(p) {
    return { x: this.left + p.x * this.scale, y: this.top + (this.logical.height - p.y) * this.scale };
  }

  // A logical rectangle in pixels of a screenshot taken at `ratio` device pixels per CSS px:
  // {left, top, right, bottom}, shrunk by `inset` logical px on each side.
  pixels(r, ratio, inset = 0) {
    const a = this.css({ x: r.x + inset, y: r.y + r.height - inset });
    const b = this.css({ x: r.x + r.width - inset, y: r.y + inset });
    return { left: a.x * ratio, top: a.y * ratio, right: b.x * ratio, bottom: b.y * ratio };
  }
}

module.exports = { SceneLayout, Screen, LOGICAL, centre, ASSETS };
