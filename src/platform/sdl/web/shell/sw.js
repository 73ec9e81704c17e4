// Keeps the whole game in the browser's cache after the first visit, so it
// starts without a network. The cache's name is made from what it holds
// (scripts/build-web), so a new build replaces the old one.
'use strict';
const CACHE = 'sixpockets-@CACHE_VERSION@';
const FILES = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('sixpockets-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The game's own files from the cache (the page's address may carry a
// command line: ignored for the match); anything else, such as banners from
// the maker's server, goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request.mode === 'navigate' ? 'index.html' : request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
