'use strict';
// browser.js — the browser the web tests and the benchmark drive: Debian's chromium, headless, with
// WebGL 2 on SwiftShader, a fresh profile each launch, and nothing that reaches past the loopback
// page (background networking, component updates, sync and QUIC are off: the closed network refuses
// them, and a test reaches no other address). A page is dressed as a phone: 390 x 844 CSS px at a
// device pixel ratio of 3, touch, a mobile user agent and the device's languages. Input is touch
// only, through CDP's Input.dispatchTouchEvent, as a finger gives it.
//
// The browser is found as $FLICK_CHROMIUM, else `chromium` on PATH.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const FLAGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  // No name resolves: no page reaches past the loopback address it is served on, not even a tab the
  // game opens (MAP * alone would make 127.0.0.1 unreachable too).
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--disable-default-apps',
  '--disable-extensions',
  '--no-default-browser-check',
  '--metrics-recording-only',
  '--password-store=basic',
];

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const MOBILE_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';

// The chromium to drive, or null when there is none.
function chromiumPath() {
  if (process.env.FLICK_CHROMIUM) return fs.existsSync(process.env.FLICK_CHROMIUM) ? process.env.FLICK_CHROMIUM : null;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (_) {
      // not in this folder
    }
  }
  return null;
}

// A running browser with a fresh profile; close() ends it and removes the profile.
class Browser {
  static async launch({ args = [] } = {}) {
    const executablePath = chromiumPath();
    if (!executablePath) throw new Error('no chromium: install Debian\'s chromium or set FLICK_CHROMIUM');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flick-chromium-'));
    const all = [...FLAGS, ...args];
    // The sandbox cannot start as root; anyone else keeps it.
    if (typeof process.getuid === 'function' && process.getuid() === 0) all.push('--no-sandbox');
    let browser;
    try {
      browser = await puppeteer.launch({
        executablePath,
        headless: true,
        pipe: true,
        userDataDir: profile,
        args: all,
        protocolTimeout: 600000,
      });
    } catch (e) {
      fs.rmSync(profile, { recursive: true, force: true });
      throw e;
    }
    return new Browser(browser, profile);
  }

  constructor(browser, profile) {
    this.browser = browser;
    this.profile = profile;
  }

  version() {
    return this.browser.version();
  }

  // A new tab dressed as a phone (Phone.dress's options); with `own: true`, in a browser context of
  // its own, whose storage (IndexedDB, the service worker, the cache) no other tab shares: another
  // device.
  async phonePage(options = {}) {
    const context = options.own ? await this.browser.createBrowserContext() : this.browser.defaultBrowserContext();
    const page = await context.newPage();
    return Phone.dress(page, options);
  }

  async close() {
    try {
      await this.browser.close();
    } finally {
      fs.rmSync(this.profile, { recursive: true, force: true });
    }
  }
}

// What the browser's WebGL 2 is, or null when it has none (checked before any test relies on it).
async function webgl2(page) {
  return page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return {
      version: gl.getParameter(gl.VERSION),
      renderer: info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER),
      maxTextureSize: gl.getParameter(gl.MAX_TEXTURE_SIZE),
    };
  });
}

// Run in every document before its own scripts: a gate on the page's animation frames. The page's
// requestAnimationFrame callbacks run as the browser's frames come, counted from the document's
// start, until a test holds them: then they wait, and run one frame per step the test allows. A
// drag is laid into the frames it is timed for that way: each touch is sent while the page's frames
// are held and reaches the page before the frame it belongs to, whatever the machine's load (the
// page's virtual clock advances one frame per animation frame, so it sees the same timing as the
// headless player's input script). It also notes each touch with the frame that will see it. The
// page's own handlers see every event unchanged.
function INSTRUMENT(heldFromStart) {
  const f = window.__flickFrames = { count: 0, touches: [], waiters: [], held: heldFromStart, steps: 0, idle: false };
  const realRequest = window.requestAnimationFrame.bind(window);
  let callbacks = new Map(), nextId = 1;
  const frame = (time) => {
    if (f.held && f.steps <= 0) {
      f.idle = true;  // asked for again when the test allows a frame
      return;
    }
    realRequest(frame);
    if (f.held) f.steps--;
    f.count++;
    const due = callbacks;
    callbacks = new Map();
    for (const cb of due.values()) {
      try {
        cb(time);
      } catch (e) {
        setTimeout(() => { throw e; });
      }
    }
    const ready = f.waiters.filter((w) => f.count >= w.target);
    f.waiters = f.waiters.filter((w) => f.count < w.target);
    for (const w of ready) w.done(f.count);
  };
  f.wake = () => {
    if (!f.idle) return;
    f.idle = false;
    realRequest(frame);
  };
  realRequest(frame);
  window.requestAnimationFrame = (cb) => {
    const id = nextId++;
    callbacks.set(id, cb);
    return id;
  };
  window.cancelAnimationFrame = (id) => { callbacks.delete(id); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    window.addEventListener(type, (e) => {
      const t = e.changedTouches[0];
      f.touches.push({ type, frame: f.count + 1, x: t ? t.clientX : 0, y: t ? t.clientY : 0 });
    }, { capture: true, passive: true });
  }
}

// A page with a phone's screen, touch and languages, and the finger that touches it.
class Phone {
  // options: languages (navigator.languages, the first the UI's: ['de-DE', 'de']), width, height,
  // deviceScaleFactor (the phone's by default), held (the page's frames held from its start, so that
  // a test lets them run as it goes; see hold()).
  static async dress(page, { languages = ['en-US', 'en'], width = PHONE.width, height = PHONE.height,
    deviceScaleFactor = PHONE.deviceScaleFactor, held = false } = {}) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor, mobile: true,
      screenWidth: width, screenHeight: height,
      screenOrientation: { type: 'portraitPrimary', angle: 0 },
    });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await cdp.send('Emulation.setUserAgentOverride', {
      userAgent: MOBILE_UA,
      acceptLanguage: languages.join(','),
      platform: 'Linux armv8l',
      userAgentMetadata: {
        brands: [{ brand: 'Chromium', version: '156' }],
        fullVersion: '156.0.0.0',
        platform: 'Android',
        platformVersion: '14',
        architecture: 'arm',
        model: 'Pixel 8',
        mobile: true,
      },
    });
    await cdp.send('Emulation.setLocaleOverride', { locale: languages[0] });
    await page.evaluateOnNewDocument(INSTRUMENT, held);
    return new Phone(page, cdp, { width, height, deviceScaleFactor });
  }

  constructor(page, cdp, screen) {
    this.page = page;
    this.cdp = cdp;
    this.screen = screen;
    this.finger = new Finger(cdp);
  }

  // The page's animation frames since its document began (see INSTRUMENT).
  frame() {
    return this.page.evaluate(() => window.__flickFrames.count);
  }

  // Resolves once the page has run `n` frames (at once when it has), with the count.
  untilFrame(n) {
    return this.page.evaluate((target) => new Promise((done) => {
      const f = window.__flickFrames;
      if (f.count >= target) return done(f.count);
      f.waiters.push({ target, done });
      if (f.held) f.steps = Math.max(f.steps, target - f.count);
      f.wake();
    }), n);
  }

  // Waits for `n` more frames of the page.
  async frames(n) {
    return this.untilFrame((await this.frame()) + n);
  }

  // Whether the page's frames are held.
  held() {
    return this.page.evaluate(() => window.__flickFrames.held);
  }

  // Holds the page's frames after the one under way, or lets them run again; the frames run so far.
  hold(held) {
    return this.page.evaluate((h) => {
      const f = window.__flickFrames;
      f.held = h;
      f.steps = 0;
      f.wake();
      return f.count;
    }, held);
  }

  // The touches the page has received so far: {type, frame, x, y}, with the frame that sees each.
  touches() {
    return this.page.evaluate(() => window.__flickFrames.touches.slice());
  }

  // A drag with frame-exact timing: `points` are {x, y, frame} in CSS px, frame counted from the
  // first point (0), where the finger goes down; it goes up at the last point, having moved there
  // the frame before (the page sees the same press, path's end and release as a finger that lifts
  // where it stops). The page's frames are held while the drag lasts (and after it, when they were
  // held before): each event is sent, then the page runs up to the frame it belongs to. Returns the events as the page received them: {type,
  // frame (counted from the down's), at (the page frame that saw it), x, y}.
  async drag(points) {
    const plan = [['down', points[0].x, points[0].y, 0]];
    for (let i = 1; i < points.length; ++i) {
      const p = points[i], previous = plan[plan.length - 1];
      if (i < points.length - 1) {
        plan.push(['move', p.x, p.y, p.frame]);
        continue;
      }
      if (p.x !== previous[1] || p.y !== previous[2]) plan.push(['move', p.x, p.y, Math.max(previous[3] + 1, p.frame - 1)]);
      plan.push(['up', p.x, p.y, Math.max(plan[plan.length - 1][3] + 1, p.frame)]);
    }
    const before = (await this.touches()).length;
    const wasHeld = await this.held();
    const downFrame = (await this.hold(true)) + 1;
    try {
      for (const [type, x, y, frame] of plan) {
        // The page has run every frame before this event's.
        await this.untilFrame(downFrame + frame - 1);
        if (type === 'down') await this.finger.down(x, y);
        else if (type === 'move') await this.finger.move(x, y);
        else await this.finger.up();
      }
      await this.untilFrame(downFrame + plan[plan.length - 1][3]);
    } finally {
      if (!wasHeld) await this.hold(false);
    }
    const got = (await this.touches()).slice(before);
    return got.map((t) => ({ ...t, at: t.frame, frame: t.frame - downFrame }));
  }

  // A tap: down, and up `frames` frames later.
  async tap(x, y, frames = 3) {
    return this.drag([{ x, y, frame: 0 }, { x, y, frame: frames }]);
  }

  // A picture of the page's viewport, in device pixels (PNG bytes).
  async screenshot() {
    const shot = await this.cdp.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false });
    return Buffer.from(shot.data, 'base64');
  }

  // Takes the page off the network, or back (the service worker's fetches included).
  async offline(off) {
    await this.cdp.send('Network.enable');
    await this.cdp.send('Network.emulateNetworkConditions', {
      offline: off, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
  }

  // The page hidden, as when the phone's user switches to another app: another tab comes to the
  // front (the page's visibilityState becomes "hidden" and its animation frames stop). Resolves to a
  // function that brings the page back.
  async hide() {
    // The other tab is of the page's own context: a context of its own is a window of its own, whose
    // front tab another window's does not hide.
    const other = await this.page.browserContext().newPage();
    await other.bringToFront();
    return async () => {
      await this.page.bringToFront();
      await other.close();
    };
  }
}

// One finger on the screen, in CSS pixels of the viewport (origin top-left). Its moves carry on
// from where it is down; a second finger is never put down.
class Finger {
  constructor(cdp) {
    this.cdp = cdp;
    this.down_ = false;
  }

  touch(type, x, y) {
    const points = type === 'touchEnd' || type === 'touchCancel' ? [] : [{ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
    return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  async down(x, y) {
    if (this.down_) throw new Error('the finger is already down');
    this.down_ = true;
    await this.touch('touchStart', x, y);
  }

  async move(x, y) {
    if (!this.down_) throw new Error('the finger is not down');
    await this.touch('touchMove', x, y);
  }

  async up() {
    if (!this.down_) throw new Error('the finger is not down');
    this.down_ = false;
    await this.touch('touchEnd');
  }
}

// The headless chromium this machine has, and its version, for a line in a report.
function chromiumVersion() {
  const exe = chromiumPath();
  if (!exe) return null;
  try {
    return childProcess.execFileSync(exe, ['--version'], { encoding: 'utf8', timeout: 20000 }).trim();
  } catch (_) {
    return exe;
  }
}

module.exports = { Browser, Phone, Finger, PHONE, MOBILE_UA, chromiumPath, chromiumVersion, webgl2 };
