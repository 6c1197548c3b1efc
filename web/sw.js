// The page's service worker. It keeps every file one build of the page uses in a cache named
// after that build's content hash and answers from it first, so the game starts and plays
// offline once it has been opened. A new build comes in the background, through the
// browser's update check, into a cache of its own, and only whole: each file is checked
// against the hash the build lists, or the new worker is never installed. It takes over
// when no page of the old build is running (the next start), or at once when a page asks
// before it has fetched anything of the game; then the old cache goes. A page never gets
// files of two builds: the files it asks for name their build (?v=), and a worker answers
// only for its own. Saved progress is in IndexedDB, which this worker never touches.
'use strict';

// {id, files: {name: sha-256 hex}}, written in by make_site.py.
const BUILD = /* @BUILD@ */ null;
const PREFIX = 'tabrilo-';
const CACHE = PREFIX + BUILD.id;
const SCOPE = new URL(self.registration.scope);
// Files the page asks for with their build in the query; the others (the page itself, the
// manifest and the icons) the browser asks for by their plain names.
const VERSIONED = new Set(['host.js', 'tabrilo.js', 'tabrilo.wasm', 'tabrilo.data']);

function fileUrl(name) {
  return new URL(name, SCOPE).href;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this build, checked against its hash. The versioned ones are the very URLs
// the page has just loaded, so the HTTP cache usually answers them; a copy there that is
// not this build's (a server caught half-way through an update) is fetched again.
async function fetchChecked(name) {
  const versioned = VERSIONED.has(name);
  const url = versioned ? `${fileUrl(name)}?v=${BUILD.id}` : fileUrl(name);
  for (const mode of versioned ? ['default', 'reload'] : ['no-cache']) {
    const response = await fetch(url, { cache: mode });
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const body = await response.arrayBuffer();
    const digest = hex(await crypto.subtle.digest('SHA-256', body));
    if (digest === BUILD.files[name]) {
      const type = response.headers.get('Content-Type') || 'application/octet-stream';
      return new Response(body, { status: 200, headers: { 'Content-Type': type } });
    }
  }
  throw new Error(`${name} is not the file of build ${BUILD.id}`);
}

async function fill() {
  const names = Object.keys(BUILD.files);
  const responses = await Promise.all(names.map(fetchChecked));
  const cache = await caches.open(CACHE);
  await Promise.all(names.map((name, i) => cache.put(fileUrl(name), responses[i])));
}

self.addEventListener('install', (event) => {
  // Nothing half-filled stays behind: a build is cached whole or not at all.
  event.waitUntil(fill().catch(async (error) => {
    await caches.delete(CACHE);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys
    .filter((key) => key.startsWith(PREFIX) && key !== CACHE)
    .map((key) => caches.delete(key)))));
});

// A page that has not yet fetched anything of the game asks the waiting build to take over.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return;
  let name = url.pathname.slice(SCOPE.pathname.length);
  if (name === '') name = 'index.html';
  if (request.mode === 'navigate' && name !== 'index.html') return;
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, name)) return;
  const asked = url.searchParams.get('v');
  if (asked !== null && asked !== BUILD.id) {
    event.respondWith(new Response(`${name} of build ${asked} is gone; this is build ${BUILD.id}`,
      { status: 409, headers: { 'Content-Type': 'text/plain; charset=utf-8' } }));
    return;
  }
  // Should the cache be gone, a file still comes only if it is this build's.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(fileUrl(name)))
    .then((hit) => hit || (name === 'index.html' ? fetch(request) : fetchChecked(name))));
});
