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
//   4. the test page autoplays a match; after a reload the lobby shows the best score it saved, read from
//      the store IndexedDB kept (the preference store and the in-process leaderboard's);
//   5. HTTP by fetch: the game signs in at a flickgame-services on another origin that lists the page's
//      origin in cors_origins, and one that lists none is refused with one clear line.
// Prints one line per check, "N passed, N failed", and leaves pictures in OUT_DIR. Exit 0 when all passed.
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
          if (info.type == 'page' && /^https?:\/\/(?!127\.0\.0\.1)/.test(info.url)) this.opened.push(info.url);
        }
        this.listeners.forEach((listen) => listen(m));
      }
    };
    await this.send('Target.setDiscoverTargets', { discover: true });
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
    const tab = { session: sessionId, lines: [], browser: this };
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

// A tap at CSS pixels (x, y), by touch events as a finger makes them.
async function tap(tab, x, y) {
  const send = (type, points) => tab.browser.send('Input.dispatchTouchEvent', { type, touchPoints: points }, tab.session);
  await send('touchStart', [{ x, y }]);
  await new Promise((r) => setTimeout(r, 120));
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

let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    console.log('smoke-web: ok    ' + name);
    passed++;
  } catch (e) {
    console.log('smoke-web: FAIL  ' + name + '\n    ' + String(e.stack || e).split('\n').join('\n    '));
    failed++;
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
    await new Promise((r) => setTimeout(r, 2000));
    const missing = await evaluate(tab, 'document.getElementById("message-title").textContent');
    if (missing != 'WebGL 2 is missing') throw new Error('without WebGL 2 the page says: "' + missing + '"');
    const failing = await browser.tab();
    await browser.send('Network.enable', {}, failing.session);
    await browser.send('Network.setBlockedURLs', { urls: ['*.data'] }, failing.session);
    await go(failing, 'http://' + testPage + '/');
    await new Promise((r) => setTimeout(r, 3000));
    const failed = await evaluate(failing, 'document.getElementById("message-title").textContent + " / " + ' +
                                           '!document.getElementById("message-button").hidden');
    if (failed != 'The game could not be downloaded / true') throw new Error('a failed download shows: ' + failed);
  });

  const test = await browser.tab();
  await check('a tap on the house ad opens its store page in a new tab, traced as on the desktop', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=1_AD');
    await waitFor(test, /^SHOW ADS_IMG$/, 60);
    await new Promise((r) => setTimeout(r, 500));
    await tap(test, ...screenPoint(360, 690));
    const url = (await waitFor(test, /^\[trace\] \S+ \S+ url (https:\/\/\S+)$/, 10))[1];
    await new Promise((r) => setTimeout(r, 1000));
    if (!browser.opened.includes(url)) throw new Error('no tab opened at ' + url + ' (tabs: ' + browser.opened + ')');
    if (await evaluate(test, 'Module.SDL2.audioContext.state') != 'running')
      throw new Error('the sound\'s audio context is not running after a tap');
  });

  await check('Back opens the lobby\'s exit panel; its Quit shows "Thanks for playing"', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=Robby');
    await waitFor(test, /^\[trace\] \S+ \S+ scene Robby/, 60);
    await new Promise((r) => setTimeout(r, 1000));
    // A tap where nothing is (a browser keeps a page's history entry only once the player touched it).
    await tap(test, ...screenPoint(40, 1250));
    await new Promise((r) => setTimeout(r, 300));
    await evaluate(test, 'history.back()');
    await new Promise((r) => setTimeout(r, 1500));
    await picture(test, 'lobby-exit-panel.png');
    await tap(test, ...screenPoint(360, 1280 - (640 - 196)));
    await waitFor(test, /^\[trace\] \S+ \S+ quit$/, 10);
    await new Promise((r) => setTimeout(r, 500));
    if (await evaluate(test, 'document.getElementById("thanks").hidden')) throw new Error('no "Thanks for playing"');
    await picture(test, 'thanks.png');
  });

  let best = null;
  await check('an autoplayed match\'s best score is read back from IndexedDB after a reload', async () => {
    await go(test, testOrigin + '/test.html?trace&autoplay&scene=Opening&matches=1&seed=3');
    best = (await waitFor(test, /^play services: best on best_score is (\d+), rank 1$/, 240))[1];
    await waitFor(test, /^\[trace\] \S+ \S+ quit$|^Gameover$/, 30);
    await evaluate(test, 'Module.flickStore.idle().then(() => Module.flickStore.pending)');
    await go(test, testOrigin + '/test.html?trace');
    await waitFor(test, /^Data Load : /, 90);
    const m = await waitFor(test, /leaderboard=best_score rank=1 score=(\d+)/, 30);
    if (m[1] != best) throw new Error('the lobby read back best ' + m[1] + ', the match saved ' + best);
    await picture(test, 'lobby-after-reload.png');
  });

  await check('fetch reaches a service on another origin that allows it, and one that does not is one error line', async () => {
    await go(test, testOrigin + '/test.html?trace&scene=1_AD&set=play_services_base=http://' + withCors);
    await waitFor(test, new RegExp('http_done http://' + withCors + '/v1/sign-in 200 '), 60);
    await go(test, testOrigin + '/test.html?trace&scene=1_AD&set=play_services_base=http://' + withoutCors);
    const m = await waitFor(test, new RegExp('http_fail http://' + withoutCors + '/v1/sign-in (.*)'), 60);
    if (!/the browser could not fetch/.test(m[1])) throw new Error('the refusal said: ' + m[1]);
  });

  console.log('smoke-web: ' + passed + ' passed, ' + failed + ' failed (pictures in ' + OUT + ')');
  await finish(failed ? 1 : 0);
})().catch((e) => {
  console.log('smoke-web: cannot run: ' + (e.stack || e));
  return finish(1);
});
