// Plays the view in headless Chromium through real mouse events: the "1 + 1" join (one
// block dragged against the other, the sum folded by a tap on its seam), the host page's
// progress record, the board found as it was after an immediate reload; and a key shared
// onto the clipboard and imported again once the browser's asynchronous read returns.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state, until, reopen } from './harness.mjs';

const SCALE = 1;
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

function centre(rect) {
  return { x: (rect[0] + rect[2] / 2) / SCALE, y: (rect[1] + rect[3] / 2) / SCALE };
}

async function click(page, rect) {
  const at = centre(rect);
  await page.mouse.click(at.x, at.y);
}

test('the 1 + 1 join is played with the mouse, published to the page and kept over a reload', async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 },
    deviceScaleFactor: SCALE });
  const { page, problems } = await openGame(context, site.url);

  let s = await state(page);
  await click(page, s.buttons.challenges);
  s = await until(page, (r) => r.mode === 'challenges', 'the station map');
  await click(page, s.buttons.addition);
  s = await until(page, (r) => r.mode === 'addition' && r.roots.length === 2, 'the playground');
  assert.deepEqual(s.roots.map((r) => r.label), ['1', '1']);
  assert.equal(s.scale_px > 0, true);

  // The left block, dragged until it touches the right one's left face.
  const [left, right] = s.roots.map((r) => centre(r.bodies[0].rect));
  const beside = { x: right.x - s.scale_px / SCALE, y: right.y };
  await page.mouse.move(left.x, left.y);
  await page.mouse.down();
  await page.mouse.move((left.x + beside.x) / 2, left.y, { steps: 5 });
  const during = await state(page);
  assert.deepEqual(during.preview, { op: 'contact' }, 'the drag shows a preview');
  await page.mouse.move(beside.x, beside.y, { steps: 5 });
  await page.mouse.up();
  s = await until(page, (r) => r.roots.length === 1, 'the join');
  assert.equal(s.outcome.op, 'contact');
  assert.equal(s.outcome.appeared, 1, 'the sum shows its result');
  assert.equal(s.preview, null);
  const sum = s.roots[0];
  assert.equal(sum.label, '2');
  assert.equal(sum.closed, false);
  const seam = sum.bodies.find((b) => b.seam);
  assert.equal(seam.symbol, '+');

  // A tap on the seam folds the sum into one block.
  await click(page, seam.rect);
  s = await until(page, (r) => r.roots[0].closed, 'the fold');
  assert.equal(s.outcome.op, 'exposure');
  assert.deepEqual(s.history, { past: 2, future: 0 });
  const board = s.roots;

  const progress = await page.evaluate(() => window.experienceProgress);
  assert.deepEqual(progress, { at: 'addition', finished: '' });

  // Reloaded at once: the saved board must already be in the browser's store.
  await reopen(page);
  s = await state(page);
  assert.equal(s.mode, 'addition');
  assert.deepEqual(s.roots, board);
  assert.deepEqual(s.history, { past: 2, future: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});

test('a shared key goes onto the clipboard and comes back in when the read returns', async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 },
    deviceScaleFactor: SCALE });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  const { page, problems } = await openGame(context, site.url);
  let s = await state(page);
  await click(page, s.buttons.sandbox);
  s = await until(page, (r) => r.mode === 'sandbox', 'the sandbox');

  // The 7 carried from the keypad, held over the third tab until the page turns, then
  // dropped on the share key.
  const seven = centre(s.slots['7']);
  const tab = centre(s.buttons['page:2']);
  await page.mouse.move(seven.x, seven.y);
  await page.mouse.down();
  await page.mouse.move(tab.x, tab.y, { steps: 6 });
  s = await until(page, (r) => r.page === 2, 'the page turned by hovering');
  const share = centre(s.slots['33']);
  await page.mouse.move(share.x, share.y, { steps: 6 });
  await page.mouse.up();
  s = await until(page, (r) => r.outcome && r.outcome.op === 'share', 'the share');
  const code = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(code, /^TABRILO1:/);
  assert.equal(s.keys['21'], undefined);

  // A tap on the import key asks the browser for the text; the key arrives with it.
  await click(page, s.slots['34']);
  s = await until(page, (r) => r.keys['21'] !== undefined, 'the imported key');
  assert.equal(s.keys['21'].label, '7');
  assert.equal(s.selected_key, 21);
  assert.deepEqual(problems, []);
  await context.close();
});
