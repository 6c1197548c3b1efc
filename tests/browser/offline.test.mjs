// The page after its first visit: it plays offline (a reload with the network gone finds
// the progress from before, a join played offline is saved too), a new build on the server
// replaces the cached one whole at the next start while the progress stays, and Chromium
// finds the page installable.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { appendFile, cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite, launch, launchProfile, openGame, state, SITE, until, reopen } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const PAGE = path.resolve(here, '../../web');
let browser;

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

function centre(rect) {
  return { x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 };
}

// Home, the station map, the "1 + 1" playground.
async function playground(page) {
  let s = await state(page);
  let at = centre(s.buttons.challenges);
  await page.mouse.click(at.x, at.y);
  s = await until(page, (r) => r.mode === 'challenges', 'the station map');
  at = centre(s.buttons.addition);
  await page.mouse.click(at.x, at.y);
  return until(page, (r) => r.mode === 'addition' && r.roots.length === 2, 'the playground');
}

// The left block dragged against the right one's left face; answers the joined state.
async function join(page, s) {
  const [left, right] = s.roots.map((r) => centre(r.bodies[0].rect));
  await page.mouse.move(left.x, left.y);
  await page.mouse.down();
  await page.mouse.move(right.x - s.scale_px, right.y, { steps: 8 });
  await page.mouse.up();
  return until(page, (r) => r.roots.length === 1 && r.outcome && r.outcome.op === 'contact',
    'the join');
}

// Waits until the service worker has the whole build in its cache; answers the caches.
async function cached(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    const entries = await Promise.all(keys.map(async (key) => {
      const cache = await caches.open(key);
      return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    }));
    return { keys, entries };
  });
}

// Waits until a new build has been installed beside the running one.
async function waitingBuild(page) {
  for (let i = 0; i < 200; i++) {
    const waiting = await page.evaluate(() => navigator.serviceWorker.getRegistration()
      .then((registration) => Boolean(registration && registration.waiting)));
    if (waiting) return;
    await page.waitForTimeout(100);
  }
  assert.fail('no new build came in the background');
}

async function reloadUntilReady(page) {
  await reopen(page);
}

test('opened once, the game reloads offline with its progress and saves a join played offline', async () => {
  const site = await serveSite();
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
  const { page, problems } = await openGame(context, site.url);
  let s = await join(page, await playground(page));
  const board = s.roots;
  const build = await page.evaluate(() => window.tabriloBuild);
  const { keys, entries } = await cached(page);
  assert.deepEqual(keys, [`tabrilo-${build}`]);
  for (const name of ['index.html', 'tabrilo.js', 'tabrilo.wasm', 'tabrilo.data', 'host.js',
    'manifest.webmanifest', 'icons/tabrilo-192.png']) {
    assert.ok(entries[0].includes(name), `${name} is cached`);
  }

  await context.setOffline(true);
  await site.close();  // nothing answers now, whatever the browser tries
  await reloadUntilReady(page);
  s = await state(page);
  assert.equal(s.mode, 'addition', 'the page came back where it was');
  assert.deepEqual(s.roots, board, 'the join from before is there');

  // Undone and joined again, offline; the new history is saved too.
  await page.keyboard.press('Control+z');
  s = await until(page, (r) => r.roots.length === 2, 'the undo');
  s = await join(page, s);
  assert.deepEqual(s.history, { past: 1, future: 0 });
  await reloadUntilReady(page);
  s = await state(page);
  assert.deepEqual(s.roots.map((r) => r.label), ['2']);
  assert.deepEqual(s.history, { past: 1, future: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});

test('a new build on the server replaces the cached one whole at the next start, and the progress stays', async () => {
  const work = await mkdtemp(path.join(os.tmpdir(), 'tabrilo-update-'));
  const served = path.join(work, 'site');
  await cp(SITE, served, { recursive: true });
  const site = await serveSite(served);
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
  try {
    const { page, problems } = await openGame(context, site.url);
    const s = await join(page, await playground(page));
    const board = s.roots;
    const first = await page.evaluate(() => window.tabriloBuild);
    await cached(page);

    // The next build differs in one page file; it is assembled over the served folder.
    const page2 = path.join(work, 'page');
    await cp(PAGE, page2, { recursive: true });
    await appendFile(path.join(page2, 'host.js'), '// the next build\n');
    const deploy = () => execFileSync('python3', [path.join(PAGE, 'make_site.py'), '--game', SITE,
      '--page', page2, '--icons', path.join(SITE, 'icons'), '--out', served], { stdio: 'ignore' });
    deploy();
    const next = JSON.parse(/const BUILD = (\{.*?\});/.exec(
      await readFile(path.join(served, 'sw.js'), 'utf8'))[1]).id;
    assert.notEqual(next, first);

    // Caught half-way, with the old host.js still there: the new worker finds a file that
    // is not its build's and is not installed; the old build stays, whole and alone.
    for (const name of ['host.js', 'host.js.gz']) {
      await cp(path.join(SITE, name), path.join(served, name));
    }
    await reloadUntilReady(page);
    const attempt = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      const worker = registration.installing;
      const state = !worker || worker.state === 'redundant' ? 'redundant'
        : await new Promise((resolve) => worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' || worker.state === 'redundant') resolve(worker.state);
        }));
      return { state, waiting: registration.waiting !== null, caches: await caches.keys() };
    });
    assert.deepEqual(attempt, { state: 'redundant', waiting: false, caches: [`tabrilo-${first}`] });
    deploy();  // the rest of it

    // Cache-first: the old build starts, while the new one comes in the background.
    await reloadUntilReady(page);
    assert.equal(await page.evaluate(() => window.tabriloBuild), first);
    await waitingBuild(page);
    // The old worker serves no file of the new build (nor the reverse): no page mixes two.
    const status = await page.evaluate((id) => fetch(`tabrilo.js?v=${id}`).then((r) => r.status),
      next);
    assert.equal(status, 409);
    const refusal = problems.findIndex((p) => p.includes('status of 409'));
    assert.ok(refusal >= 0, 'the refusal shows in the console');
    problems.splice(refusal, 1);

    // The next start takes the new build, before anything of the game runs.
    await page.reload();
    await page.waitForFunction((id) => window.tabriloBuild === id && window.Module
      && window.Module.tabriloReady === true, next, { timeout: 20000 });
    const updated = await state(page);
    assert.deepEqual(updated.roots, board, 'the progress survived the update');
    const { keys } = await cached(page);
    assert.deepEqual(keys, [`tabrilo-${next}`], 'the old cache is gone');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await site.close();
    await rm(work, { recursive: true, force: true });
  }
});

test('Chromium finds the page installable: manifest, icons and service worker', async () => {
  const site = await serveSite();
  const profile = await mkdtemp(path.join(os.tmpdir(), 'tabrilo-profile-'));
  const context = await launchProfile(profile, { viewport: { width: 1100, height: 700 } });
  try {
    const { page, problems } = await openGame(context, site.url);
    await cached(page);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'standalone');
    assert.equal(parsed.orientation, undefined, 'the orientation is left free');
    const icons = parsed.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
    assert.deepEqual(icons, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await site.close();
    await rm(profile, { recursive: true, force: true });
  }
});
