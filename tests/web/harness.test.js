'use strict';
// The browser harness itself, on a page of its own (fixtures/harness/): the browser has WebGL 2, a
// page served by flickgame-services on loopback is a phone, touches arrive where and in the frame
// they are aimed at, a picture is read back by colour regions, and the page can be hidden and taken
// off the network. When one of these fails, the game's browser tests cannot be trusted either.
const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { Browser, webgl2, PHONE } = require('./lib/browser');
const { Picture, colours } = require('./lib/picture');
const { Screen } = require('./lib/layout');
const { WebServer } = require('./lib/server');

let browser, server;
before(async () => {
  server = await WebServer.start(path.join(__dirname, 'fixtures', 'harness'));
  browser = await Browser.launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function openPhone(options) {
  const phone = await browser.phonePage(options);
  await phone.page.goto(`${server.origin}/`);
  await phone.frames(3);
  return phone;
}

test('the browser draws WebGL 2 on SwiftShader', async () => {
  const phone = await openPhone();
  const gl = await webgl2(phone.page);
  assert.ok(gl, 'WebGL 2 is missing: chromium needs --use-angle=swiftshader --enable-unsafe-swiftshader');
  assert.match(gl.version, /^WebGL 2\.0/);
  assert.match(gl.renderer, /SwiftShader/);
  await phone.page.close();
});

test('a page from flickgame-services on loopback is a phone in the device\'s languages', async () => {
  assert.match(server.origin, /^http:\/\/127\.0\.0\.1:\d+$/);
  const phone = await openPhone({ languages: ['ko-KR', 'ko'] });
  const seen = await phone.page.evaluate(() => ({
    width: innerWidth, height: innerHeight, ratio: devicePixelRatio, agent: navigator.userAgent,
    languages: navigator.languages, touchPoints: navigator.maxTouchPoints, coarse: matchMedia('(pointer: coarse)').matches,
    canvas: [document.getElementById('c').width, document.getElementById('c').height],
  }));
  assert.deepEqual([seen.width, seen.height, seen.ratio], [PHONE.width, PHONE.height, PHONE.deviceScaleFactor]);
  assert.match(seen.agent, /Android.*Mobile/);
  assert.deepEqual(seen.languages, ['ko-KR', 'ko']);
  assert.ok(seen.touchPoints > 0 && seen.coarse, 'a touch screen');
  assert.deepEqual(seen.canvas, [1170, 2532], 'the canvas at the device pixel ratio');
  await phone.page.close();
});

test('touch drags arrive where they are aimed, in the frames they are timed for, also on a slow page', async () => {
  const phone = await openPhone();
  const swipe = [{ x: 195, y: 606, frame: 0 }, { x: 200, y: 520, frame: 6 }, { x: 205, y: 430, frame: 12 },
    { x: 210.5, y: 380, frame: 15 }];
  for (const busy of [0, 40]) {
    if (busy) {
      // A page that spends 40 ms of each frame on its own work (a slow game frame).
      await phone.page.evaluate((ms) => {
        const spin = () => {
          const t = performance.now();
          while (performance.now() - t < ms);
          requestAnimationFrame(spin);
        };
        requestAnimationFrame(spin);
      }, busy);
      await phone.frames(2);
    }
    const got = await phone.drag(swipe);
    assert.deepEqual(got.map((t) => t.type), ['touchstart', 'touchmove', 'touchmove', 'touchmove', 'touchend'], `busy ${busy}`);
    assert.equal(got[0].frame, 0);
    assert.equal(got[2].frame, 12, `busy ${busy}: the moves keep their frames`);
    assert.equal(got[4].frame, 15, `busy ${busy}: the release comes 15 frames after the press`);
    assert.equal(got[3].frame, 14, 'the finger reaches the end the frame before it lifts');
    assert.deepEqual([got[0].x, got[0].y], [195, 606]);
    assert.deepEqual([got[3].x, got[3].y], [210.5, 380], 'fractions of a CSS pixel are kept');
    // The page's own handlers count the same frames between the events.
    const own = (await phone.page.evaluate(() => window.harness.touches)).slice(-5).map((t) => t.frame);
    assert.deepEqual(own.map((f) => f - own[0]), [0, 6, 12, 14, 15], `busy ${busy}: as the page counts its frames`);
  }
  const page = await phone.page.evaluate(() => window.harness.touches.map((t) => [t.type, t.fingers]));
  assert.ok(page.every(([, fingers]) => fingers <= 1), 'never a second finger');
  await phone.page.close();
});

test('a picture of the screen is read back by colour regions', async () => {
  const phone = await openPhone();
  const picture = Picture.decode(await phone.screenshot());
  assert.deepEqual([picture.width, picture.height], [1170, 2532]);
  // The logical screen letterboxed in the canvas: its top quarter is on the red half, its bottom
  // quarter on the blue one.
  const screen = new Screen({ left: 0, top: 0, width: PHONE.width, height: PHONE.height });
  const top = screen.pixels({ x: 0, y: 960, width: 720, height: 320 }, 3, 4);
  const bottom = screen.pixels({ x: 0, y: 0, width: 720, height: 320 }, 3, 4);
  assert.ok(picture.share(top, colours.red) > 0.99);
  assert.equal(picture.count(top, colours.blue), 0);
  assert.ok(picture.share(bottom, colours.blue) > 0.99);
  const whole = screen.pixels({ x: 0, y: 0, width: 720, height: 1280 }, 3);
  assert.deepEqual([whole.left, Math.round(whole.right)], [0, 1170], 'no bars beside');
  assert.ok(Math.abs(whole.top - (2532 - 1280 * 1170 / 720) / 2) < 0.01, 'bars above and below');
  await phone.page.close();
});

test('the page can be hidden and shown, and taken off the network', async () => {
  const phone = await openPhone();
  const show = await phone.hide();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const hidden = await phone.page.evaluate(() => ({ state: document.visibilityState, frame: window.harness.frame }));
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(hidden.state, 'hidden');
  assert.ok((await phone.page.evaluate(() => window.harness.frame)) - hidden.frame <= 1, 'no frames while hidden');
  await show();
  await phone.frames(2);
  assert.deepEqual(await phone.page.evaluate(() => window.harness.visibility), ['visible', 'hidden', 'visible']);

  await phone.offline(true);
  const offline = await phone.page.evaluate(() => fetch('/index.html', { cache: 'no-store' }).then(() => 'fetched', () => 'failed'));
  await phone.offline(false);
  const online = await phone.page.evaluate(() => fetch('/index.html', { cache: 'no-store' }).then((r) => r.status));
  assert.equal(offline, 'failed');
  assert.equal(online, 200);
  await phone.page.close();
});
