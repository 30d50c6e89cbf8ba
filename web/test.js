// test.js — the test page (test.html, built into build-web/www-test/ only, never into the player's
// www/): the game as on the player's page, with the headless player's options taken from the
// page's address and the headless player's virtual clock. The player's page reads nothing from its
// address: a `set` there could point a player's sign-in, secret and all, at another host.
//
// The interface, for tests that drive the page:
//
//   test.html?autoplay&matches=2&seed=7&scene=Opening&set=NAME=VALUE&set=NAME2=VALUE2&trace
//
//   autoplay            --autoplay: the bot plays through the same pointer as a player
//   matches=N           --matches N (with autoplay)
//   seed=N              --seed N
//   scene=NAME          --scene NAME
//   set=NAME=VALUE      --set NAME=VALUE (repeatable)
//   render-scale=S      --render-scale S
//   msaa=N              --msaa N
//   trace               --trace: every trace line goes to the console as console.log("[trace] " + line),
//                       one call per line, in the format of the headless player's --trace file
//                       ("FRAME TIME EVENT ARGS"; the game's log lines are in it as "log TEXT")
//   clock=real          the real clock, as on the player's page (default: the virtual clock, every
//                       animation frame one frame of 1/60 s, so a touch drag gives the same force as
//                       the same drag in the headless player)
//
// Any other name is refused: the page says so and does not start. The game's own log goes to the
// console (console.log; its error lines begin with "error: ", Emscripten's warnings use console.warn).
//
// What the page tells a test, besides the console:
//   Module.flickStore.pending   syncs of the data folder handed to IndexedDB and not yet committed
//   Module.flickStore.idle()    a promise resolved when none is pending (what was written is durable)
//   document.getElementById('thanks').hidden   false once the game quit ("Thanks for playing")
(function () {
  'use strict';

  var FLAGS = {autoplay: '--autoplay'};
  var VALUES = {matches: '--matches', seed: '--seed', scene: '--scene', set: '--set', 'render-scale': '--render-scale',
                msaa: '--msaa'};

  // The trace device: bytes written to /dev/trace reach the console a line at a time.
  function traceDevice() {
    var FS = Module['FS'];
    var line = [];
    FS.createDevice('/dev', 'trace', null, function (byte) {
      if (byte === null || byte === undefined) return;
      if (byte != 10) {
        line.push(byte);
        return;
      }
      console.log('[trace] ' + new TextDecoder().decode(new Uint8Array(line)));
      line = [];
    });
  }

  function start() {
    var args = [];
    var virtualClock = true;
    var refused = [];
    var trace = false;
    new URLSearchParams(location.search).forEach(function (value, name) {
      if (FLAGS[name]) {
        args.push(FLAGS[name]);
      } else if (VALUES[name]) {
        args.push(VALUES[name], value);
      } else if (name == 'trace') {
        trace = true;
      } else if (name == 'clock' && (value == 'real' || value == 'virtual')) {
        virtualClock = value == 'virtual';
      } else {
        refused.push(name);
      }
    });
    if (refused.length) {
      document.getElementById('message-title').textContent = 'Unknown test options';
      document.getElementById('message-text').textContent = refused.join(', ');
      document.getElementById('loading').hidden = true;
      document.getElementById('message').hidden = false;
      return;
    }
    var preRun = [];
    if (trace) {
      args.push('--trace', '/dev/trace');
      preRun.push(traceDevice);
    }
    console.log('test page: flickgame ' + args.join(' ') + (virtualClock ? ' (virtual clock)' : ' (real clock)'));
    FlickPage.start({arguments: args, virtualClock: virtualClock, preRun: preRun});
  }

  window.FlickTestPage = {start: start};
})();
