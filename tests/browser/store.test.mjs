// What the browser's persistent store receives: every save stores the one small journal
// file it wrote, and never again a file it stored before (the copy of the whole folder
// after a save finds nothing else changed); a reload straight after the last save finds
// the board and its history as they were.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state, until, reopen } from './harness.mjs';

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

// Lists every file the page puts into IndexedDB, with its bytes.
const STORE_PROBE = () => {
  window.__stored = [];
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    const contents = value && value.contents;
    window.__stored.push({ key: String(key), bytes: contents ? contents.length : 0 });
    return put.apply(this, arguments);
  };
};

function centre(rect) {
  return { x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 };
}

// The game opened in the sandbox, with `probe` run in the page before it starts.
async function openSandbox(probe) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(probe);
  const { page, problems } = await openGame(context, site.url);
  const s = await state(page);
  await page.mouse.click(centre(s.buttons.sandbox).x, centre(s.buttons.sandbox).y);
  await until(page, (r) => r.mode === 'sandbox', 'the sandbox');
  return { context, page, problems };
}

// Reloads the page and checks that it finds the sandbox's board and history as `shown`.
async function reopenFinds(page, shown) {
  await reopen(page);
  const back = await state(page);
  assert.equal(back.mode, 'sandbox');
  assert.deepEqual(back.history, shown.history);
  assert.deepEqual(back.roots.map((r) => [r.id, r.label, r.table]),
    shown.roots.map((r) => [r.id, r.label, r.table]));
}

// The key of a tray slot dragged onto the table at `to`; the state once the board has
// `past` changes behind it.
async function dropKey(page, s, slot, to, past) {
  const from = centre(s.slots[slot]);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
  return until(page, (r) => r.history.past === past, `change ${past}`);
}

test('each save stores only its own small journal file, and a reload finds it all', async () => {
  const { context, page, problems } = await openSandbox(STORE_PROBE);
  let s = await state(page);
  await page.waitForTimeout(300);

  // The files stored so far, and their bytes: the progress as the store holds it.
  const held = new Map();
  for (const { key, bytes } of await page.evaluate(() => window.__stored)) held.set(key, bytes);
  const saves = [];
  for (let i = 0; i < 6; i++) {
    await page.evaluate(() => { window.__stored = []; });
    s = await dropKey(page, s, String(1 + (i % 3)), { x: 150 + 80 * i, y: 180 + 120 * (i % 2) },
      i + 1);
    await page.waitForTimeout(300);  // the copy of the folder that follows the save
    saves.push(await page.evaluate(() => window.__stored));
  }
  for (const [i, stored] of saves.entries()) {
    assert.equal(stored.length, 1, `save ${i + 1} stored ${JSON.stringify(stored)}`);
    const [{ key, bytes }] = stored;
    assert.match(key, /kalvenor-v2\.save\.journal\.\d+$/, `save ${i + 1} stored ${key}`);
    assert.ok(!held.has(key), `save ${i + 1} stored ${key} again`);
    // About the new board and its undo entry: far less than all the store holds.
    const total = [...held.values()].reduce((a, b) => a + b, 0);
    if (i >= 2) assert.ok(bytes < total / 2, `save ${i + 1} stored ${bytes} of ${total} bytes`);
    held.set(key, bytes);
  }

  const shown = s;
  await reopenFinds(page, shown);
  assert.deepEqual(problems, []);
  await context.close();
});

// While `window.__lost` is set, nothing reaches IndexedDB and no transaction ever ends:
// the page is as one closed before the store took its last writes.
const STORE_LOST = () => {
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function () {
    if (!window.__lost) return transaction.apply(this, arguments);
    const store = { put() { return {}; }, delete() { return {}; }, get() { return {}; },
      getAll() { return {}; }, getAllKeys() { return {}; }, openCursor() { return {}; },
      index() { return store; } };
    return { objectStore() { return store; }, commit() {}, abort() {} };
  };
};

test('a save the store never took is found after a reload, from the note kept beside it', async () => {
  const { context, page, problems } = await openSandbox(STORE_LOST);
  let s = await state(page);
  s = await dropKey(page, s, '1', { x: 150, y: 180 }, 1);
  await page.waitForTimeout(300);
  await page.evaluate(() => { window.__lost = true; });
  s = await dropKey(page, s, '2', { x: 300, y: 300 }, 2);
  s = await dropKey(page, s, '3', { x: 450, y: 180 }, 3);
  const shown = s;

  await reopenFinds(page, shown);
  // Once stored again, the notes go; a second reload finds the same from the store alone.
  await page.waitForFunction(() => Object.keys(localStorage)
    .every((k) => !k.startsWith('tabrilo-unstored:')), null, { timeout: 5000 });
  await page.evaluate(() => localStorage.clear());
  await reopen(page);
  const again = await state(page);
  assert.deepEqual(again.history, shown.history);
  assert.deepEqual(again.roots.map((r) => [r.id, r.label]), shown.roots.map((r) => [r.id, r.label]));
  assert.deepEqual(problems, []);
  await context.close();
});
