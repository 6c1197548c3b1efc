// The page on six windows, each at device pixel ratios 1, 2 and 3: through every kind of
// screen the game lays out the same rectangles in CSS pixels at every ratio (within 1 px)
// while the canvas holds ratio times the pixels; everything a finger presses is at least
// 44 px either way and 4 px from the rest; the table, the buttons and the tray stay apart
// and inside the window. On the phone at ratio 3 a drag with the mouse and then one with a
// finger join two blocks; a new ratio under a running page only sharpens it. With
// TABRILO_SCREENS set, every screen of every window and ratio
// is saved there as a PNG for a person to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { serveSite, launch, openGame, state, until } from './harness.mjs';

const VIEWPORTS = [[1300, 800], [1920, 1080], [1024, 768], [768, 1024], [390, 844], [844, 390]];
const RATIOS = [1, 2, 3];
const FINGER = 44;
const GAP = 4;
const SHOTS = process.env.TABRILO_SCREENS || '';

let site;
let browser;

before(async () => {
  site = await serveSite();
  browser = await launch();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });
});

after(async () => {
  await browser?.close();
  await site?.close();
});

function centre(rect) {
  return { x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 };
}

// Clicks the named button of the current screen and waits for the mode it leads to.
async function go(page, button, mode) {
  const s = await state(page);
  assert.ok(s.buttons[button], `no button ${button} on ${s.mode}`);
  const at = centre(s.buttons[button]);
  await page.mouse.click(at.x, at.y);
  return until(page, (r) => r.mode === mode, `the mode ${mode}`);
}

// Every kind of screen, reached by clicking: the two menus, the playground, a station with
// its machine, the sandbox and the world. Answers each screen's state by name.
async function tour(page) {
  const seen = { home: await state(page) };
  seen.challenges = await go(page, 'challenges', 'challenges');
  seen.addition = await go(page, 'addition', 'addition');
  await go(page, 'challenges', 'challenges');
  seen.double = await go(page, 'double', 'double');
  await go(page, 'challenges', 'challenges');
  await go(page, 'home', 'home');
  seen.sandbox = await go(page, 'sandbox', 'sandbox');
  await go(page, 'home', 'home');
  seen.world = await go(page, 'world', 'world');
  return seen;
}

// What a finger presses on a screen, by name: buttons, key slots and the machine.
function pressable(s) {
  const out = {};
  for (const [name, r] of Object.entries(s.buttons)) out[`button ${name}`] = r;
  for (const [slot, r] of Object.entries(s.slots)) out[`slot ${slot}`] = r;
  if (s.machine) out.machine = s.machine.rect;
  return out;
}

const inside = (a, b) => a[0] >= b[0] && a[1] >= b[1] && a[0] + a[2] <= b[0] + b[2] &&
  a[1] + a[3] <= b[1] + b[3];
// How far apart two rectangles are: negative when they overlap.
const apart = (a, b) => Math.max(b[0] - (a[0] + a[2]), a[0] - (b[0] + b[2]),
  b[1] - (a[1] + a[3]), a[1] - (b[1] + b[3]));

function checkScreen(where, s, [w, h]) {
  const problems = [];
  assert.deepEqual(s.size, [w, h], `${where}: the game lays out in CSS pixels`);
  const window = [0, 0, w, h];
  const things = Object.entries(pressable(s));
  for (const [name, r] of things) {
    if (r[2] < FINGER - 1e-6 || r[3] < FINGER - 1e-6) problems.push(`${name} is ${r[2]} x ${r[3]}`);
    if (!inside(r, window)) problems.push(`${name} leaves the window`);
  }
  for (let i = 0; i < things.length; i++) {
    for (let j = i + 1; j < things.length; j++) {
      const [a, ra] = things[i];
      const [b, rb] = things[j];
      // The machine stands on the table among its pieces; the equality button is a part
      // of the operator panel.
      if (a === 'machine' || b === 'machine' || inside(ra, rb) || inside(rb, ra)) continue;
      if (apart(ra, rb) < GAP - 1e-6) problems.push(`${a} and ${b} are ${apart(ra, rb)} px apart`);
    }
  }
  if (s.board) {
    if (!inside(s.board, window)) problems.push('the table leaves the window');
    for (const [name, r] of things) {
      if (name !== 'machine' && apart(s.board, r) < 0) problems.push(`the table overlaps ${name}`);
    }
    if (s.machine && !inside(s.machine.rect, s.board)) problems.push('the machine leaves the table');
  }
  assert.deepEqual(problems, [], where);
}

// The same rectangles, within a pixel, at another ratio.
function sameLayout(where, base, other) {
  const a = pressable(base);
  const b = pressable(other);
  assert.deepEqual(Object.keys(b).sort(), Object.keys(a).sort(), `${where}: the same things`);
  for (const [name, r] of Object.entries(a)) {
    r.forEach((v, k) => assert.ok(Math.abs(v - b[name][k]) <= 1,
      `${where}: ${name} is ${b[name]} instead of ${r}`));
  }
  if (base.board) base.board.forEach((v, k) => assert.ok(Math.abs(v - other.board[k]) <= 1,
    `${where}: the table is ${other.board} instead of ${base.board}`));
}

for (const [w, h] of VIEWPORTS) {
  test(`${w} x ${h}: the same finger-sized layout at ratios 1, 2 and 3, only sharper`, async () => {
    const layouts = {};
    for (const ratio of RATIOS) {
      const context = await browser.newContext({ viewport: { width: w, height: h },
        deviceScaleFactor: ratio });
      const { page, problems } = await openGame(context, site.url);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return [c.width, c.height];
      });
      assert.deepEqual(canvas, [Math.round(w * ratio), Math.round(h * ratio)],
        `${w} x ${h} at ${ratio}: the canvas holds the device pixels`);
      const screens = await tour(page);
      for (const [name, s] of Object.entries(screens)) {
        const where = `${w} x ${h} at ${ratio}, ${name}`;
        checkScreen(where, s, [w, h]);
        if (layouts[name]) sameLayout(where, layouts[name], s);
        else layouts[name] = s;
      }
      if (SHOTS) {
        // The tour ended in the world; each screen again for its picture.
        for (const [button, mode] of [['home', 'home'], ['challenges', 'challenges'],
          ['addition', 'addition'], ['challenges', 'challenges'], ['double', 'double'],
          ['challenges', 'challenges'], ['home', 'home'], ['sandbox', 'sandbox'],
          ['home', 'home'], ['world', 'world']]) {
          await go(page, button, mode);
          await page.screenshot({ path: path.join(SHOTS, `${w}x${h}-r${ratio}-${mode}.png`) });
        }
      }
      assert.deepEqual(problems, []);
      await context.close();
    }
  });
}

// The page moved to a screen of another density: the canvas takes the new ratio's pixels
// and draws again, the layout stays.
test('a new device pixel ratio under the page gives a sharper canvas and the same layout', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 },
    deviceScaleFactor: 1 });
  const { page, problems } = await openGame(context, site.url);
  await go(page, 'challenges', 'challenges');
  const before = await go(page, 'addition', 'addition');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride',
    { width: 1024, height: 768, deviceScaleFactor: 2, mobile: false });
  await page.waitForFunction(() => document.getElementById('canvas').width === 2048, null,
    { timeout: 5000 });
  // The frame is drawn again into the new backing store: the home button's box is there.
  const home = before.buttons.challenges;
  await page.waitForFunction(([x, y]) => {
    const c = document.getElementById('canvas');
    const p = c.getContext('2d').getImageData(x, y, 1, 1).data;
    return p[3] === 255 && p[0] > 240;
  }, [Math.round(2 * (home[0] + 8)), Math.round(2 * (home[1] + home[3] / 2))], { timeout: 5000 });
  const after = await state(page);
  sameLayout('after the move', before, after);
  assert.deepEqual(after.size, [1024, 768]);
  assert.deepEqual(problems, []);
  await context.close();
});

// The phone at ratio 3: the left block dragged against the right one, first with the mouse,
// then (after an undo) with a finger, through the browser's own pointer events.
test('on the phone at ratio 3 a mouse drag and a finger drag each join two blocks', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3, hasTouch: true });
  const { page, problems } = await openGame(context, site.url);
  await go(page, 'challenges', 'challenges');
  let s = await go(page, 'addition', 'addition');
  assert.equal(s.roots.length, 2);
  const ends = (r) => {
    const [left, right] = r.roots.map((root) => centre(root.bodies[0].rect));
    return { from: left, to: { x: right.x - r.scale_px, y: right.y } };
  };

  let { from, to } = ends(s);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, from.y, { steps: 5 });
  assert.deepEqual((await state(page)).preview, { op: 'contact' }, 'the mouse drag shows a preview');
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up();
  s = await until(page, (r) => r.roots.length === 1, 'the join by mouse');
  assert.equal(s.roots[0].label, '2');

  const undo = centre(s.buttons.undo);
  await page.mouse.click(undo.x, undo.y);
  s = await until(page, (r) => r.roots.length === 2, 'the undo');

  ({ from, to } = ends(s));
  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  await touch('touchStart', from);
  for (let i = 1; i <= 10; i++) {
    await touch('touchMove', { x: from.x + (to.x - from.x) * i / 10, y: from.y + (to.y - from.y) * i / 10 });
    if (i === 5) assert.deepEqual((await state(page)).preview, { op: 'contact' }, 'the finger drag shows a preview');
  }
  await touch('touchEnd');
  s = await until(page, (r) => r.roots.length === 1, 'the join by finger');
  assert.equal(s.roots[0].label, '2');
  assert.equal(s.outcome.op, 'contact');
  assert.deepEqual(problems, []);
  await context.close();
});
