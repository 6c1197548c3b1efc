import { serveSite, launch } from './harness.mjs';
const site = await serveSite(process.argv[2]);
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
await context.addInitScript(() => {
  window.__marks = [];
  var mark = (n) => window.__marks.push(n + ' ' + performance.now().toFixed(0));
  for (const name of ['compileStreaming', 'compile', 'instantiate']) {
    const f = WebAssembly[name];
    if (f) WebAssembly[name] = function (...a) { mark(name + '>'); return f.apply(this, a).then((r) => { mark(name + '<'); return r; }); };
  }
  const load = FontFace.prototype.load;
  FontFace.prototype.load = function () { mark('font>'); return load.call(this).then((r) => { mark('font<'); return r; }); };
  const open = indexedDB.open.bind(indexedDB);
  indexedDB.open = (...a) => { mark('idb open'); const r = open(...a); r.addEventListener('success', () => mark('idb ok')); return r; };
  const rg = navigator.serviceWorker.getRegistration.bind(navigator.serviceWorker);
  navigator.serviceWorker.getRegistration = (...a) => { mark('getreg>'); return rg(...a).then((r) => { mark('getreg<'); return r; }); };
  const ap = Node.prototype.appendChild;
  Node.prototype.appendChild = function (c) { if (c.tagName === 'SCRIPT') mark('script'); return ap.call(this, c); };

  let sr = false;
  const look = () => { if (!sr && window.Module && Module.tabriloStorage && Module.tabriloStorage.ready) { sr = true; mark('storage ready'); } if (window.Module && window.Module.tabriloReady) { window.__ff = performance.now(); return; } requestAnimationFrame(look); };
  requestAnimationFrame(look);
});
for (let v = 0; v < 3; v++) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (process.argv[3]) { await cdp.send('Network.enable'); await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 10e6/8, uploadThroughput: 10e6/8 }); }
  await page.goto(site.url);
  await page.waitForFunction(() => window.__ff !== undefined, null, { timeout: 60000 });
  await page.waitForTimeout(1500);
  const t = await page.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    const r = performance.getEntriesByType('resource').map((e) => `${e.name.replace(/.*\//, '')} start ${e.startTime.toFixed(0)} resp ${e.responseStart.toFixed(0)} end ${e.responseEnd.toFixed(0)} sw ${e.workerStart.toFixed(0)} tx ${e.transferSize}`);
    return { nav: `workerStart ${n.workerStart.toFixed(0)} responseStart ${n.responseStart.toFixed(0)} responseEnd ${n.responseEnd.toFixed(0)} dcl ${n.domContentLoadedEventEnd.toFixed(0)}`, r, ff: window.__ff.toFixed(0), marks: window.__marks.join(', '), controlled: !!navigator.serviceWorker.controller };
  });
  console.log(JSON.stringify(t, null, 1));
  await page.close();
}
await browser.close(); await site.close();
