'use strict';
// The game in a phone's browser, played by touch on the test page (virtual clock, trace on the
// console), from a fresh profile, the way a player meets it:
//   - a German device (the EU notice accepted) and a Korean device (both boxes of the agreement
//     ticked): the house ad closed, the feed skipped, the logo, the lobby; two taps on the right
//     arrow, PLAY, the reference swipes as touch drags score 2 (a goal, a miss, a goal, with the
//     forces of the headless player's match), game over, the Lobby button, the interstitial closed
//     by a tap, the lobby with "2 (Rank 1)";
//   - then a reload: no consent screen, the best score and the skin kept.
// A picture is kept at each screen (build-web/artefacts/browser/) and checked by colour regions, as
// tests/app/windowed_flow_test.cpp checks the desktop's window.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { Browser } = require('./lib/browser');
const { colours } = require('./lib/picture');
const { Game, referenceSwipes, frameOf } = require('./lib/game');
const { LOGICAL } = require('./lib/layout');
const { WebServer, ROOT } = require('./lib/server');

const WEB_BUILD = process.env.FLICK_WEB_BUILD || path.join(ROOT, 'build-web');
const NATIVE = path.join(process.env.FLICK_NATIVE_BUILD || path.join(ROOT, 'build'), 'flickgame');
// The browser's frames run as fast as the page draws them: on the virtual clock the game is the
// same, only sooner.
const FAST = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];

const GDPR = 'scenes/GDPR_MARLWOODS.scene', AD = 'scenes/1_AD.scene', FEED = 'scenes/PROMO_FEED.scene';
const LOGO = 'scenes/PROMO_LOGO.scene', ROBBY = 'scenes/Robby.scene', MATCH = 'scenes/Match.scene';
const w = Game.widget;
// A control takes no press in its first 0.3 s on screen: taps wait this long after a screen shows.
const SETTLE = frameOf(0.6);

// The headless player's reference match: the force of each swipe ("log (x, y, z)") and the outcome
// of each ball, to compare with the browser's.
function nativeReference() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'flick-reference-'));
  try {
    const trace = path.join(dir, 'trace');
    childProcess.execFileSync(NATIVE, ['--headless', '--scene', 'Match', '--prefs', ':memory:', '--assets',
      path.join(ROOT, 'assets'), '--input', path.join(ROOT, 'tests', 'data', 'match', 'reference_swipes.input'),
      '--seconds', '19.8', '--trace', trace], { stdio: 'ignore', timeout: 60000 });
    return matchSummary(fs.readFileSync(trace, 'utf8').split('\n').map((l) => l.split(' ').slice(2).join(' ')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The swipes' forces and the balls' outcomes in a list of trace events.
function matchSummary(events) {
  const forces = events.filter((e) => /^log \(-?[\d.]+, -?[\d.]+, -?[\d.]+\)$/.test(e))
    .map((e) => e.slice(5, -1).split(', ').map(Number));
  const outcomes = events.filter((e) => e === 'banner GOAL' || e === 'banner MISS').map((e) => e.slice(7));
  return { forces, outcomes };
}

let server, browser, reference;
before(async () => {
  server = await WebServer.start(path.join(WEB_BUILD, 'www-test'));
  browser = await Browser.launch({ args: FAST });
  reference = nativeReference();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function consentGerman(game, name) {
  const scene = await game.run('scene GDPR_MARLWOODS');
  await game.run('log Language Type', { from: scene.at });
  await game.advance(SETTLE);
  const p = await game.picture(`${name}_01_notice`);
  assert.ok(p.share(p.at(w(GDPR, 'UI_0_ALL/UI_CHECKING_GDPR'), 20), colours.navy) > 0.7, 'the notice\'s panel');
  assert.ok(p.share(p.at(w(GDPR, 'UI_0_ALL/UI_CHECKING_GDPR/Accept'), 8), colours.green) > 0.6, 'the accept button');
  assert.ok(p.count(p.at(w(GDPR, 'UI_0_ALL/UI_CHECKING_GDPR/Body1')), colours.white) > 2000, 'the first paragraph');
  await game.tapWidget(GDPR, 'UI_0_ALL/UI_CHECKING_GDPR/Accept');
  await game.run('ui_click UI_0_ALL/UI_CHECKING_GDPR/Accept', { from: scene.at });
}

async function consentKorean(game, name) {
  const scene = await game.run('scene GDPR_MARLWOODS');
  await game.run('log Language Type', { from: scene.at });
  await game.advance(SETTLE);
  const box0 = w(GDPR, 'UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0'), box1 = w(GDPR, 'UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1');
  const before = await game.picture(`${name}_01_agreement`);
  assert.ok(before.count(before.at(w(GDPR, 'UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Document/Text')), colours.dark) > 3000,
    'the terms of service, in Korean');
  await game.tap(box0);
  await game.run('ui_click UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0', { from: scene.at });
  await game.advance(SETTLE);
  const ticked = await game.picture(`${name}_02_one_box`);
  const tick0 = w(GDPR, 'UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0/Tick0');
  const tick1 = w(GDPR, 'UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1/Tick1');
  assert.ok(ticked.count(ticked.at(tick0), colours.green) > 300, 'box 0\'s tick');
  assert.equal(ticked.count(ticked.at(tick1), colours.green), 0, 'box 1 is clear');
  await game.tap(box1);
  await game.run('ui_click UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1', { from: scene.at });
}

// From the consent screen's end to the lobby: the house ad closed, the feed skipped, the logo.
async function toLobby(game, name, from) {
  const ad = await game.run('scene 1_AD', { from });
  await game.run('log SHOW ADS_IMG', { from: ad.at });
  await game.advance(SETTLE);
  let p = await game.picture(`${name}_03_house_ad`);
  assert.ok(p.share(p.at(w(AD, 'AD_OB/Picture'), 4), colours.bright) > 0.6, 'the promoted game\'s picture');
  assert.ok(p.share(p.at(w(AD, 'AD_OB/Close'), 12), colours.red) > 0.5, 'the red close button');
  await game.tapWidget(AD, 'AD_OB/Close');
  const feed = await game.run('scene PROMO_FEED', { from: ad.at });
  await game.run(/^http_done .*\/files\/[0-9a-f-]+\/data 200/, { from: feed.at });
  await game.advance(SETTLE);
  p = await game.picture(`${name}_04_feed`);
  assert.ok(p.share(p.at(w(FEED, 'Panel/Picture'), 4), colours.bright) > 0.6, 'the feed\'s picture');
  assert.ok(p.share(p.at(w(FEED, 'Panel/Skip'), 12), colours.blue) > 0.5, 'the Skip button');
  await game.tapWidget(FEED, 'Panel/Skip');
  const logo = await game.run('scene PROMO_LOGO', { from: feed.at });
  await game.advance(frameOf(1));
  p = await game.picture(`${name}_05_logo`);
  assert.ok(p.count(p.at(w(LOGO, 'Logo')), colours.gold) > 5000, 'the badge');
  const lobby = await game.run('scene Robby', { from: logo.at });
  // The lobby's best score is in: none yet on a first start, the stored one after a reload.
  await game.run(/^log (play services: no score|loadCurrentPlayerLeaderboardScoreSucceededEvent )/, { from: lobby.at });
  await game.advance(SETTLE);
  return lobby;
}

// The lobby's picture: PLAY and the Leaderboard button; the best score's white pixels.
async function lobbyPicture(game, name) {
  const p = await game.picture(name);
  assert.ok(p.share(p.at(w(ROBBY, 'UI_NORMAL/Bottom/Play'), 10), colours.green) > 0.6, 'the green PLAY button');
  assert.ok(p.share(p.at(w(ROBBY, 'UI_NORMAL/Bottom/Leaderboard'), 10), colours.blue) > 0.5, 'the Leaderboard button');
  return p.count(p.at(w(ROBBY, 'UI_NORMAL/Top/Score')), colours.white);
}

// PLAY, the reference swipes, game over, the Lobby button, the interstitial closed: the new best.
async function playReferenceMatch(game, name, from) {
  const play = await game.tapWidget(ROBBY, 'UI_NORMAL/Bottom/Play');
  const pressed = await game.run('ui_select UI_NORMAL/Bottom/Play', { from });
  const clicked = await game.run('ui_click UI_NORMAL/Bottom/Play', { from });
  // Page frames against the game's: the game selected the button in the frame that saw the press and
  // clicked it in the frame that saw the release.
  const offset = play[play.length - 1].at - clicked.frame;
  assert.equal(play[0].at - pressed.frame, offset, 'one game frame per page frame');
  const match = await game.run('scene Match', { from: clicked.at });
  const start = match.frame + offset;
  const picture = (what, seconds) => game.picture(`${name}_${what}`, start + frameOf(seconds));
  let p = await picture('07_match', 3.8);
  assert.ok(p.share(p.at(w(MATCH, 'UI_GAME/Bar'), 6), colours.dark) > 0.5, 'the HUD\'s panel');
  assert.ok(p.count(p.at(w(MATCH, 'UI_GAME/Pause')), colours.white) > 150, 'the pause button');
  const drags = referenceSwipes();
  const landed = [];
  for (const drag of drags) {
    const arrived = await game.drag(drag, start + drag[0].frame);
    landed.push(arrived.map((t) => t.frame));
    if (drag === drags[0]) {
      p = await picture('08_goal', 5.5);
      const banner = w('templates/EF_GOAL.template', 'EF_GOAL/Banner');
      assert.ok(p.count(p.at(banner), colours.gold) > 4000, 'GOAL!');
    } else if (drag === drags[1]) {
      p = await picture('09_miss', 11.7);
      assert.ok(p.count(p.at(w('templates/EF_MISS.template', 'EF_MISS/Banner')), colours.salmon) > 3000, 'MISS');
    }
  }
  const over = await game.run('log Gameover', { from: match.at });
  p = await picture('10_game_over', 19.8);
  assert.ok(p.share(p.at(w(MATCH, 'UI_OVER/Panel'), 20), colours.navy) > 0.6, 'the game-over panel');
  assert.ok(p.share(p.at(w(MATCH, 'UI_OVER/NEWOB'), 8), colours.gold) > 0.6, 'NEW BEST!');
  // Each drag took as many frames from press to release as the script's swipe, and the game made
  // the same shots of them as the headless player: the same outcomes, forces within a pixel's worth.
  assert.deepEqual(landed.map((f) => f[f.length - 1]), drags.map((d) => d[d.length - 1].frame - d[0].frame));
  const played = matchSummary(game.trace.slice(match.at, over.at + 1).map((e) => e.event));
  assert.deepEqual(played.outcomes, ['GOAL', 'MISS', 'GOAL']);
  assert.deepEqual(played.outcomes, reference.outcomes);
  assert.equal(played.forces.length, reference.forces.length);
  played.forces.forEach((f, i) => f.forEach((v, k) => {
    const r = reference.forces[i][k];
    assert.ok(Math.abs(v - r) <= Math.max(6, Math.abs(r) * 0.02), `swipe ${i}: force ${f} against ${reference.forces[i]}`);
  }));
  assert.equal(game.events('log Goal').length, 2, 'the reference swipes score twice');

  await game.advance(SETTLE);
  await game.tapWidget(MATCH, 'UI_OVER/Main');
  await game.run('scene Loading_torobby', { from: over.at });
  // The interstitial is shown as the match is left, and stays over the lobby until it is closed.
  const shown = await game.run('ad shown interstitial', { from: over.at });
  const lobby = await game.run('scene Robby', { from: shown.at });
  await game.advance(SETTLE);
  p = await game.picture(`${name}_11_interstitial`);
  const close = { x: LOGICAL.width - 64 - 44, y: LOGICAL.height - 64 - 44, width: 88, height: 88 };
  assert.ok(p.share(p.at(close), colours.dark) > 0.4, 'the interstitial\'s close button');
  assert.ok(p.share(p.at(w(ROBBY, 'UI_NORMAL/Bottom/Play'), 10), colours.green) < 0.3, 'the lobby is under the ad');
  await game.tap({ x: LOGICAL.width - 64, y: LOGICAL.height - 64 });
  await game.run('ad dismissed interstitial', { from: lobby.at });
  await game.run(/^log play services: best on best_score is 2, rank 1$/, { from: over.at });
  await game.advance(SETTLE);
  return lobby;
}

const DEVICES = [
  { name: 'german', languages: ['de-DE', 'de'], consent: consentGerman },
  { name: 'korean', languages: ['ko-KR', 'ko'], consent: consentKorean },
];

for (const device of DEVICES) {
  describe(`a ${device.name} phone`, () => {
    let game, bestShown;
    before(async () => {
      game = new Game(await browser.phonePage({ languages: device.languages, held: true, own: true }), server.origin);
    });
    after(async () => {
      if (game) await game.page.browserContext().close();
    });

    test('plays the whole path by touch: consent, promotion, lobby, a match of 2, the interstitial, the new best', async () => {
      await game.open('trace&seed=3');
      await device.consent(game, device.name);
      const lobby = await toLobby(game, device.name, 0);
      const bestBefore = await lobbyPicture(game, `${device.name}_06_lobby`);
      for (let i = 0; i < 2; ++i) {
        await game.tapWidget(ROBBY, 'UI_NORMAL/Skin/Right');
        await game.advance(SETTLE);
      }
      assert.equal(game.events('ui_click UI_NORMAL/Skin/Right').length, 2);
      const back = await playReferenceMatch(game, device.name, lobby.at);
      const bestAfter = await lobbyPicture(game, `${device.name}_12_lobby_again`);
      bestShown = bestAfter;
      assert.ok(bestAfter > bestBefore * 2, `"2 (Rank 1)" is wider than "0" (${bestAfter} white pixels against ${bestBefore})`);
      assert.deepEqual(game.events('scene '), ['scene Opening', 'scene GDPR_MARLWOODS', 'scene 1_AD', 'scene PROMO_FEED',
        'scene PROMO_LOGO', 'scene Robby', 'scene Loading_togame', 'scene Match', 'scene Loading_torobby', 'scene Robby']);
      assert.ok(back);
      assert.deepEqual(game.log.filter((l) => l.startsWith('error: ')), []);
    });

    test('keeps the consent, the best score and the skin across a reload', async () => {
      await game.page.evaluate(() => Module.flickStore.idle());
      const record = await game.storedRecord();
      assert.equal(record.MAX_SCORE, 2);
      assert.equal(record.Equiped_Skin, 3, 'two taps on the right arrow from skin 1');
      await game.reload();
      const lobby = await toLobby(game, `${device.name}_reload`, 0);
      const best = await lobbyPicture(game, `${device.name}_13_lobby_reloaded`);
      assert.ok(Math.abs(best - bestShown) <= bestShown * 0.1, `the lobby shows the same best (${best} white pixels against ${bestShown})`);
      assert.equal((await game.storedRecord()).Equiped_Skin, 3, 'the skin is kept');
      assert.deepEqual(game.events('scene ').slice(0, 2), ['scene Opening', 'scene 1_AD'], 'no consent asked again');
      assert.ok(lobby);
      assert.deepEqual(game.log.filter((l) => l.startsWith('error: ')), []);
    });
  });
}
