// Plays the "1 + 1" join in headless Chromium with the keyboard alone, and reads what the
// page's live region said: the focused block, then the join it made.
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

async function spoken(page) {
  return page.evaluate(() => document.getElementById('spoken')?.textContent ?? null);
}

// Tab and the arrows until the focus is on `id`.
async function focusOn(page, id) {
  for (let i = 0; i < 80; i++) {
    const s = await state(page);
    if (s.focus && s.focus.id === id) return s;
    const inRegion = s.focus && i % 12 !== 11;
    await page.keyboard.press(inRegion ? 'ArrowRight' : 'Tab');
  }
  assert.fail(`the keys never reached ${id}`);
}

test('the 1 + 1 join is played from the keyboard and the live region says it', async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
  const { page, problems } = await openGame(context, site.url);
  assert.equal(await page.getAttribute('#spoken', 'aria-live'), 'polite');

  // The home screen's buttons are real buttons for a screen reader, and they work.
  await page.waitForFunction(() => document.querySelectorAll('#labels button').length >= 3);
  const names = await page.$$eval('#labels button', (bs) => bs.map((b) => b.textContent));
  assert.ok(names.includes('challenges') && names.includes('world'), names.join());
  // As a screen reader activates it: the button's own click, not a pointer on the canvas.
  await page.$$eval('#labels button', (bs) => bs.find((b) => b.textContent === 'sandbox').click());
  await page.waitForFunction(() => JSON.parse(window.tabriloState()).mode === 'sandbox');
  await page.keyboard.press('Tab');
  await focusOn(page, 'button:home');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => JSON.parse(window.tabriloState()).mode === 'home');

  await focusOn(page, 'button:challenges');
  await page.keyboard.press('Enter');
  await focusOn(page, 'button:addition');
  await page.keyboard.press('Enter');
  let s = await state(page);
  assert.equal(s.mode, 'addition');

  const [left, right] = s.roots;
  await focusOn(page, `body:${right.bodies[0].id}`);
  assert.equal(await spoken(page), 'a block of 1');
  await page.keyboard.press(' ');
  s = await state(page);
  assert.equal(s.carrying, true);
  const steps = Math.round((right.table[0] - left.table[0]) / 1);
  for (let i = 0; i < steps; i++) await page.keyboard.press('ArrowLeft');
  assert.equal((await state(page)).preview?.op, 'contact');
  await page.keyboard.press('Enter');
  s = await state(page);
  assert.equal(s.roots.length, 1);
  assert.equal(s.roots[0].label, '2');
  assert.equal(await spoken(page), '1 plus 1 makes 2');
  assert.deepEqual(problems, []);
  await context.close();
});
