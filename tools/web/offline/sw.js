// The app's offline worker. offline.py writes the build's name and file list into it, so every
// build is a new worker with a cache of its own, named after the build's content.
const BUILD = '__BUILD__';
// Every address the build serves, with the SHA-256 of what it must hold.
const FILES = __FILES__;
const CACHE = 'vesk-' + BUILD;
const PREFIX = 'vesk-';

async function digest(response) {
  const bytes = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of the build, as it must be. The browser's HTTP cache usually holds it already (the
// page has just downloaded it), so the first try costs no transfer; a copy that is not this
// build's (an older one in that cache, a host halfway through a deploy) is fetched again past
// the cache, and if the host still serves something else the file counts as not there.
async function fetchChecked(file, want) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(new Request(file, {cache: mode}));
    if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
    if ((await digest(response)) === want) return response;
  }
  throw new Error(`${file}: the host serves another build's copy`);
}

// Everything the build holds is in the new cache before the worker counts as installed. A
// download that fails part-way fails the install: the half-filled cache is dropped and the
// installed build stays in charge, whole.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      for (const [file, want] of Object.entries(FILES)) await cache.put(file, await fetchChecked(file, want));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
});

// A new build waits (no skipWaiting) until no page of the old one is open, so it takes over at
// the next launch and never under a game in play; then the older caches go. The very first
// build takes the page that installed it at once, which is what makes that first visit enough
// for playing offline afterwards.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// From the cache first; the network only for what the cache does not hold. A page address
// with a query (index.html?script=...) is the same page. What the network gives that is not
// part of the build (a play script of the tests, say) is kept as well, so it too plays offline.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const page = request.mode === 'navigate';
    const hit = await cache.match(request, {ignoreSearch: page});
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok && !page) await cache.put(request, response.clone());
    return response;
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'build') event.source.postMessage({build: BUILD});
});
