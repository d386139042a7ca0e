// The service worker: keeps the game's files in a cache named after the build, so the game
// starts without a network once loaded, and a new build replaces the old files as a whole.
// scripts/web.sh writes the build's version and file list in place of the two markers.
const version = '@VERSION@';
const cacheName = `matchfire-${version}`;
const files = @FILES@;

self.addEventListener('install', (event) => {
  // Every file or none: a cache missing one file would start a broken game offline.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('matchfire-') && n !== cacheName)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The game's files from the cache (the page's own address whatever its query, "?debug" too);
// anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const page = request.mode === 'navigate';
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(page ? './' : request, { ignoreSearch: page }))
    .then((hit) => hit || fetch(request)));
});
