'use strict';
// game.js — the game's test page (build-web/www-test/test.html) in a phone, as the browser tests and
// the benchmark drive it: the trace it writes to the console, read back as the headless player's
// trace lines; touches on the widgets the scene files lay out; pictures of the screen; the data
// folder the page keeps in IndexedDB, read back with the native inspector.
//
// Nothing here calls into the game: input is touch (through lib/browser.js), and what the test learns
// comes from the console, the screen, the page's own note of pending syncs (Module.flickStore.pending)
// and IndexedDB.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Picture } = require('./picture');
const { SceneLayout, Screen, LOGICAL, centre } = require('./layout');
const { ROOT } = require('./server');

// Frames of the virtual clock: an event at T seconds applies in the first frame that starts at or
// after T, frames lasting round(10^6 / 60) µs (the headless player's rule).
const FRAME_US = 16667;
function frameOf(seconds) {
  return Math.ceil(Math.round(seconds * 1e6) / FRAME_US);
}

// Where a test keeps its pictures.
function artefactDir() {
  const dir = process.env.FLICK_BROWSER_ARTEFACTS || path.join(ROOT, 'build-web', 'artefacts', 'browser');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// One trace line: "FRAME TIME EVENT ARGS".
function parseTrace(line) {
  const m = /^(\d+) (\S+) (.*)$/.exec(line);
  return m ? { frame: Number(m[1]), time: Number(m[2]), event: m[3] } : null;
}

// The reference swipes (tests/data/match/reference_swipes.input) as drags: each a list of
// {verb, frame, x, y} with frames counted from the match scene's first frame, positions in logical
// pixels from the bottom-left.
function referenceSwipes(file = path.join(ROOT, 'tests', 'data', 'match', 'reference_swipes.input')) {
  const drags = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^\s*([\d.]+)\s+(down|move|up)\s+([\d.]+)\s+([\d.]+)/.exec(line);
    if (!m) continue;
    const event = { verb: m[2], frame: frameOf(Number(m[1])), x: Number(m[3]), y: Number(m[4]) };
    if (event.verb === 'down') drags.push([]);
    drags[drags.length - 1].push(event);
  }
  return drags;
}

// The test page in a phone whose frames are held from the start (Browser.phonePage({held: true})):
// the test runs them as it goes (run(), advance()), so that every tap and picture falls in the game
// frame it is meant for however fast or slow the machine draws.
class Game {
  constructor(phone, origin) {
    this.phone = phone;
    this.page = phone.page;
    this.origin = origin;
    this.loads = [];
    this.console = [];
    this.errors = [];
    this.page.on('console', (message) => this.heard(message.text(), message.type()));
    this.page.on('pageerror', (error) => this.errors.push(String(error)));
  }

  heard(text, type) {
    if (text.startsWith('[trace] ')) {
      const entry = parseTrace(text.slice(8));
      if (entry && this.loads.length) this.loads[this.loads.length - 1].trace.push(entry);
      return;
    }
    if (text.startsWith('[sync] ')) {
      this.synced = Number(text.slice(7));
      return;
    }
    this.console.push({ type, text });
    if (this.loads.length) this.loads[this.loads.length - 1].log.push(text);
  }

  // The trace and log of the page's latest load.
  get trace() {
    return this.loads.length ? this.loads[this.loads.length - 1].trace : [];
  }

  get log() {
    return this.loads.length ? this.loads[this.loads.length - 1].log : [];
  }

  // The events of the latest load that begin with `prefix`, without frame and time.
  events(prefix) {
    return this.trace.filter((e) => e.event.startsWith(prefix)).map((e) => e.event);
  }

  newLoad() {
    this.loads.push({ trace: [], log: [], started: Date.now() });
  }

  // Opens the test page with these options (e.g. "trace&autoplay&scene=Match").
  async open(query = 'trace') {
    this.newLoad();
    await this.page.goto(`${this.origin}/test.html?${query}`, { waitUntil: 'load', timeout: 120000 });
  }

  async reload() {
    this.newLoad();
    await this.page.reload({ waitUntil: 'load', timeout: 120000 });
  }

  // Runs the page's frames, `chunk` at a time, until the trace of its latest load has an entry, from
  // `from` on, whose event matches `pattern` (a string prefix or a RegExp); the page is held at the
  // end of the chunk the entry was written in. Returns the entry, with its index in the trace (`at`).
  async run(pattern, { from = 0, chunk = 10, seconds = 240 } = {}) {
    const test = typeof pattern === 'string' ? (e) => e.startsWith(pattern) : (e) => pattern.test(e);
    const until = Date.now() + seconds * 1000;
    const load = this.loads[this.loads.length - 1];
    for (;;) {
      await this.drain();
      const i = load.trace.findIndex((e, k) => k >= from && test(e.event));
      if (i >= 0) return { ...load.trace[i], at: i };
      if (this.errors.length) throw new Error(`the page failed: ${this.errors.join('; ')}`);
      if (Date.now() > until) {
        const tail = load.trace.slice(-15).map((e) => `${e.frame} ${e.event}`).join('\n  ');
        throw new Error(`no trace event ${pattern} within ${seconds} s; the trace ends:\n  ${tail}`);
      }
      await this.phone.frames(chunk);
    }
  }

  // Runs `n` more frames of the page.
  advance(n) {
    return this.phone.frames(n);
  }

  // Every console message the page has written so far has reached the test (messages keep their
  // order: a marker written now comes after them).
  async drain() {
    const mark = Date.now() + Math.random();
    await this.page.evaluate((m) => console.log(`[sync] ${m}`), mark);
    while (this.synced !== mark) await new Promise((resolve) => setTimeout(resolve, 5));
  }

  // The logical screen in the page: the letterbox of 720 x 1280 in the canvas.
  async screen() {
    if (!this.screen_) {
      const rect = await this.page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      this.screen_ = new Screen(rect, LOGICAL);
    }
    return this.screen_;
  }

  // The CSS point of a logical point.
  async css(point) {
    return (await this.screen()).css(point);
  }

  // A widget's rectangle in logical pixels: `file` "scenes/Robby.scene", `objectPath` "UI_NORMAL/Bottom/Play".
  static widget(file, objectPath) {
    return new SceneLayout(file).rect(objectPath);
  }

  // A tap at the centre of a logical rectangle (or at a logical point): down, and up 3 frames later.
  async tap(target, frames = 3) {
    const p = await this.css(target.width !== undefined ? centre(target) : target);
    return this.phone.drag([{ x: p.x, y: p.y, frame: 0 }, { x: p.x, y: p.y, frame: frames }]);
  }

  async tapWidget(file, objectPath) {
    return this.tap(Game.widget(file, objectPath));
  }

  // A drag of logical points {x, y, frame} (frames from the first), its down in page frame `at`
  // when given (the page's frames are held: it runs up to the frame before).
  async drag(points, at) {
    const css = [];
    for (const p of points) css.push({ ...(await this.css(p)), frame: p.frame - points[0].frame });
    if (at !== undefined) {
      const now = await this.phone.frame();
      if (now >= at) throw new Error(`the drag was due in page frame ${at}; the page is at ${now}`);
      await this.phone.untilFrame(at - 1);
    }
    return this.phone.drag(css);
  }

  // A picture of the screen, kept as an artefact NAME.png; with `frame`, of the page frame `frame`
  // (the page runs up to it).
  async picture(name, frame) {
    if (frame !== undefined) await this.phone.untilFrame(frame);
    const png = await this.phone.screenshot();
    fs.writeFileSync(path.join(artefactDir(), `${name}.png`), png);
    const picture = Picture.decode(png);
    const screen = await this.screen();
    const ratio = picture.width / this.phone.screen.width;
    // A logical rectangle in this picture, shrunk by `inset` logical pixels.
    picture.at = (rect, inset = 0) => screen.pixels(rect, ratio, inset);
    return picture;
  }

  // Syncs of the data folder handed to IndexedDB and not yet committed (the page's own count).
  pendingSyncs() {
    return this.page.evaluate(() => (window.Module && Module.flickStore ? Module.flickStore.pending : -1));
  }

  // The data folder as IndexedDB holds it: {name: Buffer}.
  async storedFiles() {
    const files = await this.page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('flickgame');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains('files')) {
          db.close();
          resolve({});
          return;
        }
        const store = db.transaction('files', 'readonly').objectStore('files');
        const keys = store.getAllKeys(), values = store.getAll();
        values.onsuccess = () => {
          const out = {};
          keys.result.forEach((name, i) => {
            const bytes = new Uint8Array(values.result[i]);
            let text = '';
            for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
            out[name] = btoa(text);
          });
          db.close();
          resolve(out);
        };
        values.onerror = () => reject(values.error);
      };
    }));
    const out = {};
    for (const [name, data] of Object.entries(files)) out[name] = Buffer.from(data, 'base64');
    return out;
  }

  // The save record in IndexedDB's copy of the store, as the native inspector shows it (null when
  // there is no store yet); throws when the store does not open.
  async storedRecord() {
    const files = await this.storedFiles();
    if (!files['prefs.sqlite3']) return null;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flick-idb-'));
    try {
      for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes, { mode: 0o600 });
      const native = path.join(process.env.FLICK_NATIVE_BUILD || path.join(ROOT, 'build'), 'flickgame');
      const shown = childProcess.execFileSync(native, ['save', 'show', '--assets', path.join(ROOT, 'assets'), '--prefs',
        path.join(dir, 'prefs.sqlite3')], { encoding: 'utf8', timeout: 30000 });
      return shown.trim() ? JSON.parse(shown) : null;
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
}

module.exports = { Game, frameOf, parseTrace, referenceSwipes, artefactDir, FRAME_US };
