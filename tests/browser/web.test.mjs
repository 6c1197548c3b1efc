// Plays the web build in headless Chromium through real page events: the canvas drew, a
// drag moves the block (and focus loss cancels one), keys reach the game, a save survives
// an immediate reload, the clipboard goes both ways, and Web Audio starts only after a
// gesture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state, AUDIO_PROBE } from './harness.mjs';

const SCALE = 2;  // device pixels per CSS pixel, so the canvas must be sized in device pixels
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

async function newContext() {
  const context = await browser.newContext({
    viewport: { width: 1000, height: 700 },
    deviceScaleFactor: SCALE,
  });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  await context.addInitScript(AUDIO_PROBE);
  return context;
}

// Device-pixel rectangle [x, y, w, h] to the CSS point at its centre.
function cssCentre(rect) {
  return { x: (rect[0] + rect[2] / 2) / SCALE, y: (rect[1] + rect[3] / 2) / SCALE };
}

async function until(page, predicate, what) {
  for (let i = 0; i < 100; i++) {
    const s = await state(page);
    if (predicate(s)) return s;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}`);
}

test('the page fills the window at device resolution and draws the demonstration', async () => {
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

  const s = await state(page);
  assert.equal(s.ok, true);
  assert.deepEqual(s.size, [2000, 1400]);
  // tabriloCanvasWidth tells the game the CSS width, so buttons stay 44 CSS pixels or more.
  assert.equal(s.buttons.home[2], 44 * 2000 / 1000);

  // Sample the frame: a drawn scene has many colours, and the block is not background.
  const block = s.demo.block;
  const seen = await page.evaluate((b) => {
    const c = document.getElementById('canvas');
    const ctx = c.getContext('2d');
    const colours = new Set();
    for (let y = 0; y < c.height; y += 20) {
      for (let x = 0; x < c.width; x += 20) colours.add(ctx.getImageData(x, y, 1, 1).data.join(','));
    }
    const corner = ctx.getImageData(c.width - 5, c.height - 5, 1, 1).data;
    const centre = ctx.getImageData(b[0] + b[2] / 2, b[1] + b[3] * 0.75, 1, 1).data;
    return { colours: colours.size, corner: Array.from(corner), centre: Array.from(centre) };
  }, block);
  assert.ok(seen.colours > 30, `only ${seen.colours} colours drawn`);
  assert.equal(seen.corner[3], 255, 'the background is painted');
  assert.notDeepEqual(seen.centre, seen.corner, 'the block is drawn over the background');

  // A smaller window: the canvas follows in device pixels and the game is told.
  await page.setViewportSize({ width: 640, height: 900 });
  const resized = await until(page, (r) => r.size[0] === 1280, 'the new size');
  assert.deepEqual(resized.size, [1280, 1800]);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a touch tap relays through the page with a touch id', async () => {
  const context = await browser.newContext({
    viewport: { width: 800, height: 600 }, deviceScaleFactor: SCALE, hasTouch: true,
  });
  const { page, problems } = await openGame(context, site.url);
  const s = await state(page);
  const redo = cssCentre(s.buttons.redo);
  await page.touchscreen.tap(redo.x, redo.y);
  const after = await until(page, (r) => r.demo.taps === s.demo.taps + 1, 'the tap');
  assert.equal(after.demo.finger, -1, 'the touch ended its gesture');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a drag through real pointer events moves the block, and the save survives a reload at once', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  const before = (await state(page)).demo.block;
  const from = cssCentre(before);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  const during = await state(page);
  assert.equal(during.demo.grabbed, true, 'the press reached the game as a grab');
  assert.equal(during.demo.finger, -2, 'the mouse relays as pointer -2');
  await page.mouse.move(from.x - 150, from.y - 40, { steps: 6 });
  await page.mouse.up();
  const moved = await state(page);
  assert.equal(moved.demo.grabbed, false);
  // 150 CSS pixels to the left are 300 device pixels.
  assert.ok(Math.abs(moved.demo.block[0] - (before[0] - 150 * SCALE)) < 2,
    `block at ${moved.demo.block} after a drag from ${before}`);

  // The release saved the block; reloading at once must find it in IndexedDB.
  await page.reload();
  await page.waitForFunction(() => window.Module && window.Module.tabriloReady === true);
  const reloaded = await state(page);
  for (let i = 0; i < 4; i++) {
    assert.ok(Math.abs(reloaded.demo.block[i] - moved.demo.block[i]) < 0.5,
      `reloaded block ${reloaded.demo.block}, saved ${moved.demo.block}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('losing focus in the middle of a drag cancels it, and the next press works', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  const start = (await state(page)).demo.block;
  const from = cssCentre(start);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 80, from.y - 20, { steps: 3 });
  assert.equal((await state(page)).demo.grabbed, true);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const cancelled = await state(page);
  assert.equal(cancelled.demo.finger, -1, 'the gesture was cancelled');
  assert.deepEqual(cancelled.demo.block, start, 'a cancelled drag puts the block back');
  await page.mouse.up();
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  assert.equal((await state(page)).demo.grabbed, true, 'a new press starts a new gesture');
  await page.mouse.up();
  assert.deepEqual(problems, []);
  await context.close();
});

test('key presses reach the game, and the clipboard goes both ways', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  await page.click('#canvas', { position: { x: 500, y: 690 } });  // focus, on empty table

  await page.keyboard.press('q');
  assert.equal((await state(page)).demo.last_key, 'q');
  const taps = (await state(page)).demo.taps;
  await page.keyboard.press('Control+z');
  assert.equal((await state(page)).demo.taps, taps + 1, 'Ctrl+Z pressed the undo button');

  await page.keyboard.press('Control+c');
  let copied = '';
  for (let i = 0; i < 40 && !copied; i++) {
    copied = await page.evaluate(() => navigator.clipboard.readText());
    if (!copied) await page.waitForTimeout(50);
  }
  assert.match(copied, /^Tabrilo demo block at /);

  await page.evaluate(() => navigator.clipboard.writeText('pasted from the page'));
  await page.keyboard.press('Control+v');
  await until(page, (s) => s.demo.pasted === 'pasted from the page', 'the pasted text');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a refused clipboard read changes nothing and raises no error', async () => {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const { page, problems } = await openGame(context, site.url);
  await page.click('#canvas', { position: { x: 400, y: 590 } });
  await page.keyboard.press('Control+v');
  await page.waitForTimeout(300);
  const s = await state(page);
  assert.equal(s.demo.last_key, 'v');
  assert.equal(s.demo.pasted, '');
  assert.deepEqual(problems, []);
  await context.close();
});

test('Web Audio starts only after a gesture, then plays the music and the tones', async () => {
  const context = await newContext();
  const { page, problems } = await openGame(context, site.url);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__startedSources), 0,
    'no sound before the first gesture');

  const s = await state(page);
  const music = cssCentre(s.buttons.undo);  // a button press plays a tone
  await page.mouse.click(music.x, music.y);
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
