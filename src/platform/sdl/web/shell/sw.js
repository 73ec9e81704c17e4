// Keeps one whole build of the game in the browser's cache, so it starts
// without a network. Every file but the page and this worker has a content
// hash in its name, so a name always means the same bytes. The cache is
// named after the build (scripts/web-publish.mjs fills BUILD and FILES): the
// page of this build has put what it fetched there; what is missing comes
// past the browser's HTTP cache (a host's long max-age cannot hand an old
// file in). A build that cannot be kept whole is not installed, and the
// old one goes only when a new one is complete.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'sixpockets-' + BUILD;
const FILES = @FILES@;
const PAGE = 'index.html';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const name of FILES) {
      if (await cache.match(name)) continue;
      const response = await fetch(name, { cache: 'reload' });
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      await cache.put(name, response);
    }
    // The page is the one file without a hash: it must be this build's.
    const page = await fetch(PAGE, { cache: 'reload' });
    const text = page.ok ? await page.clone().text() : '';
    if (!text.includes('data-build="' + BUILD + '"')) throw new Error('the page on the server is another build');
    await cache.put(PAGE, page);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('sixpockets-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The page: the server's newest (validated past the HTTP cache), this
// build's copy when the network fails or is slow. Named files: from the
// cache, else the network. Anything else, such as the banner server, goes to
// the network as usual.
const PAGE_WAIT_MS = 3000;
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith((async () => {
      const cache = await caches.open(CACHE);
      const cached = cache.match(PAGE);
      const fresh = fetch(request.url, { cache: 'no-cache' }).then((r) => (r.ok ? r : Promise.reject(new Error('HTTP ' + r.status))));
      const late = new Promise((resolve) => setTimeout(resolve, PAGE_WAIT_MS));
      const first = await Promise.race([fresh.catch(() => null), late.then(() => null)]);
      return first || (await cached) || fresh;
    })());
    return;
  }
  event.respondWith((async () => {
    const hit = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
    return hit || fetch(request);
  })());
});
