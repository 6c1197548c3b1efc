// A damaged progress file in the browser's store: the page's console names it and its
// rescue copy, the state says so, the home screen shows the grown-up a note that a press
// closes, and after a reload the fresh file reads again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state } from './harness.mjs';

let site;
let browser;

before(async () => {
  site = await serveSite();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

// Puts `bytes` in the store as the progress file, as IDBFS keeps files, before the game
// has ever run on this origin.
async function plantProgress(page, bytes) {
  await page.evaluate(async (contents) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('/tabrilo', 21);
      open.onupgradeneeded = () => {
        const store = open.result.createObjectStore('FILE_DATA');
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put(
        { timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(contents) },
        '/tabrilo/kalvenor-v2.save');
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
  }, bytes);
}

test('a damaged progress file is named in the console and noted on the home screen', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const warnings = [];
  context.on('page', (p) => p.on('console', (m) => warnings.push(m.text())));
  const first = await context.newPage();
  await first.goto(site.url + 'manifest.webmanifest');
  await plantProgress(first, [0x0b, 0x01, 0x02, 0x03]);
  await first.close();

  const { page, problems } = await openGame(context, site.url);
  let s = await state(page);
  assert.equal(s.mode, 'home');
  assert.equal(s.progress_damaged, true);
  assert.equal(s.rescue_copy, '/tabrilo/kalvenor-v2.save.bad-1');
  const line = warnings.find((w) => w.includes('could not be read'));
  assert.ok(line, `no warning in ${JSON.stringify(warnings)}`);
  assert.ok(line.includes('/tabrilo/kalvenor-v2.save ') && line.includes('kalvenor-v2.save.bad-1'),
    line);
  assert.ok(s.buttons.notice, 'the note is on the home screen');

  const [x, y, w, h] = s.buttons.notice;
  await page.mouse.click(x + w / 2, y + h / 2);
  s = await state(page);
  assert.equal(s.mode, 'home');
  assert.equal(s.buttons.notice, undefined);

  await page.reload();
  await page.waitForFunction(() => window.Module && window.Module.tabriloReady === true);
  s = await state(page);
  assert.equal(s.progress_damaged, false);
  assert.equal(s.buttons.notice, undefined);
  assert.deepEqual(problems, []);
  await context.close();
});
