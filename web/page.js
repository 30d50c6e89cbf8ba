// page.js — loads the game into its page (index.html, and the test page test.html through test.js):
//
//   1. WebGL 2 is checked first; without it the page says so and loads nothing.
//   2. The service worker (sw.js) is registered, so later visits start with no network.
//   3. The game's four files (its code, its WebAssembly, the package of assets and fonts, the
//      package's loader) are downloaded together, the bar showing bytes and percent of their whole
//      size (the page knows every file's name and size: the JSON block "flick-build"). A failed
//      download says so, with a button that tries again.
//   4. The game runs on the canvas. When it quits (the lobby's Quit, the promotion sheet's quit
//      switch), the page shows "Thanks for playing"; a tap there starts it again, once the data
//      folder's last sync has reached IndexedDB.
//
// FlickPage.start(options) starts it all; options (all optional, the test page's):
//   arguments     the game's command line (the player's page gives none)
//   virtualClock  true: every animation frame is one frame of 1/60 s of game time
//   preRun        functions run before the game starts (with Emscripten's Module ready)
(function () {
  'use strict';

  var build = JSON.parse(document.getElementById('flick-build').textContent);

  function element(id) { return document.getElementById(id); }

  function show(id) {
    ['loading', 'message', 'thanks'].forEach(function (panel) { element(panel).hidden = panel != id; });
  }

  // A message in place of the game; `retry` adds a button that loads the page again.
  function fail(title, text, retry) {
    element('message-title').textContent = title;
    element('message-text').textContent = text;
    var button = element('message-button');
    button.hidden = !retry;
    button.onclick = function () { location.reload(); };
    show('message');
  }

  function hasWebGl2() {
    try {
      var canvas = document.createElement('canvas');
      return !!(window.WebGL2RenderingContext && canvas.getContext('webgl2'));
    } catch (e) {
      return false;
    }
  }

  function megabytes(bytes) { return (bytes / 1e6).toFixed(1) + ' MB'; }

  function progress(received, total) {
    var percent = total ? Math.min(100, Math.floor(received * 100 / total)) : 0;
    element('bar-fill').style.width = percent + '%';
    element('loading-text').textContent = megabytes(received) + ' of ' + megabytes(total) + ' (' + percent + '%)';
  }

  // A file's bytes, counting them as they arrive (what arrives is the file itself, however the
  // server compressed it on the way).
  function download(file, counted) {
    return fetch(file.name).then(function (response) {
      if (!response.ok) throw new Error(file.name + ': HTTP ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          counted(buffer.byteLength);
          return new Uint8Array(buffer);
        });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var length = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) return;
          chunks.push(step.value);
          length += step.value.length;
          counted(step.value.length);
          return next();
        });
      }
      return next().then(function () {
        var bytes = new Uint8Array(length);
        var at = 0;
        chunks.forEach(function (chunk) {
          bytes.set(chunk, at);
          at += chunk.length;
        });
        return bytes;
      });
    });
  }

  function runScript(bytes) {
    var script = document.createElement('script');
    script.textContent = new TextDecoder().decode(bytes);
    document.body.appendChild(script);
  }

  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('page: the service worker could not be registered (' + e + '); the page needs the network');
    });
  }

  function ended(code) {
    if (code != 0) {
      fail('The game stopped', 'It ended with code ' + code + '. The browser console says why.', true);
      return;
    }
    show('thanks');
    var again = function (event) {
      event.preventDefault();
      element('thanks').removeEventListener('click', again);
      var store = window.Module && Module.flickStore;
      (store ? store.idle() : Promise.resolve()).then(function () { location.reload(); });
    };
    element('thanks').addEventListener('click', again);
  }

  function start(options) {
    options = options || {};
    if (!hasWebGl2()) {
      fail('WebGL 2 is missing', 'This game draws with WebGL 2, which this browser does not offer or has turned off. ' +
           'A current Chrome, Firefox, Safari or Edge has it.', false);
      return;
    }
    registerWorker();
    var files = [build.js, build.wasm, build.data, build.dataJs];
    var total = files.reduce(function (sum, f) { return sum + f.size; }, 0);
    var received = 0;
    progress(0, total);
    var counted = function (bytes) {
      received += bytes;
      progress(received, total);
    };
    Promise.all(files.map(function (file) { return download(file, counted); })).then(function (bytes) {
      var code = bytes[0], wasm = bytes[1], data = bytes[2], dataLoader = bytes[3];
      window.Module = {
        arguments: options.arguments || [],
        virtualClock: !!options.virtualClock,
        canvas: element('canvas'),
        wasmBinary: wasm.buffer,
        // The package loader asks for the package by the name it was built with.
        getPreloadedPackage: function () { return data.buffer; },
        locateFile: function (path) { return build.builtNames[path] || path; },
        preRun: (options.preRun || []).slice(),
        print: function (line) { console.log(line); },
        printErr: function (line) { console.warn(line); },
        onRuntimeInitialized: function () {
          show(null);
          delete Module.wasmBinary;  // compiled: the bytes are not needed again
        },
        onGameEnded: ended,
        onAbort: function (what) { fail('The game stopped', 'It failed: ' + what + '. Reloading starts it again.', true); }
      };
      element('canvas').focus();
      runScript(dataLoader);
      runScript(code);
    }).catch(function (e) {
      fail('The game could not be downloaded', String(e && e.message || e) + '. Check the connection and try again.', true);
    });
  }

  window.FlickPage = {start: start};
})();
