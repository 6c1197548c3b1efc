// Shared pieces of the browser tests: the page's server for the web build on 127.0.0.1 and
// Debian's Chromium driven headless through playwright-core.
import { existsSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SITE = process.env.TABRILO_SITE || path.resolve(here, '../../build/web/site');

const SERVER = path.resolve(here, '../../web/serve.py');

// Serves the site folder on a free port of 127.0.0.1 with the page's own server (web/serve.py,
// as scripts/play does: precompressed files, their types and caching); answers {url, close}.
export async function serveSite(root = SITE) {
  const server = spawn('python3', [SERVER, root, '--port', '0', '--quiet'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n');
      if (line.length > 1) resolve(line[0].trim());
    });
    server.on('exit', (code) => reject(new Error(`serve.py stopped (exit ${code})`)));
  });
  return {
    url,
    close: () => new Promise((resolve) => {
      if (server.exitCode !== null) { resolve(); return; }
      server.on('exit', () => resolve());
      server.kill();
    }),
  };
}

export function chromiumPath() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

const ARGS = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  // Sound may start after a gesture, as in a real browser; no sound card is needed.
  '--autoplay-policy=user-gesture-required'];

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: ARGS });
}

// A browser with a profile of its own in `folder` (answers its one context): unlike the
// private contexts of launch(), such a profile may install a page as an app.
export async function launchProfile(folder, options = {}) {
  return chromium.launchPersistentContext(folder, {
    executablePath: chromiumPath(), headless: true, args: ARGS, ...options,
  });
}

// Counts the Web Audio buffer sources the page starts (clips, music, generated sounds).
export const AUDIO_PROBE = () => {
  window.__startedSources = 0;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.__startedSources++;
    return start.apply(this, args);
  };
};

// Opens the game and waits until it says it is ready (files loaded, font and pictures
// decoded, first frame drawn).
export async function openGame(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && window.Module.tabriloReady === true,
    null, { timeout: 20000 });
  return { page, problems };
}

// The page reloaded, once the game in it is ready again.
export async function reopen(page) {
  await page.reload();
  await page.waitForFunction(() => window.Module && window.Module.tabriloReady === true,
    null, { timeout: 20000 });
}

// The game's state once `predicate` holds of it, asked every `pause` ms for a hundred times.
export async function until(page, predicate, what, pause = 50) {
  for (let i = 0; i < 100; i++) {
    const s = await state(page);
    if (predicate(s)) return s;
    await page.waitForTimeout(pause);
  }
  assert.fail(`timed out waiting for ${what}`);
}

export async function state(page) {
  const text = await page.evaluate(() => window.tabriloState());
  return JSON.parse(text);
}
