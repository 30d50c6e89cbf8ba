'use strict';
// The test page's life in a phone's browser, by touch only (the page's frames held by the test, its
// virtual clock one frame per animation frame):
//   - reloaded with the network off (its server gone and the tab offline), it starts from its
//     service worker and plays a match;
//   - reloaded at 30 moments drawn from a seeded random during autoplayed matches, the store opens
//     after each, and its best score is never below the last one whose sync to IndexedDB had
//     finished before the reload (FLICK_RELOAD_SEED=N replays a run, =random draws one; the seed is in
//     every message);
//   - hidden during a match (another tab brought to the front, as when the player switches apps:
//     the browser itself makes the page hidden and fires visibilitychange), the match is paused when
//     the player comes back; the browser's Back (history.back(), the entry the page keeps) opens the
//     pause panel too.
const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { Browser } = require('./lib/browser');
const { colours } = require('./lib/picture');
const { Game, frameOf } = require('./lib/game');
const { WebServer, ROOT } = require('./lib/server');

const WEB_BUILD = process.env.FLICK_WEB_BUILD || path.join(ROOT, 'build-web');
const FAST = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
const MATCH = 'scenes/Match.scene';
const w = Game.widget;
const SETTLE = frameOf(0.6);
// The reloads' and the offline match's phone draws a thirty-sixth of the pixels (one device pixel per
// CSS pixel, the canvas at half of that): what they test is the store and the service worker, not
// the picture, and SwiftShader's frames are what the time goes on.
const LIGHT = 'render-scale=0.5';
const LIGHT_PHONE = { deviceScaleFactor: 1 };

let browser;
before(async () => {
  browser = await Browser.launch({ args: FAST });
});
after(async () => {
  if (browser) await browser.close();
});

// A small, seeded random: the same seed gives the same moments.
function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const errorLines = (game) => game.log.filter((l) => l.startsWith('error: '));

describe('the test page', () => {
  let server, game;
  before(async () => {
    server = await WebServer.start(path.join(WEB_BUILD, 'www-test'));
    game = new Game(await browser.phonePage({ held: true, own: true }), server.origin);
  });
  after(async () => {
    if (game) await game.page.browserContext().close();
    if (server) await server.stop();
  });

  test('hidden during a match, it is paused when the player comes back; Back opens the pause panel', async () => {
    await game.open('trace&scene=Match&seed=3');
    const match = await game.run('scene Match');
    // A touch before the ball is in play, in the stands: the browser keeps the page's history entry
    // only once the player has touched the page.
    await game.tap({ x: 360, y: 1200 });
    await game.advance(frameOf(3.5));
    const pausePanel = async (name) => {
      const p = await game.picture(name);
      // The panel's navy around its buttons (they cover a third of it), Resume green, Restart blue.
      assert.ok(p.share(p.at(w(MATCH, 'UI_PAUSE/Panel'), 20), colours.navy) > 0.45, `${name}: the pause panel`);
      assert.ok(p.share(p.at(w(MATCH, 'UI_PAUSE/Resume'), 10), colours.green) > 0.7, `${name}: Resume`);
      assert.ok(p.share(p.at(w(MATCH, 'UI_PAUSE/Restart'), 10), colours.blue) > 0.7, `${name}: Restart`);
    };
    const playing = await game.picture('page_01_match');
    assert.ok(playing.share(playing.at(w(MATCH, 'UI_PAUSE/Panel'), 20), colours.navy) < 0.3, 'no pause panel yet');
    assert.ok(playing.share(playing.at(w(MATCH, 'UI_PAUSE/Resume'), 10), colours.green) < 0.3, 'no Resume yet');

    // The page hidden: its frames stop (the browser runs none for a hidden page), the events wait
    // in the page's queue, and the game sees the focus go and come back in its next frame.
    const show = await game.phone.hide();
    assert.equal(await game.page.evaluate(() => document.visibilityState), 'hidden');
    await show();
    assert.equal(await game.page.evaluate(() => document.visibilityState), 'visible');
    await game.advance(SETTLE);
    const frozenAt = await game.phone.frame();
    await pausePanel('page_02_paused_when_hidden');
    // Still paused seconds later: the panel waits for the player.
    await game.advance(frameOf(3));
    await pausePanel('page_02_still_paused');
    await game.tapWidget(MATCH, 'UI_PAUSE/Resume');
    const resumed = await game.run('ui_click UI_PAUSE/Resume', { from: match.at });
    assert.ok(resumed.frame > 0 && (await game.phone.frame()) > frozenAt);

    // Back, in play again: the pause panel.
    await game.advance(frameOf(1.5));
    await game.page.evaluate(() => history.back());
    await game.advance(SETTLE);
    await pausePanel('page_03_paused_by_back');
    // Back on the panel resumes, as the back key does on the desktop.
    await game.page.evaluate(() => history.back());
    await game.run('ui_click UI_PAUSE/Resume', { from: resumed.at + 1 });
    assert.deepEqual(errorLines(game), []);
  });

  test('reloaded at 30 seeded moments of autoplayed matches, the store opens and keeps every synced best', async (t) => {
    // A fixed seed by default, so that the test command's outcome does not hang on a draw (one whose
    // moments all come before any best is synced would test nothing); FLICK_RELOAD_SEED=random draws
    // one, FLICK_RELOAD_SEED=N replays one.
    const asked = process.env.FLICK_RELOAD_SEED || '20270101';
    const seed = asked === 'random' ? Math.floor(Math.random() * 1e9) : Number(asked);
    t.diagnostic(`reload moments: seed ${seed} (FLICK_RELOAD_SEED=${seed} scripts/test-browser.sh replays them)`);
    const random = mulberry32(seed);
    const say = (what) => `seed ${seed}: ${what}`;
    // The 30 moments, each a frame of the match that starts after a load: into the match, its game
    // over and the syncs after it (at about 19 s), the start of the next one. They are shared out
    // among three phones that run side by side, each with a store of its own (its page's origin on
    // a server of its own), moment i on phone i % 3: the same seed replays the same reloads.
    const moments = Array.from({ length: 30 }, () => Math.floor(random() * frameOf(24)));
    const PHONES = 3;
    const outcomes = await Promise.all(Array.from({ length: PHONES }, async (_, k) => {
      const own = await WebServer.start(path.join(WEB_BUILD, 'www-test'));
      const page = new Game(await browser.phonePage({ ...LIGHT_PHONE, held: true, own: true }), own.origin);
      try {
        let durable = 0;  // the best score whose sync had finished, as far as the test has seen
        let shown = 0;  // the best the game has reported
        const mine = moments.map((m, i) => ({ m, i })).filter(({ i }) => i % PHONES === k);
        for (let n = 0; n <= mine.length; ++n) {
          await page.open(`trace&autoplay&matches=50&scene=Match&seed=${(seed % 1000) + n * PHONES + k}&${LIGHT}`);
          await page.run('scene Match');
          await page.drain();
          if (n > 0) {
            // The store opened: the record was read back and nothing was refused; the copy IndexedDB
            // holds opens in the native inspector, with a best no lower than the durable one.
            const { m, i } = mine[n - 1];
            const where = `phone ${k}, reload ${i} at frame ${m}`;
            assert.ok(page.log.includes('Data Load : 기존데이터'), say(`${where}: the save record was not read back`));
            assert.deepEqual(errorLines(page), [], say(where));
            const record = await page.storedRecord();
            assert.ok(record, say(`${where}: IndexedDB holds no save record`));
            assert.ok(record.MAX_SCORE >= durable, say(`${where}: best ${record.MAX_SCORE}, below the synced ${durable}`));
          }
          if (n === mine.length) break;
          const end = (await page.phone.frame()) + mine[n].m;
          for (let now = await page.phone.frame(); now < end; now = await page.phone.frame()) {
            // A look every 2 s of the game's, and one at the moment itself.
            await page.phone.untilFrame(Math.min(end, now + 120));
            // The log first, then the count of pending syncs: a best the game reported before the
            // count was taken was written (and its sync begun) before it, so none pending means it
            // is in IndexedDB.
            await page.drain();
            const bests = page.log.map((l) => /^play services: best on best_score is (\d+)/.exec(l)).filter(Boolean);
            const best = bests.length ? Number(bests[bests.length - 1][1]) : 0;
            shown = Math.max(shown, best);
            if ((await page.pendingSyncs()) === 0) durable = Math.max(durable, shown);
          }
        }
        return { shown, durable };
      } finally {
        await page.page.browserContext().close();
        await own.stop();
      }
    }));
    t.diagnostic(`seed ${seed}: moments ${moments.join(' ')}; best and last durable best of each phone: ` +
      outcomes.map((o) => `${o.shown}/${o.durable}`).join(' '));
    assert.ok(outcomes.some((o) => o.durable > 0), say('no best score was ever synced: the moments tested nothing'));
  });
});

describe('with the network off', () => {
  test('the test page starts from its service worker and plays a match', async () => {
    const server = await WebServer.start(path.join(WEB_BUILD, 'www-test'));
    const game = new Game(await browser.phonePage({ ...LIGHT_PHONE, held: false, own: true }), server.origin);
    try {
      await game.open('trace&scene=Robby');
      await game.run('scene Robby');
      assert.ok(await game.page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active)), 'a service worker');
      await game.phone.offline(true);
      await server.stop();
      await game.open(`trace&autoplay&matches=1&scene=Match&seed=4&${LIGHT}`);
      await game.run('scene Match');
      const over = await game.run('log Gameover');
      await game.run(/^log play services: best on best_score is \d+/, { from: over.at });
      assert.ok(await game.page.evaluate(() => !!navigator.serviceWorker.controller), 'the page came from its service worker');
      const picture = await game.picture('offline_match_over');
      assert.ok(picture.share(picture.at(w(MATCH, 'UI_OVER/Panel'), 20), colours.navy) > 0.6, 'the game-over panel');
      assert.deepEqual(errorLines(game), []);
    } finally {
      await game.page.browserContext().close();
      await server.stop();
    }
  });
});
