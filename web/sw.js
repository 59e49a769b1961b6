// Keeps the page's files, so that after the first visit the toy starts with no network at
// all. The list and the cache's name are filled in by scripts/web (a new build is a new
// cache; the old one is dropped once the new one is complete). The packs of resources are
// not listed: the page puts each pack it uses into the same cache once it is in, so that a
// device keeps the pictures of its own density only.
"use strict";
const CACHE = "tinyband-@BUILD@";
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("tinyband-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// From the cache first (the page's arguments in the query do not make another page), then
// from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
