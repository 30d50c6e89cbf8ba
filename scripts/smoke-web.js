// smoke-web.js — the browser build in Debian's chromium, headless, as a phone (390×844 CSS px, device pixel
// ratio 3, touch): a smoke check of the pages, not the browser test suite. Run by scripts/smoke-web.sh:
//
//   node --experimental-websocket scripts/smoke-web.js SERVICES WWW WWW_TEST CONFIG OUT_DIR
//
// SERVICES is build/server/flickgame-services, which serves the two page folders (--web) and, on two more
// ports, answers the game's leaderboard calls with and without CORS for the test page's origin. Checks:
//   1. the player's page loads, draws with WebGL 2 and reaches the lobby on its own; with its server gone,
//      it loads again from its service worker and reaches the lobby; without WebGL 2, or when the download
//      fails, it says so;
//   2. a tap on the house ad's picture opens the store page in a new tab (the address traced), and the
//      sound runs once the page was touched;
//   3. the browser's Back (a history entry the page keeps) is the back key: in the lobby it opens the exit
//      panel; its Quit, tapped, shows "Thanks for playing", with the quit traced;
//   4. HTTP by fetch: the game signs in at a flickgame-services on another origin that lists the page's
//      origin in cors_origins, and one that lists none is refused with one clear line.
// The store across reloads, the whole path by touch and the page's life (hidden, Back in a match, offline
// matches) are the browser tests' (tests/web/). Waits on the test page count its frames (each 1/60 s of
// the game's time), never the machine's seconds. Prints one line per check with its time, "N passed,
// N failed", and leaves pictures in OUT_DIR. Exit 0 when all passed.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [SERVICES, WWW, WWW_TEST, CONFIG, OUT] = process.argv.slice(2);
if (!OUT) {
  console.error('usage: smoke-web.js SERVICES WWW WWW_TEST CONFIG OUT_DIR');
  process.exit(2);
}
if (typeof WebSocket != 'function') {
  console.error('smoke-web: this Node has no WebSocket (Node 20 needs --experimental-websocket)');
  process.exit(2);
}
fs.mkdirSync(OUT, { recursive: true });
const children = [];
const work = fs.mkdtempSync(path.join(require('os').tmpdir(), 'flick-smoke-'));
// Ends every program started here, then removes their files; exits with `code`.
async function finish(code) {
  await Promise.all(children.map((child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.on('exit', resolve);
    child.kill('SIGKILL');
  })));
  fs.rmSync(work, { recursive: true, force: true, maxRetries: 5 });
  process.exit(code);
}

// Starts a program and resolves with the first match of `pattern` in what it prints.
function startProgram(program, args, pattern, stream) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let text = '';
    const timer = setTimeout(() => reject(new Error(program + ' said nothing like ' + pattern + ': ' + text)), 30000);
    child[stream].on('data', (d) => {
      text += d;
      const m = text.match(pattern);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(program + ' ended (' + code + '): ' + text)));
    child.on('error', reject);
  });
}

function service(args) {
  return startProgram(SERVICES, ['--listen', '127.0.0.1:0', '--storage', 'sqlite::memory:'].concat(args),
                      /listening on (\S+)/, 'stdout');
}

function stop(child) {
  return new Promise((resolve) => {
    child.on('exit', resolve);
    child.kill('SIGTERM');
  });
}

class Browser {
  // `extra`: more switches (--disable-webgl2). No name resolves, so no page reaches past the
  // loopback addresses, not even a tab the game opens.
  async start(extra) {
    const url = await startProgram('chromium', [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--user-data-dir=' + fs.mkdtempSync(path.join(work, 'profile-')),
      '--remote-debugging-port=0'].concat(extra || [], ['about:blank']), /DevTools listening on (ws:\/\/\S+)/, 'stderr');
    this.socket = new WebSocket(url);
    this.next = 0;
    this.replies = {};
    this.listeners = [];
    await new Promise((resolve) => { this.socket.onopen = resolve; });
    this.opened = [];  // addresses of the tabs pages opened
    this.socket.onmessage = (event) => {
      const m = JSON.parse(event.data);
      if (m.id && this.replies[m.id]) {
        const reply = this.replies[m.id];
        delete this.replies[m.id];
        if (m.error) reply.reject(new Error(JSON.stringify(m.error)));
        else reply.resolve(m.result);
      } else {
        if (m.method == 'Target.targetInfoChanged' || m.method == 'Target.targetCreated') {
          const info = m.params.targetInfo;
          if (info.type == 'page' && /^https?:\/\/(?!127\.0\.0\.1)/.test(info.url) &&
              !this.opened.some((o) => o.id == info.targetId && o.url == info.url))
            this.opened.push({ id: info.targetId, url: info.url });
        }
        this.listeners.forEach((listen) => listen(m));
      }
    };
    await this.send('Target.setDiscoverTargets', { discover: true });
  }

  close() {
    return this.send('Browser.close').catch(() => {});
  }

  send(method, params, session) {
    const id = ++this.next;
    this.socket.send(JSON.stringify({ id, method, params: params || {}, sessionId: session }));
    return new Promise((resolve, reject) => { this.replies[id] = { resolve, reject }; });
  }

  // A phone-sized tab; its console lines are collected in tab.lines.
  async tab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = { session: sessionId, target: targetId, lines: [], browser: this };
    this.listeners.push((m) => {
      if (m.sessionId != sessionId) return;
      if (m.method == 'Runtime.consoleAPICalled')
        tab.lines.push(m.params.args.map((a) => (a.value !== undefined ? a.value : a.description)).join(' '));
      if (m.method == 'Runtime.exceptionThrown')
        tab.lines.push('exception: ' + (m.params.exceptionDetails.exception || {}).description);
    });
    await this.send('Runtime.enable', {}, sessionId);
    await this.send('Page.enable', {}, sessionId);
    await this.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true },
                    sessionId);
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 }, sessionId);
    return tab;
  }
}

async function go(tab, url) {
  tab.lines.length = 0;
  await tab.browser.send('Page.navigate', { url }, tab.session);
}

// Waits for a console line matching `pattern`; returns its match.
async function waitFor(tab, pattern, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    for (const line of tab.lines) {
      const m = line.match(pattern);
      if (m) return m;
    }
    if (Date.now() > end) throw new Error('no console line like ' + pattern + ' within ' + seconds + ' s');
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function evaluate(tab, expression) {
  const r = await tab.browser.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true },
                                   tab.session);
  if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
  return r.result.value;
}

// Resolves after `n` more animation frames of the tab's page. On the test page each frame is 1/60 s
// of the game's time, so a wait counted in frames is the same wait however slowly the machine draws
// (a control takes no press in its first 0.3 s on screen).
function frames(tab, n) {
  return evaluate(tab, `new Promise((done) => { let left = ${n}; const step = () => (--left <= 0 ? done(true) : ` +
                       'requestAnimationFrame(step)); requestAnimationFrame(step); })');
}

// A tap at CSS pixels (x, y), by touch events as a finger makes them: down, and up 3 frames later.
async function tap(tab, x, y) {
  const send = (type, points) => tab.browser.send('Input.dispatchTouchEvent', { type, touchPoints: points }, tab.session);
  await send('touchStart', [{ x, y }]);
  await frames(tab, 3);
  await send('touchEnd', []);
}

// A point of the game's logical 720×1280 screen (origin top-left) in the tab's CSS pixels: the
// screen is letterboxed in the 390×844 page.
function screenPoint(x, y) {
  const scale = Math.min(390 / 720, 844 / 1280);
  return [(390 - 720 * scale) / 2 + x * scale, (844 - 1280 * scale) / 2 + y * scale];
}

async function picture(tab, name) {
  const shot = await tab.browser.send('Page.captureScreenshot', { format: 'png' }, tab.session);
  fs.writeFileSync(path.join(OUT, name), Buffer.from(shot.data, 'base64'));
}

const errorsOf = (tab) => tab.lines.filter((l) => /^error: |^exception: |\[trace\] \S+ \S+ log error: /.test(l));

// Waits until `expression`, evaluated in the tab, is truthy; returns its value.
async function until(tab, expression, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await evaluate(tab, expression).catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(expression + ' is still false after ' + seconds + ' s');
    await new Promise((r) => setTimeout(r, 200));
  }
}

// Each check's outcome, in order; the count at the end is read from it.
const results = [];
async function check(name, body) {
  const started = Date.now();
  const took = () => ' (' + ((Date.now() - started) / 1000).toFixed(1) + ' s)';
  try {
    await body();
    results.push(true);
    console.log('smoke-web: ok    ' + name + took());
  } catch (e) {
    results.push(false);
    console.log('smoke-web: FAIL  ' + name + took() + '\n    ' + String(e.stack || e).split('\n').join('\n    '));
  }
}

(async () => {
  const page = await service(['--config', CONFIG, '--web', WWW]);
  const pageServer = children[children.length - 1];
  const testPage = await service(['--config', CONFIG, '--web', WWW_TEST]);
  const testOrigin = 'http://' + testPage;
  const corsConfig = path.join(work, 'cors.json');
  const config = JSON.parse(fs.readFileSync(CONFIG, 'utf8'));
  config.http = Object.assign({}, config.http, { cors_origins: [testOrigin] });
  fs.writeFileSync(corsConfig, JSON.stringify(config));
  const withCors = await service(['--config', corsConfig]);
  const withoutCors = await service(['--config', CONFIG]);
  const browser = new Browser();
  await browser.start();
  if (!(await evaluate(await browser.tab(), '!!document.createElement("canvas").getContext("webgl2")')))
    throw new Error('this chromium offers no WebGL 2 (SwiftShader missing?)');

  const player = await browser.tab();
  await check('the player\'s page draws with WebGL 2 and reaches the lobby on its own', async () => {
    await go(player, 'http://' + page + '/');
    await waitFor(player, /^window: emscripten, OpenGL ES 3\.0 \(WebGL 2/, 60);
    await waitFor(player, /^play services: no score on best_score yet/, 90);
    await new Promise((r) => setTimeout(r, 1500));
    await picture(player, 'player-lobby.png');
    const errors = errorsOf(player);
    if (errors.length) throw new Error('error lines: ' + errors.join(' | '));
  });

  await check('with its server gone, the player\'s page starts from its service worker and reaches the lobby', async () => {
    await evaluate(player, 'navigator.serviceWorker.ready.then(() => true)');
    await stop(pageServer);
    await go(player, 'http://' + page + '/');
    await waitFor(player, /^window: emscripten, /, 60);
    await waitFor(player, /^play services: no score on best_score yet/, 90);
    await new Promise((r) => setTimeout(r, 1500));
    await picture(player, 'player-offline.png');
    const errors = errorsOf(player);
    if (errors.length) throw new Error('error lines: ' + errors.join(' | '));
  });

  await check('the page says so when WebGL 2 is missing and when the download fails', async () => {
    const plain = new Browser();
    await plain.start(['--disable-webgl2']);
    const tab = await plain.tab();
    await go(tab, 'http://' + testPage + '/');
    const missing = await until(tab, '!document.getElementById("message").hidden && ' +
                                     'document.getElementById("message-title").textContent', 30);
    if (missing != 'WebGL 2 is missing') throw new Error('without WebGL 2 the page says: "' + missing + '"');
    const failing = await browser.tab();
    await browser.send('Network.enable', {}, failing.session);
    await browser.send('Network.setBlockedURLs', { urls: ['*.data'] }, failing.session);
    await go(failing, 'http://' + testPage + '/');
    const shown = await until(failing, '!document.getElementById("message").hidden && ' +
                                       'document.getElementById("message-title").textContent + " / " + ' +
                                       '!document.getElementById("message-button").hidden', 30);
    if (shown != 'The game could not be downloaded / true') throw new Error('a failed download shows: ' + shown);
    await browser.send('Target.closeTarget', { targetId: failing.target });
    await plain.close();
  });

  const test = await browser.tab();
  await check('a tap on the house ad opens its store page in a new tab, traced as on the desktop', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=1_AD');
    await waitFor(test, /^SHOW ADS_IMG$/, 60);
    await frames(test, 40);
    await tap(test, ...screenPoint(360, 690));
    const url = (await waitFor(test, /^\[trace\] \S+ \S+ url (https:\/\/\S+)$/, 30))[1];
    for (let i = 0; i < 50 && !browser.opened.some((o) => o.url == url); ++i) await new Promise((r) => setTimeout(r, 100));
    const opened = browser.opened.filter((o) => o.url == url);
    // The new tab came to the front and hid the test page (its frames stop): it goes, and the test
    // page is shown again for the checks after this one.
    for (const id of new Set(browser.opened.map((o) => o.id))) await browser.send('Target.closeTarget', { targetId: id }).catch(() => {});
    await browser.send('Page.bringToFront', {}, test.session);
    if (!opened.length) throw new Error('no tab opened at ' + url + ' (tabs: ' + browser.opened.map((o) => o.url) + ')');
    if (await evaluate(test, 'Module.SDL2.audioContext.state') != 'running')
      throw new Error('the sound\'s audio context is not running after a tap');
  });

  await check('Back opens the lobby\'s exit panel; its Quit shows "Thanks for playing"', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=Robby');
    await waitFor(test, /^\[trace\] \S+ \S+ scene Robby/, 60);
    await frames(test, 40);
    // A tap where nothing is (a browser keeps a page's history entry only once the player touched it).
    await tap(test, ...screenPoint(40, 1250));
    await frames(test, 5);
    await evaluate(test, 'history.back()');
    await frames(test, 40);
    await picture(test, 'lobby-exit-panel.png');
    await tap(test, ...screenPoint(360, 1280 - (640 - 196)));
    await waitFor(test, /^\[trace\] \S+ \S+ quit$/, 30);
    await until(test, '!document.getElementById("thanks").hidden', 10).catch(() => {
      throw new Error('no "Thanks for playing"');
    });
    await picture(test, 'thanks.png');
  });

  await check('fetch reaches a service on another origin that allows it, and one that does not is one error line', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=1_AD&set=play_services_base=http://' + withCors);
    await waitFor(test, new RegExp('http_done http://' + withCors + '/v1/sign-in 200 '), 60);
    await go(test, testOrigin + '/test.html?trace&scene=1_AD&set=play_services_base=http://' + withoutCors);
    const m = await waitFor(test, new RegExp('http_fail http://' + withoutCors + '/v1/sign-in (.*)'), 60);
    if (!/the browser could not fetch/.test(m[1])) throw new Error('the refusal said: ' + m[1]);
  });

  const passed = results.filter((ok) => ok).length, failed = results.length - passed;
  console.log('smoke-web: ' + passed + ' passed, ' + failed + ' failed (pictures in ' + OUT + ')');
  await finish(failed ? 1 : 0);
})().catch((e) => {
  console.log('smoke-web: cannot run: ' + (e.stack || e));
  return finish(1);
});
