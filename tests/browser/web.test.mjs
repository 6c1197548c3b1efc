// Plays the web build in headless Chromium through real page events: the canvas fills the
// window at device resolution while the game lays out in CSS pixels, a touch relays with its
// id, focus loss cancels a drag, keys undo and redo, a refused clipboard read changes
// nothing, and Web Audio starts only after a gesture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state, AUDIO_PROBE, until } from './harness.mjs';

const SCALE = 2;  // device pixels per CSS pixel: the canvas has them, the game lays out in CSS pixels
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

async function newContext(options = {}) {
  const context = await browser.newContext({
    viewport: { width: 1000, height: 700 },
    deviceScaleFactor: SCALE,
    ...options,
  });
  await context.addInitScript(AUDIO_PROBE);
  return context;
}

// A rectangle [x, y, w, h] of the state (CSS pixels) to the point at its centre.
function cssCentre(rect) {
  return { x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 };
}

// Clicks the named button of the current screen and waits for the mode it leads to.
async function go(page, button, mode) {
  const s = await state(page);
  assert.ok(s.buttons[button], `no button ${button} on ${s.mode}`);
  const at = cssCentre(s.buttons[button]);
  await page.mouse.click(at.x, at.y);
  return until(page, (r) => r.mode === mode, `the mode ${mode}`);
}

// From home to the "1 + 1" playground.
async function addition(page) {
  await go(page, 'challenges', 'challenges');
  return go(page, 'addition', 'addition');
}

test('the page fills the window at device resolution and keeps its buttons large', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight,
      font: document.fonts.check('20px TabriloSans') };
  });
  assert.deepEqual([canvas.cssW, canvas.cssH], [1000, 700]);
  assert.deepEqual([canvas.w, canvas.h], [1000 * SCALE, 700 * SCALE]);
  assert.ok(canvas.font, 'the game font was loaded');

  let s = await state(page);
  assert.equal(s.ok, true);
  assert.equal(s.mode, 'home');
  assert.deepEqual(s.size, [1000, 700]);
  s = await go(page, 'sandbox', 'sandbox');
  // The layout is in CSS pixels: the buttons have the size they have at ratio 1.
  assert.equal(s.buttons.home[2], 62);

  // Sample the frame: the keypad draws many colours over a painted background.
  const seen = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const ctx = c.getContext('2d');
    const colours = new Set();
    for (let y = 0; y < c.height; y += 20) {
      for (let x = 0; x < c.width; x += 20) colours.add(ctx.getImageData(x, y, 1, 1).data.join(','));
    }
    return { colours: colours.size, corner: Array.from(ctx.getImageData(2, c.height - 2, 1, 1).data) };
  });
  assert.ok(seen.colours > 30, `only ${seen.colours} colours drawn`);
  assert.equal(seen.corner[3], 255, 'the background is painted');

  // A smaller window: the canvas follows in device pixels and the game is told.
  await page.setViewportSize({ width: 640, height: 900 });
  const resized = await until(page, (r) => r.size[0] === 640, 'the new size');
  assert.deepEqual(resized.size, [640, 900]);
  const backing = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height];
  });
  assert.deepEqual(backing, [640 * SCALE, 900 * SCALE]);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a touch tap relays through the page with a touch id', async () => {
  const context = await newContext({ viewport: { width: 800, height: 600 }, hasTouch: true });
  const { page, problems } = await openGame(context, site.url);
  const s = await state(page);
  const at = cssCentre(s.buttons.challenges);
  await page.touchscreen.tap(at.x, at.y);
  await until(page, (r) => r.mode === 'challenges', 'the station map');
  assert.deepEqual(problems, []);
  await context.close();
});

test('losing focus in the middle of a drag cancels it, and the next drag joins', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  const start = await addition(page);
  const [left, right] = start.roots;
  const from = cssCentre(left.bodies[0].rect);
  const onto = cssCentre(right.bodies[0].rect);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(onto.x - 30, onto.y, { steps: 4 });
  assert.notEqual((await state(page)).preview, null, 'the drag prepared a preview');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const cancelled = await state(page);
  assert.equal(cancelled.preview, null, 'the gesture was cancelled');
  await page.mouse.up();
  const still = await state(page);
  assert.equal(still.roots.length, 2, 'a cancelled drag changes nothing');
  assert.equal(still.outcome, null);

  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(onto.x - 30, onto.y, { steps: 4 });
  await page.mouse.up();
  const joined = await until(page, (r) => r.roots.length === 1, 'the join');
  assert.equal(joined.outcome.op, 'contact');
  assert.equal(joined.roots[0].label, '2');

  // Keys reach the game: Ctrl+Z undoes the join, Ctrl+Shift+Z redoes it.
  await page.keyboard.press('Control+z');
  let s = await until(page, (r) => r.roots.length === 2, 'the undo');
  assert.deepEqual(s.history, { past: 0, future: 1 });
  await page.keyboard.press('Control+Shift+Z');
  s = await until(page, (r) => r.roots.length === 1, 'the redo');
  assert.deepEqual(s.history, { past: 1, future: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});

test('a refused clipboard read imports nothing and raises no error', async () => {
  const context = await newContext({ viewport: { width: 800, height: 600 } });
  const { page, problems } = await openGame(context, site.url);
  await go(page, 'sandbox', 'sandbox');
  let s = await state(page);
  const tab = cssCentre(s.buttons['page:2']);
  await page.mouse.click(tab.x, tab.y);
  s = await until(page, (r) => r.page === 2, 'the third page');
  const importer = cssCentre(s.slots['34']);
  await page.mouse.click(importer.x, importer.y);
  await page.waitForTimeout(300);
  s = await state(page);
  assert.deepEqual(s.roots, [], 'nothing was imported');
  assert.deepEqual(problems, []);
  await context.close();
});

test('Web Audio starts only after a gesture, then plays the music and the tones', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__startedSources), 0,
    'no sound before the first gesture');

  // Joining the two blocks plays the snap, the new result's tone and its melody.
  const s = await addition(page);
  const from = cssCentre(s.roots[0].bodies[0].rect);
  const onto = cssCentre(s.roots[1].bodies[0].rect);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(onto.x - 30, onto.y, { steps: 4 });
  await page.mouse.up();
  await page.waitForFunction(() => window.__startedSources >= 2, null, { timeout: 15000 });
  const started = await page.evaluate(() => window.__startedSources);
  assert.ok(started >= 2, `${started} sources started (music and a tone)`);

  // A generated buffer (mono 16-bit at 22050 Hz, as melodies are) through a new player of
  // the audio backend; its samples are read straight from the game's memory.
  const buffer = await page.evaluate(() => {
    const before = window.__startedSources;
    const player = _tabrilo_web_audio_create();
    _tabrilo_web_audio_play_samples(player, 0, 2205, 22050);
    const playing = _tabrilo_web_audio_playing(player);
    _tabrilo_web_audio_stop(player);
    return { started: window.__startedSources - before, playing,
      stopped: _tabrilo_web_audio_playing(player) };
  });
  assert.deepEqual(buffer, { started: 1, playing: 1, stopped: 0 });
  assert.deepEqual(problems, []);
  await context.close();
});
