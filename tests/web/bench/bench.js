'use strict';
// bench.js — the browser build's figures in Debian's headless chromium (WebGL 2 on SwiftShader), run
// by scripts/bench-web.sh, which says what each figure is. Pages are served by the native build's
// flickgame-services --web on 127.0.0.1; the browser resolves no other name.
//
//   node bench.js WEB_BUILD OUT_JSON
//
// Environment: RUNS (default 5), FPS_SECONDS (frames-per-second window, default 8), SCALES (default
// "1 0.75 0.5"), MATCHES (default 5), PARTS (default "start fps floor size uncapped memory"),
// DPR (the frames-per-second runs' device pixel ratio, default 2).
const fs = require('fs');
const path = require('path');
const { Browser, webgl2, chromiumVersion } = require('../lib/browser');
const { WebServer } = require('../lib/server');
const { Game } = require('../lib/game');
const { centre } = require('../lib/layout');

const [WEB_BUILD, OUT] = process.argv.slice(2);
const RUNS = Number(process.env.RUNS || 5);
const SECONDS = Number(process.env.FPS_SECONDS || 8);
const SCALES = (process.env.SCALES || '1 0.75 0.5').split(/\s+/).filter(Boolean).map(Number);
const MATCHES = Number(process.env.MATCHES || 5);
const PARTS = new Set((process.env.PARTS || 'start fps floor size uncapped memory').split(/\s+/));
// No name resolves but the loopback address the pages are served on: nothing reaches past it.
const CLOSED = '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1';
// For the runs where only the game's frames count, not their pace (the memory across matches).
const FAST = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
const FPS_SCREEN = { width: 390, height: 844, deviceScaleFactor: Number(process.env.DPR || 2) };
const WARM_SECONDS = 2;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

function stats(values) {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return null;
  const m = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return { median: m, min: v[0], max: v[v.length - 1], n: v.length };
}

function log(line) {
  process.stdout.write(`bench-web: ${line}\n`);
}

// Run in every document of the start-up runs before the page's own scripts: the time (ms since the
// navigation began) of the first draw call into a WebGL 2 context, and of every console line.
function STAMPS() {
  window.__bench = { firstDraw: null, lines: [] };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
    const real = proto[name];
    proto[name] = function (...args) {
      if (window.__bench.firstDraw === null) window.__bench.firstDraw = performance.now();
      return real.apply(this, args);
    };
  }
  const realLog = console.log.bind(console);
  console.log = (...args) => {
    window.__bench.lines.push([performance.now(), String(args[0])]);
    realLog(...args);
  };
}

// The lobby's first line: the best score as the play services have it (they also say "signed in"
// while the house ad shows).
const LOBBY = /^play services: (no score on|best on) /;

// Waits for a console line of `lines` (from index `from`) matching `pattern`; its index.
async function lineLike(lines, pattern, from, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const i = lines.findIndex((l, k) => k >= from && pattern.test(l));
    if (i >= 0) return i;
    if (Date.now() > until) throw new Error(`no console line like ${pattern} within ${seconds} s`);
    await sleep(20);
  }
}

// A tap by a finger (down, up 100 ms later) on a widget's centre, repeated every second until the
// console shows `next` (a control takes no press in its first 0.3 s on screen).
async function tapUntil(phone, game, lines, widget, next, from) {
  const p = await game.css(centre(Game.widget(...widget)));
  for (let attempt = 0; attempt < 30; ++attempt) {
    await sleep(attempt ? 1000 : 400);
    if (lines.slice(from).some((l) => next.test(l))) return attempt;
    await phone.finger.down(p.x, p.y);
    await sleep(100);
    await phone.finger.up();
    await sleep(50);
    if (lines.slice(from).some((l) => next.test(l))) return attempt + 1;
  }
  throw new Error(`tapping ${widget[1]} did not lead to ${next}`);
}

// One cold start of the player's page in a fresh browser context (a German phone: the EU notice),
// by touch to the lobby: {firstDraw, downloads, lobby, taps} in ms from the navigation's start.
async function startRun(browser, origin) {
  const phone = await browser.phonePage({ own: true, languages: ['de-DE', 'de'] });
  const page = phone.page;
  try {
    await page.evaluateOnNewDocument(STAMPS);
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    const game = new Game(phone, origin);
    await page.goto(`${origin}/`, { waitUntil: 'load', timeout: 120000 });
    let at = await lineLike(lines, /^Language Type/, 0, 180);
    let taps = await tapUntil(phone, game, lines, ['scenes/GDPR_MARLWOODS.scene', 'UI_0_ALL/UI_CHECKING_GDPR/Accept'],
      /^SHOW ADS_IMG$|^Downloading Sheet/, at);
    at = await lineLike(lines, /^SHOW ADS_IMG$/, at, 60);
    taps += await tapUntil(phone, game, lines, ['scenes/1_AD.scene', 'AD_OB/Close'], /^German$/, at + 1);
    // The feed says the device's language as it starts; the logo says it again as it ends (the feed
    // moves on by itself after 15 s, saying "go next").
    at = await lineLike(lines, /^German$/, at, 60) + 1;
    taps += await tapUntil(phone, game, lines, ['scenes/PROMO_FEED.scene', 'Panel/Skip'],
      new RegExp(`^German$|^go next$|${LOBBY.source}`), at);
    if (lines.slice(at).some((l) => l === 'go next')) throw new Error('the feed moved on by itself: the Skip tap missed');
    at = await lineLike(lines, LOBBY, at, 180);
    const stamps = await page.evaluate(() => window.__bench);
    const lobby = stamps.lines.find((l) => LOBBY.test(l[1]));
    const downloads = await page.evaluate(() => Math.max(...performance.getEntriesByType('resource')
      .filter((e) => /flickgame[.-]/.test(e.name)).map((e) => e.responseEnd)));
    // When each screen showed: the notice, the house ad, the feed (it says the language), the logo's
    // end (it says it again).
    const when = (pattern, nth = 0) => (stamps.lines.filter((l) => pattern.test(l[1]))[nth] || [null])[0];
    const screens = { notice: when(/^Language Type/), ad: when(/^SHOW ADS_IMG$/), feed: when(/^German$/, 0),
      logoEnd: when(/^German$/, 1) };
    return { firstDraw: stamps.firstDraw, downloads, lobby: lobby ? lobby[0] : null, taps, screens };
  } finally {
    await page.browserContext().close();
  }
}

// Frames per second of the page from now on for `seconds`, counted by an animation-frame loop of
// its own (it runs in the same frames as the page's): {fps, p50, p99} (frame intervals, ms).
function measureFrames(page, seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (t - times[0] < s * 1000) requestAnimationFrame(step);
      else {
        const gaps = times.slice(1).map((x, i) => x - times[i]).sort((a, b) => a - b);
        const q = (f) => gaps[Math.min(gaps.length - 1, Math.floor(f * gaps.length))];
        resolve({ fps: (times.length - 1) * 1000 / (times[times.length - 1] - times[0]), p50: q(0.5), p99: q(0.99) });
      }
    };
    requestAnimationFrame(step);
  }), seconds);
}

// One run of an autoplayed match on the test page, real clock, at render scale `scale`.
async function fpsRun(browser, origin, scale) {
  const phone = await browser.phonePage({ own: true, ...FPS_SCREEN });
  const page = phone.page;
  try {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${origin}/test.html?trace&autoplay&clock=real&scene=Match&render-scale=${scale}`,
      { waitUntil: 'load', timeout: 120000 });
    const at = await lineLike(lines, /^\[trace\] \S+ \S+ scene Match$/, 0, 180);
    await sleep(WARM_SECONDS * 1000);
    const from = lines.length;
    await phone.cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await phone.cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const m0 = await metrics();
    const r = await measureFrames(page, SECONDS);
    const m1 = await metrics();
    // The main thread's busy time (all its tasks) and the script's share of it, per frame.
    const frames = r.fps * SECONDS;
    r.taskMs = ((m1.TaskDuration - m0.TaskDuration) * 1000) / frames;
    r.scriptMs = ((m1.ScriptDuration - m0.ScriptDuration) * 1000) / frames;
    r.gameOver = lines.slice(from).some((l) => /^Gameover$|^\[trace\] .* log Gameover$/.test(l));
    const window = lines.find((l) => /^window: /.test(l));
    r.window = window || '';
    r.at = at;
    return r;
  } finally {
    await page.browserContext().close();
  }
}

// One run of the floor page: a WebGL 2 canvas of the same size only cleared every frame.
async function floorRun(browser, origin, scale) {
  const phone = await browser.phonePage({ own: true, ...FPS_SCREEN });
  const page = phone.page;
  try {
    await page.goto(`${origin}/floor.html?scale=${scale}`, { waitUntil: 'load', timeout: 60000 });
    if (!(await page.evaluate(() => window.floor.webgl2))) throw new Error('the floor page has no WebGL 2');
    await sleep(WARM_SECONDS * 1000);
    const r = await measureFrames(page, SECONDS);
    r.size = await page.evaluate(() => window.floor.size);
    return r;
  } finally {
    await page.browserContext().close();
  }
}

// A cold load of the player's page in a fresh context, to the lobby: every response's bytes on the
// wire (CDP's encodedDataLength, headers included) and its body as the page got it; the service
// worker's own fetches from its Resource Timing entries.
async function sizeRun(browser, origin) {
  const phone = await browser.phonePage({ own: true, languages: ['en-US', 'en'] });
  const page = phone.page;
  const context = page.browserContext();
  try {
    const requests = new Map();
    const cdp = phone.cdp;
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
    cdp.on('Network.responseReceived', (e) => {
      const r = requests.get(e.requestId) || {};
      r.url = e.response.url;
      r.encoding = (e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || '');
      r.status = e.response.status;
      r.fromCache = e.response.fromDiskCache || e.response.fromServiceWorker;
      requests.set(e.requestId, r);
    });
    cdp.on('Network.dataReceived', (e) => {
      const r = requests.get(e.requestId) || {};
      r.body = (r.body || 0) + e.dataLength;
      requests.set(e.requestId, r);
    });
    cdp.on('Network.loadingFinished', (e) => {
      const r = requests.get(e.requestId) || {};
      r.wire = e.encodedDataLength;
      requests.set(e.requestId, r);
    });
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${origin}/`, { waitUntil: 'load', timeout: 120000 });
    // No consent for an English device: the game reaches the screens on its own; the downloads are
    // done once it has started.
    await lineLike(lines, /^window: /, 0, 180);
    await sleep(3000);
    const worker = await browser.browser.waitForTarget((t) => t.type() === 'service_worker' &&
      t.browserContext() === context, { timeout: 30000 }).then((t) => t.worker()).catch(() => null);
    let workerEntries = [];
    if (worker) {
      // The worker has cached every file once it is active.
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      workerEntries = await worker.evaluate(() => performance.getEntriesByType('resource').map((e) => ({
        url: e.name, transfer: e.transferSize, encoded: e.encodedBodySize, decoded: e.decodedBodySize })));
    }
    const files = [...requests.values()].filter((r) => r.url && /^http:\/\/127\.0\.0\.1/.test(r.url));
    return { files, workerEntries };
  } finally {
    await context.close();
  }
}

// The wasm heap and the JS heap (after a garbage collection) at the lobby before the first of
// MATCHES autoplayed matches and after each (the test page, virtual clock, frames as fast as they
// come): [{lobby, wasm, jsUsed, jsTotal}].
async function memoryRun(browser, origin) {
  const phone = await browser.phonePage({ own: true, languages: ['en-US', 'en'], ...FPS_SCREEN });
  const page = phone.page;
  try {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await phone.cdp.send('Performance.enable');
    // One match more than measured: the bot quits at its last game over, before the lobby.
    await page.goto(`${origin}/test.html?trace&autoplay&matches=${MATCHES + 1}&scene=Opening&render-scale=0.5&seed=1`,
      { waitUntil: 'load', timeout: 120000 });
    const out = [];
    let from = 0;
    const started = Date.now();
    for (let lobby = 0; lobby <= MATCHES; ++lobby) {
      from = await lineLike(lines, /^\[trace\] \S+ \S+ scene Robby$/, from, 900) + 1;
      // A second at the lobby, then its frames held while the heaps are read.
      await sleep(1000);
      await phone.hold(true);
      await phone.cdp.send('HeapProfiler.collectGarbage');
      const metrics = Object.fromEntries((await phone.cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const wasm = await page.evaluate(() => (window.Module && Module.HEAP8 ? Module.HEAP8.length : null));
      out.push({ lobby, wasm, jsUsed: metrics.JSHeapUsedSize, jsTotal: metrics.JSHeapTotalSize,
        seconds: (Date.now() - started) / 1000 });
      log(`memory: lobby ${lobby === 0 ? 'before the first match' : `after match ${lobby}`}: wasm heap ` +
        `${(wasm / 1048576).toFixed(1)} MiB, JS heap used ${(metrics.JSHeapUsedSize / 1048576).toFixed(2)} MiB ` +
        `(load ${load()})`);
      await phone.hold(false);
    }
    return out;
  } finally {
    await page.browserContext().close();
  }
}

function row(name, s, unit, digits = 0) {
  if (!s) return `  ${name.padEnd(44)} -`;
  const f = (x) => x.toFixed(digits);
  return `  ${name.padEnd(44)} median ${f(s.median).padStart(8)} ${unit.padEnd(4)} (${f(s.min)} to ${f(s.max)}, ${s.n} runs)`;
}

(async () => {
  if (!WEB_BUILD || !OUT) {
    console.error('usage: node bench.js WEB_BUILD OUT_JSON');
    process.exit(2);
  }
  const result = { cores: require('os').cpus().length, chromium: chromiumVersion(), runs: RUNS, seconds: SECONDS,
    dpr: FPS_SCREEN.deviceScaleFactor };
  const www = await WebServer.start(path.join(WEB_BUILD, 'www'));
  const wwwTest = await WebServer.start(path.join(WEB_BUILD, 'www-test'));
  const floorServer = await WebServer.start(__dirname);
  let browser = await Browser.launch({ args: [CLOSED] });
  try {
    const probe = await browser.phonePage({ own: true });
    await probe.page.goto(`${floorServer.origin}/floor.html?scale=0`, { waitUntil: 'load' });
    const gl = await webgl2(probe.page);
    await probe.page.browserContext().close();
    if (!gl) throw new Error('this chromium offers no WebGL 2 (SwiftShader missing?)');
    result.webgl2 = gl;
    log(`${result.chromium}; ${gl.version}, ${gl.renderer}; cores ${result.cores}; load average ${load()}`);

    if (PARTS.has('start')) {
      const runs = [];
      const before = load();
      for (let r = 0; r < RUNS; ++r) {
        const one = await startRun(browser, www.origin);
        runs.push(one);
        log(`start ${r + 1}/${RUNS}: first frame drawn ${one.firstDraw.toFixed(0)} ms, downloads done ` +
          `${one.downloads.toFixed(0)} ms, lobby ${one.lobby.toFixed(0)} ms (${one.taps} taps; load ${load()})`);
      }
      result.start = { runs, load: [before, load()] };
    }

    if (PARTS.has('fps')) {
      const runs = {};
      const before = load();
      for (let r = 0; r < RUNS; ++r) {
        for (const scale of SCALES) {
          const one = await fpsRun(browser, wwwTest.origin, scale);
          (runs[scale] = runs[scale] || []).push(one);
          log(`fps ${r + 1}/${RUNS} render scale ${scale}: ${one.fps.toFixed(1)} fps, frame p50 ${one.p50.toFixed(1)} ms, ` +
            `p99 ${one.p99.toFixed(1)} ms, main thread ${one.taskMs.toFixed(1)} ms a frame (script ${one.scriptMs.toFixed(1)})${one.gameOver ? ' (the match ended in the window)' : ''} (load ${load()})`);
        }
      }
      result.fps = { runs, load: [before, load()] };
    }

    if (PARTS.has('floor')) {
      const runs = {};
      const before = load();
      for (let r = 0; r < RUNS; ++r) {
        for (const scale of SCALES) {
          const one = await floorRun(browser, floorServer.origin, scale);
          (runs[scale] = runs[scale] || []).push(one);
          log(`floor ${r + 1}/${RUNS} scale ${scale} (${one.size.join('x')}): ${one.fps.toFixed(1)} fps, p99 ${one.p99.toFixed(1)} ms ` +
            `(load ${load()})`);
        }
      }
      result.floor = { runs, load: [before, load()] };
    }

    if (PARTS.has('size')) {
      const before = load();
      result.size = { ...(await sizeRun(browser, www.origin)), load: [before, load()] };
    }

    await browser.close();
    browser = await Browser.launch({ args: [CLOSED, ...FAST] });
    if (PARTS.has('uncapped')) {
      // The same match and floor with no frame-rate limit and no vsync: how fast each draws.
      const game = {}, floor = {};
      const before = load();
      for (let r = 0; r < RUNS; ++r) {
        for (const scale of SCALES) {
          const one = await fpsRun(browser, wwwTest.origin, scale);
          (game[scale] = game[scale] || []).push(one);
          const bare = await floorRun(browser, floorServer.origin, scale);
          (floor[scale] = floor[scale] || []).push(bare);
          log(`uncapped ${r + 1}/${RUNS} render scale ${scale}: match ${one.fps.toFixed(1)} fps, floor ${bare.fps.toFixed(1)} fps ` +
            `(load ${load()})`);
        }
      }
      result.uncapped = { game, floor, load: [before, load()] };
    }

    if (PARTS.has('memory')) {
      const before = load();
      result.memory = { lobbies: await memoryRun(browser, wwwTest.origin), load: [before, load()] };
    }
  } finally {
    await browser.close();
    await Promise.all([www.stop(), wwwTest.stop(), floorServer.stop()]);
  }
  fs.writeFileSync(OUT, JSON.stringify(result, null, 1));

  // The browser's figures.
  const out = [];
  out.push(`== browser: ${result.chromium}, ${result.webgl2.renderer}; cores ${result.cores}`);
  if (result.start) {
    const s = result.start;
    out.push(` start-up, player's page, cold (a fresh context each run), 390x844 DPR 3, German phone; load ${s.load.join(' / ')}`);
    out.push(row('navigation -> first frame drawn (aim 2500)', stats(s.runs.map((r) => r.firstDraw)), 'ms'));
    out.push(row('navigation -> game files downloaded', stats(s.runs.map((r) => r.downloads)), 'ms'));
    out.push(row('navigation -> lobby, every skip tapped', stats(s.runs.map((r) => r.lobby)), 'ms'));
    out.push(row('  of it, -> the EU notice shown', stats(s.runs.map((r) => r.screens.notice)), 'ms'));
    out.push(row('  -> the house ad shown', stats(s.runs.map((r) => r.screens.ad)), 'ms'));
    out.push(row('  -> the feed shown', stats(s.runs.map((r) => r.screens.feed)), 'ms'));
    out.push(row('  -> the logo ends', stats(s.runs.map((r) => r.screens.logoEnd)), 'ms'));
  }
  if (result.fps) {
    out.push(` match, test page, autoplay, real clock, 390x844 DPR ${FPS_SCREEN.deviceScaleFactor}, ${SECONDS} s windows; load ${result.fps.load.join(' / ')}`);
    let best = null;
    for (const scale of SCALES) {
      const runs = result.fps.runs[scale];
      const fps = stats(runs.map((r) => r.fps));
      out.push(row(`render scale ${scale}: fps (aim 60)`, fps, 'fps', 1));
      out.push(row(`render scale ${scale}: frame time p99`, stats(runs.map((r) => r.p99)), 'ms', 1));
      out.push(row(`render scale ${scale}: main thread a frame`, stats(runs.map((r) => r.taskMs)), 'ms', 1));
      out.push(row(`render scale ${scale}: of it, script a frame`, stats(runs.map((r) => r.scriptMs)), 'ms', 1));
      if (!best || fps.median > best.fps.median + 0.5 || (fps.median >= 59.5 && scale > best.scale)) best = { scale, fps };
    }
    const reached = SCALES.filter((s) => stats(result.fps.runs[s].map((r) => r.fps)).median >= 59.5);
    out.push(reached.length ? `  60 fps reached at render scale ${Math.max(...reached)}`
      : `  60 fps reached at no render scale; the best: ${best.fps.median.toFixed(1)} fps at ${best.scale}`);
  }
  if (result.floor) {
    out.push(` floor: a WebGL 2 canvas of the same size only cleared each frame; load ${result.floor.load.join(' / ')}`);
    for (const scale of SCALES) {
      const runs = result.floor.runs[scale];
      out.push(row(`scale ${scale} (${runs[0].size.join('x')}): fps`, stats(runs.map((r) => r.fps)), 'fps', 1));
    }
  }
  if (result.uncapped) {
    out.push(` uncapped (no frame-rate limit, no vsync), the same pages; load ${result.uncapped.load.join(' / ')}`);
    for (const scale of SCALES) {
      out.push(row(`render scale ${scale}: match fps`, stats(result.uncapped.game[scale].map((r) => r.fps)), 'fps', 1));
      out.push(row(`scale ${scale}: floor fps`, stats(result.uncapped.floor[scale].map((r) => r.fps)), 'fps', 1));
    }
  }
  if (result.size) {
    const { files, workerEntries } = result.size;
    const wire = files.reduce((s, f) => s + (f.wire || 0), 0);
    const body = files.reduce((s, f) => s + (f.body || 0), 0);
    out.push(` transferred, a cold load of the player's page (the page's own requests); load ${result.size.load.join(' / ')}`);
    for (const f of files.sort((a, b) => (b.wire || 0) - (a.wire || 0))) {
      out.push(`    ${(path.basename(new URL(f.url).pathname) || '/ (index.html)').padEnd(34)} ${String(f.status).padEnd(4)} ` +
        `${(f.encoding || 'identity').padEnd(9)} raw ${String(f.body || 0).padStart(9)}  on the wire ${String(f.wire || 0).padStart(9)}`);
    }
    out.push(`  page: raw ${(body / 1e6).toFixed(2)} MB, on the wire ${(wire / 1e6).toFixed(2)} MB (aim 8 MB)`);
    const wTransfer = workerEntries.reduce((s, e) => s + e.transfer, 0);
    const wDecoded = workerEntries.reduce((s, e) => s + e.decoded, 0);
    out.push(`  service worker's own fetches (its install caching the build): ${workerEntries.length} files, ` +
      `raw ${(wDecoded / 1e6).toFixed(2)} MB, transferred ${(wTransfer / 1e6).toFixed(2)} MB`);
    out.push(`  everything: on the wire ${((wire + wTransfer) / 1e6).toFixed(2)} MB`);
  }
  if (result.memory) {
    out.push(` memory at the lobby, test page, autoplay (virtual clock, render scale 0.5), 390x844 DPR 2; load ${result.memory.load.join(' / ')}`);
    for (const m of result.memory.lobbies) {
      out.push(`    ${(m.lobby === 0 ? 'before match 1' : `after match ${m.lobby}`).padEnd(16)} wasm heap ` +
        `${(m.wasm / 1048576).toFixed(1).padStart(6)} MiB   JS heap used ${(m.jsUsed / 1048576).toFixed(2).padStart(6)} MiB ` +
        `(of ${(m.jsTotal / 1048576).toFixed(2)})`);
    }
  }
  console.log(out.join('\n'));
})().catch((e) => {
  console.error(`bench-web: failed: ${e.stack || e}`);
  process.exit(1);
});
