// Loads the web page in headless Chromium with the network throttled through CDP (10 and
// 2 Mbit/s, 40 ms latency) and prints, cold (a fresh profile) and warm (a second visit in
// the same profile), the bytes that came over the network and the time from navigation to
// the game's first frame. A benchmark, not a test: it checks nothing.
//
//   node bench/web_load.mjs [SITE_DIR] [--runs N] [--url URL]
//
// --url measures a page some other server already serves instead.
// Needs `npm ci` in tests/browser (playwright-core) and the web build (build/web/site).
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite, launch, SITE } from '../tests/browser/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 3;
const urlAt = args.indexOf('--url');
const givenUrl = urlAt >= 0 ? args.splice(urlAt, 2)[1] : null;
const site = args[0] ? path.resolve(args[0]) : SITE;

const LINES = [
  { name: '10 Mbit/s', bitsPerSecond: 10e6 },
  { name: '2 Mbit/s', bitsPerSecond: 2e6 },
];
const LATENCY_MS = 40;

// Notes the moment the game first says it is ready (its first frame is on the canvas).
const FIRST_FRAME_PROBE = () => {
  const look = () => {
    if (window.Module && window.Module.tabriloReady === true) {
      window.__firstFrame = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

// Bytes over the network as Resource Timing counts them (headers included; zero for a
// file from a cache or answered by the service worker from its own store).
const TRANSFERRED = () => {
  const entries = [...performance.getEntriesByType('navigation'),
    ...performance.getEntriesByType('resource')];
  return entries.reduce((sum, e) => sum + (e.transferSize || 0), 0);
};

async function throttle(context, page, line) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: LATENCY_MS,
    downloadThroughput: line.bitsPerSecond / 8,
    uploadThroughput: line.bitsPerSecond / 8,
  });
}

// One visit: answers {ms, bytes}. The service worker's own fetches (it fills its store
// after the first frame) count as well once it has settled.
async function visit(context, url, line, counted) {
  const page = await context.newPage();
  await throttle(context, page, line);
  await page.goto(url);
  await page.waitForFunction(() => window.__firstFrame !== undefined, null, { timeout: 120000 });
  const ms = await page.evaluate(() => window.__firstFrame);
  await page.evaluate(() => (navigator.serviceWorker && navigator.serviceWorker.controller
    ? null
    : new Promise((resolve) => {
      if (!navigator.serviceWorker) { resolve(); return; }
      navigator.serviceWorker.getRegistration().then((reg) => {
        if (!reg) { setTimeout(resolve, 500); return; }
        navigator.serviceWorker.ready.then(() => resolve());
      });
    })));
  let bytes = await page.evaluate(TRANSFERRED);
  for (const worker of context.serviceWorkers()) {
    const total = await worker.evaluate(TRANSFERRED).catch(() => 0);
    bytes += total - (counted.get(worker) || 0);
    counted.set(worker, total);
  }
  await page.close();
  return { ms, bytes };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const server = givenUrl ? { url: givenUrl, close: async () => {} } : await serveSite(site);
const browser = await launch();
try {
  console.log(`${givenUrl || path.relative(path.resolve(here, '..'), site) || site}, ` +
    `${runs} runs each, median`);
  for (const line of LINES) {
    const cold = [];
    const warm = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
      await context.addInitScript(FIRST_FRAME_PROBE);
      const counted = new Map();  // service worker -> its bytes already counted
      cold.push(await visit(context, server.url, line, counted));
      warm.push(await visit(context, server.url, line, counted));
      await context.close();
    }
    for (const [name, list] of [['cold', cold], ['warm', warm]]) {
      const ms = median(list.map((r) => r.ms));
      const kb = median(list.map((r) => r.bytes)) / 1000;
      console.log(`${line.name.padEnd(10)} ${name}: first frame ${(ms / 1000).toFixed(2)} s, ` +
        `${kb.toFixed(1)} kB transferred`);
    }
  }
} finally {
  await browser.close();
  await server.close();
}
