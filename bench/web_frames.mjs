// Times the game's own work per frame inside the web page, for comparing builds (say, the
// wasm optimisation levels): in the sandbox a board of blocks is laid from the keypad, then
// one block is dragged across it; each step is a pointer move handed to the page and the
// frame it causes (the state read draws a frame that is due). Prints the mean time of a
// step and of a state read alone, from the fastest of five rounds (the least disturbed). A benchmark, not a test: it checks nothing.
//
//   node bench/web_frames.mjs [SITE_DIR] [--steps N]
//
// Needs `npm ci` in tests/browser (playwright-core) and the web build (build/web/site).
import path from 'node:path';
import { serveSite, launch, openGame, state, SITE } from '../tests/browser/harness.mjs';

const args = process.argv.slice(2);
const stepsAt = args.indexOf('--steps');
const steps = stepsAt >= 0 ? Number(args.splice(stepsAt, 2)[1]) : 400;
const site = args[0] ? path.resolve(args[0]) : SITE;
const ROUNDS = 5;

const centre = (r) => ({ x: r[0] + r[2] / 2, y: r[1] + r[3] / 2 });

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
}

// Runs in the page: `steps` pointer moves of a held block back and forth across the
// board, each followed by the frame it asks for; answers {step, read} in ms (means).
const TIMED_DRAG = ({ from, across, steps }) => {
  const canvas = document.getElementById('canvas');
  const event = (type, x, y) => canvas.dispatchEvent(new PointerEvent(type, {
    clientX: x, clientY: y, pointerId: 1, pointerType: 'mouse', button: 0, buttons: 1,
    bubbles: true, cancelable: true,
  }));
  // The page's clock is coarse (0.1 ms): whole loops are timed.
  event('pointerdown', from.x, from.y);
  let start = performance.now();
  for (let i = 0; i < steps; i++) {
    const t = (i % 100) / 100;
    const x = from.x + across * (t < 0.5 ? 2 * t : 2 - 2 * t);
    event('pointermove', x, from.y + 10 * Math.sin(i / 7));
    window.tabriloState();
  }
  const step = (performance.now() - start) / steps;
  event('pointercancel', from.x, from.y);
  start = performance.now();
  for (let i = 0; i < steps; i++) window.tabriloState();
  return { step, read: (performance.now() - start) / steps };
};

const server = await serveSite(site);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1300, height: 800 } });
  const { page } = await openGame(context, server.url);
  let s = await state(page);
  const home = centre(s.buttons.sandbox);
  await page.mouse.click(home.x, home.y);
  await page.waitForFunction(() => JSON.parse(window.tabriloState()).mode === 'sandbox');
  s = await state(page);
  // A board of ones and twos in three rows over the table.
  for (let row = 0; row < 3; row++) {
    for (let col = 0; col < 5; col++) {
      const key = centre(s.slots[String(1 + ((row + col) % 2))]);
      await drag(page, key, { x: 120 + col * 230, y: 110 + row * 150 });
    }
  }
  s = await state(page);
  const from = centre(s.roots[0].bodies[0].rect);
  const results = [];
  for (let round = 0; round < ROUNDS; round++) {
    results.push(await page.evaluate(TIMED_DRAG, { from, across: 900, steps }));
  }
  const best = (list) => Math.min(...list);
  console.log(`${path.basename(path.dirname(site))}/${path.basename(site)}: ` +
    `${s.roots.length} blocks on the board, ${ROUNDS} rounds of ${steps} steps`);
  console.log(`drag step (move + frame): ${best(results.map((r) => r.step)).toFixed(3)} ms`);
  console.log(`state read alone:          ${best(results.map((r) => r.read)).toFixed(3)} ms`);
} finally {
  await browser.close();
  await server.close();
}
