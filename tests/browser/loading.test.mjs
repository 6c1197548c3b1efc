// The loading page: on the game's own table colour, a bar filled by the bytes fetched over
// a slow line, then the game; and a plain message, instead of waiting for ever, when the
// browser has no WebAssembly or a file of the game does not come.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launch } from './harness.mjs';

const TABLE = 'rgb(232, 228, 217)';  // the table's colour, #e8e4d9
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

test('over a slow line the bar fills with the bytes fetched, then the game takes the page', async () => {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 40, downloadThroughput: 2e6 / 8, uploadThroughput: 2e6 / 8,
  });
  await page.goto(site.url, { waitUntil: 'commit' });
  const widths = [];
  for (;;) {
    const seen = await page.evaluate(() => {
      const bar = document.getElementById('bar');
      return {
        width: bar ? parseFloat(bar.style.width) || 0 : null,
        background: getComputedStyle(document.body).backgroundColor,
        ready: Boolean(window.Module && window.Module.tabriloReady),
      };
    }).catch(() => null);  // the page may not be there yet
    if (seen) {
      assert.equal(seen.background, TABLE);
      if (seen.ready) {
        assert.equal(seen.width, null, 'the loading page is gone');
        break;
      }
      if (seen.width !== null) widths.push(seen.width);
    }
    await page.waitForTimeout(50);
  }
  assert.ok(widths.some((w) => w > 5 && w < 95), `the bar moved in between: ${widths}`);
  assert.deepEqual(widths, [...widths].sort((a, b) => a - b), 'the bar never goes back');
  // The first frame is painted on the same colour the page waited on.
  const corner = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return Array.from(c.getContext('2d').getImageData(c.width - 3, 3, 1, 1).data);
  });
  assert.equal(`rgb(${corner.slice(0, 3).join(', ')})`, TABLE);
  await context.close();
});

test('the page says why the game cannot start', async () => {
  const cases = [
    { what: 'no WebAssembly', setup: (context) => context.addInitScript(() => { delete window.WebAssembly; }),
      says: /no WebAssembly/ },
    { what: 'a file missing', setup: (context) => context.route('**/tabrilo.data?*',
      (route) => route.fulfill({ status: 404, body: '' })), says: /tabrilo\.data did not come \(HTTP 404\)/ },
    { what: 'the line broken', setup: (context) => context.route('**/tabrilo.wasm?*',
      (route) => route.abort('internetdisconnected')), says: /tabrilo\.wasm did not come: is the connection down/ },
  ];
  for (const { what, setup, says } of cases) {
    const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
    await setup(context);
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => document.getElementById('status')?.classList.contains('failed'),
      null, { timeout: 20000 });
    const shown = await page.evaluate(() => ({
      message: document.getElementById('message').textContent,
      bar: getComputedStyle(document.getElementById('track')).display,
    }));
    assert.match(shown.message, says, what);
    assert.equal(shown.bar, 'none', `${what}: the bar gives way to the message`);
    await context.close();
  }
});
