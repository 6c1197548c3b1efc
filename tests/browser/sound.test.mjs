// The game's sound in headless Chromium, counted at the Web Audio sources it starts: a
// join starts its snap tone, the new result's tone and one melody buffer (mono, 22050 Hz,
// as long as the game says) that leaves that tone playing, and the music plays on; the
// music switch on the home screen stops and starts the loop, is kept over a reload, and a
// page whose music is off plays none after the first gesture. Sound starts only after a
// gesture, silently and without errors.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch, openGame, state, reopen } from './harness.mjs';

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

// Lists every buffer source the page starts and stops, with what it plays.
const SOURCE_LOG = () => {
  window.__sources = [];
  const proto = AudioBufferSourceNode.prototype;
  const start = proto.start;
  const stop = proto.stop;
  proto.start = function (...args) {
    const b = this.buffer;
    this.__logged = { loop: this.loop, rate: b ? b.sampleRate : 0,
      channels: b ? b.numberOfChannels : 0, length: b ? b.length : 0, stopped: false };
    window.__sources.push(this.__logged);
    return start.apply(this, args);
  };
  proto.stop = function (...args) {
    if (this.__logged) this.__logged.stopped = true;
    return stop.apply(this, args);
  };
};

async function newPage() {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(SOURCE_LOG);
  const opened = await openGame(context, site.url);
  return { context, ...opened };
}

// The sources started since `from` (an index into the page's list).
async function sources(page, from = 0) {
  return page.evaluate((n) => window.__sources.slice(n), from);
}

// Reading the state empties its list of sound calls; `heard` collects them.
async function until(page, heard, predicate, what) {
  for (let i = 0; i < 100; i++) {
    const s = await state(page);
    heard.push(...s.sounds);
    if (predicate(s)) return s;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}`);
}

function centre(rect) {
  return { x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 };
}

async function press(page, heard, button, predicate, what) {
  const s = await until(page, heard, (r) => r.buttons[button], `the button ${button}`);
  const at = centre(s.buttons[button]);
  await page.mouse.click(at.x, at.y);
  return until(page, heard, predicate, what);
}

const loops = (list) => list.filter((x) => x.loop);
const generated = (list) => list.filter((x) => x.rate === 22050);

test('a join starts its snap tone, its result\'s tone and a melody that leaves it playing', async () => {
  const { context, page, problems } = await newPage();
  const heard = [];
  await page.waitForTimeout(300);
  assert.deepEqual(await sources(page), [], 'no sound before the first gesture');

  // The first gesture opens the sound: the music loop starts, once.
  await press(page, heard, 'challenges', (s) => s.mode === 'challenges', 'the station map');
  const s = await press(page, heard, 'addition', (r) => r.mode === 'addition', 'the playground');
  await page.waitForFunction(() => window.__sources.some((x) => x.loop), null,
    { timeout: 15000 });
  const music = await sources(page);
  assert.equal(loops(music).length, 1, 'one music loop');
  assert.equal(loops(music)[0].stopped, false);
  heard.length = 0;

  // The left block held against the right one, then let go.
  const [left, right] = s.roots.map((r) => centre(r.bodies[0].rect));
  const beside = { x: right.x - s.scale_px, y: right.y };
  const before = music.length;
  await page.mouse.move(left.x, left.y);
  await page.mouse.down();
  await page.mouse.move(beside.x, beside.y, { steps: 6 });
  await page.waitForTimeout(250);  // held: the snap tone has sounded
  const snapped = await sources(page, before);
  assert.equal(snapped.length, 1, 'the snap tone while held');
  assert.equal(snapped[0].loop, false);
  assert.notEqual(snapped[0].rate, 22050, 'a decoded clip, not a generated buffer');
  await page.mouse.up();
  await until(page, heard, (r) => r.outcome && r.outcome.appeared === 1, 'the join');
  await page.waitForTimeout(400);  // anything decoding late has started by now

  const melody = heard.find((x) => x.kind === 'melody');
  assert.deepEqual(heard.map((x) => x.kind === 'feedback' ? x.tone : x.kind),
    [0, 1, 'melody'], 'the snap, the new result\'s tone and its melody');
  assert.deepEqual(melody, { kind: 'melody', notes: 2, samples: 14773 });
  const started = await sources(page, before);
  assert.equal(started.length, 3, 'the snap, the new result\'s tone and the melody');
  assert.deepEqual(generated(started).map((x) => [x.channels, x.length]), [[1, 14773]],
    'one mono buffer of the melody\'s length at 22050 Hz');
  const clips = started.filter((x) => x.rate !== 22050 && !x.loop);
  assert.equal(clips.length, 2);
  assert.equal(clips[1].stopped, false, 'the melody leaves the new result\'s tone playing');
  assert.deepEqual(loops(started), [], 'the music is not started again');
  assert.equal(loops(await sources(page))[0].stopped, false, 'the music plays on');
  assert.deepEqual(problems, []);
  await context.close();
});

test('the music switch stops and starts the loop and is kept over a reload', async () => {
  const { context, page, problems } = await newPage();
  const heard = [];
  // Switched off by the very first gesture: the loop that waited for it never starts.
  await press(page, heard, 'music', (r) => r.music_on === false, 'the music off');
  await page.waitForTimeout(400);
  assert.deepEqual(loops(await sources(page)), [], 'no music');
  heard.length = 0;

  await press(page, heard, 'music', (r) => r.music_on === true, 'the music on');
  await page.waitForFunction(() => window.__sources.some((x) => x.loop), null,
    { timeout: 15000 });
  assert.equal(loops(await sources(page)).length, 1);
  await press(page, heard, 'music', (r) => r.music_on === false, 'the music off again');
  await page.waitForTimeout(200);
  let all = await sources(page);
  assert.equal(loops(all).length, 1);
  assert.equal(loops(all)[0].stopped, true, 'switching off stops the loop');
  assert.deepEqual(heard.filter((x) => x.kind === 'music'),
    [{ kind: 'music', playing: true }, { kind: 'music', playing: false }]);

  // Saved with the progress: after a reload the flag holds and a gesture plays no music.
  await reopen(page);
  assert.equal((await state(page)).music_on, false);
  await press(page, heard, 'sandbox', (r) => r.mode === 'sandbox', 'the sandbox');
  await press(page, heard, 'home', (r) => r.mode === 'home', 'home');
  await page.waitForTimeout(400);
  assert.deepEqual(loops(await sources(page)), [], 'no music after the reload');
  await press(page, heard, 'music', (r) => r.music_on === true, 'the music on');
  await page.waitForFunction(() => window.__sources.some((x) => x.loop && !x.stopped), null,
    { timeout: 15000 });
  all = await sources(page);
  assert.equal(loops(all).length, 1);
  assert.deepEqual(problems, []);
  await context.close();
});
