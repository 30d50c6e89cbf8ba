// web_store.js — keeps the game's data folder in IndexedDB (linked into the browser's build with
// --pre-js; persisted_pref_store.h is the game's side of it).
//
// The folder is /data/flickgame: XDG_DATA_HOME is /data, so the preference store
// (prefs.sqlite3), the in-process leaderboard's store (prefs-services.sqlite3) and the device id
// are made there, as under ~/.local/share/flickgame on a desktop.
//
//   - Before the game starts, the files IndexedDB keeps are written into the folder.
//   - Module.flickStore.sync() — called by the game after every write to its store that
//     committed and after every frame, and by the page when it is hidden or left — looks for files
//     that changed since the last sync (their time, size, and, for a file written in the very
//     millisecond of the last copy, their bytes). If any did, it copies every file of the folder
//     and replaces IndexedDB's copy with them in ONE transaction: IndexedDB holds one copy of the
//     folder or the next, never a database from one and a journal from another.
//   - Module.flickStore.pending: syncs handed to IndexedDB and not yet committed there;
//     Module.flickStore.idle(): a promise resolved once none is pending (a write is durable when
//     the sync after it has committed).
// Where IndexedDB cannot be opened (some private modes), one line says so and the visit keeps
// its files in memory only.
(function () {
  var FOLDER = '/data/flickgame';
  var DATABASE = 'flickgame';
  var FILES = 'files';
  var db = null;
  var known = {};  // name: {time, size, bytes, taken}: the folder as the last sync copied it
  var waiters = [];
  var store = {pending: 0, kept: false};
  Module['flickStore'] = store;

  function settle() {
    if (store.pending) return;
    var ready = waiters;
    waiters = [];
    ready.forEach(function (resolve) { resolve(); });
  }

  store.idle = function () {
    return new Promise(function (resolve) {
      waiters.push(resolve);
      settle();
    });
  };

  function names() {
    return FS.readdir(FOLDER).filter(function (name) {
      return name != '.' && name != '..' && FS.isFile(FS.stat(FOLDER + '/' + name).mode);
    });
  }

  function same(a, b) {
    if (a.length != b.length) return false;
    for (var i = 0; i < a.length; i++)
      if (a[i] != b[i]) return false;
    return true;
  }

  // Whether any file was made, changed or removed since the last copy.
  function changed(now) {
    var present = names();
    if (present.length != Object.keys(known).length) return true;
    return present.some(function (name) {
      var k = known[name];
      if (!k) return true;
      var stat = FS.stat(FOLDER + '/' + name);
      if (stat.mtime.getTime() != k.time || stat.size != k.size) return true;
      // A write in the millisecond the copy was taken leaves the time as it was: compare the bytes
      // once, after which any later write shows in the time.
      if (k.taken != k.time) return false;
      if (!same(FS.readFile(FOLDER + '/' + name), k.bytes)) return true;
      if (now > k.taken) k.taken = now;
      return false;
    });
  }

  store.sync = function () {
    if (!db) return;
    var now = Date.now();
    if (!changed(now)) return;
    var copy = {};
    names().forEach(function (name) {
      var path = FOLDER + '/' + name;
      var bytes = FS.readFile(path);
      var stat = FS.stat(path);
      copy[name] = {time: stat.mtime.getTime(), size: bytes.length, bytes: bytes, taken: now};
    });
    known = copy;
    var transaction;
    try {
      transaction = db.transaction(FILES, 'readwrite');
      var files = transaction.objectStore(FILES);
      files.clear();
      Object.keys(copy).forEach(function (name) { files.put(copy[name].bytes, name); });
    } catch (e) {
      failed(e);
      return;
    }
    store.pending++;
    transaction.oncomplete = function () {
      store.pending--;
      settle();
    };
    transaction.onabort = function () {
      store.pending--;
      failed(transaction.error);
      settle();
    };
  };

  // The next sync copies the folder again, whatever changed.
  function failed(error) {
    err('store: IndexedDB did not take the data folder (' + error + '); the next write tries again');
    known = {};
  }

  function load(done) {
    var request;
    try {
      request = indexedDB.open(DATABASE, 1);
    } catch (e) {
      done(e);
      return;
    }
    request.onupgradeneeded = function () { request.result.createObjectStore(FILES); };
    request.onerror = function () { done(request.error); };
    request.onsuccess = function () {
      var opened = request.result;
      var read = opened.transaction(FILES, 'readonly').objectStore(FILES);
      var keys = read.getAllKeys();
      var values = read.getAll();
      values.onerror = function () { done(values.error); };
      values.onsuccess = function () {
        keys.result.forEach(function (name, i) {
          var bytes = new Uint8Array(values.result[i]);
          FS.writeFile(FOLDER + '/' + name, bytes);
        });
        db = opened;
        // The folder as it was read is what IndexedDB holds already.
        names().forEach(function (name) {
          var path = FOLDER + '/' + name;
          var stat = FS.stat(path);
          known[name] = {time: stat.mtime.getTime(), size: stat.size, bytes: FS.readFile(path), taken: stat.mtime.getTime()};
        });
        done(null);
      };
    };
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['XDG_DATA_HOME'] = '/data';
    FS.mkdirTree(FOLDER);
    addRunDependency('flickStore');
    load(function (error) {
      if (error) err('store: IndexedDB cannot be opened (' + error + '); this visit keeps nothing');
      store.kept = !!db;
      removeRunDependency('flickStore');
    });
  });

  // The page may be going away for good: whatever changed since the last sync goes now.
  if (typeof window == 'object') {
    window.addEventListener('pagehide', function () { store.sync(); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) store.sync();
    });
  }
})();
