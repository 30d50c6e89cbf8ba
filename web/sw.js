// sw.js — the page's service worker: keeps this build's files, so the game starts and plays with no
// network (its services run in the game itself; what it would fetch from elsewhere fails as with
// --offline, and the game goes on).
//
// The cache is this build's (its name carries a version made of every file's hash): it is filled
// whole when the worker installs, and the caches of older builds are dropped when it takes over.
// Pages (navigations) come from the network when it answers and from the cache when it does not;
// every other file is named by its content's hash, so the cache's copy is always right. A page
// therefore never mixes files of two builds.
'use strict';
var CACHE = 'flickgame-{{CACHE_VERSION}}';
var FILES = {{FILES}};

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.indexOf('flickgame-') == 0 && name != CACHE; })
                           .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method != 'GET' || new URL(request.url).origin != self.location.origin) return;
  if (request.mode == 'navigate') {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match(request, {ignoreSearch: true}); })
          .then(function (page) { return page || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request).then(function (hit) { return hit || fetch(request); });
  }));
});
