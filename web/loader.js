// The loading page. Fetches the game's three files of this build at once, showing the
// bytes as a bar, and starts the game when they are in; says plainly why it cannot when
// the browser has no WebAssembly or a file does not come. It also looks after the service
// worker: registered once the game runs; a build it fetched in the background takes over
// at the next start, before the game runs. make_site.py writes this file
// into the page, with the build in BUILD.
(function () {
  'use strict';
  // {id, sizes: {name: bytes}}, written in by make_site.py.
  var BUILD = /* @BUILD@ */ null;
  var GAME_FILES = ['tabrilo.js', 'tabrilo.wasm', 'tabrilo.data'];
  var status = document.getElementById('status');
  var message = document.getElementById('message');
  var bar = document.getElementById('bar');
  var workers = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
  var running = false;
  var failed = false;
  var received = {};
  window.tabriloBuild = BUILD.id;

  function versioned(name) {
    return name + '?v=' + BUILD.id;
  }

  function progress(name, bytes) {
    received[name] = bytes;
    var got = 0;
    var total = 0;
    GAME_FILES.forEach(function (file) {
      got += received[file] || 0;
      total += BUILD.sizes[file] || 0;
    });
    bar.style.width = (total > 0 ? Math.min(100, 100 * got / total) : 0) + '%';
  }

  function fail(text) {
    if (failed || running) return;
    failed = true;
    // A new build took over while this page was loading: start again on it, once.
    if (workers && workers.controller && sessionStorage.getItem('tabrilo-retry') !== BUILD.id) {
      sessionStorage.setItem('tabrilo-retry', BUILD.id);
      location.reload();
      return;
    }
    status.classList.add('failed');
    message.textContent = text;
    console.warn('tabrilo: ' + text);
  }

  function fetchFile(name) {
    return fetch(versioned(name)).then(function (response) {
      if (!response.ok) throw new Error(name + ' did not come (HTTP ' + response.status + ')');
      return response;
    }, function () {
      throw new Error(name + ' did not come: is the connection down?');
    });
  }

  // The whole body, counted as it arrives.
  function readAll(name, response) {
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (buffer) {
        progress(name, buffer.byteLength);
        return buffer;
      });
    }
    var reader = response.body.getReader();
    var chunks = [];
    var got = 0;
    function pump() {
      return reader.read().then(function (part) {
        if (part.done) {
          var whole = new Uint8Array(got);
          var at = 0;
          chunks.forEach(function (chunk) { whole.set(chunk, at); at += chunk.byteLength; });
          return whole.buffer;
        }
        chunks.push(part.value);
        got += part.value.byteLength;
        progress(name, got);
        return pump();
      });
    }
    return pump().catch(function () {
      throw new Error(name + ' broke off: is the connection down?');
    });
  }

  // The wasm compiles while it downloads; its bytes are counted on the way.
  function compileGame(response) {
    if (!WebAssembly.compileStreaming || !response.body || typeof TransformStream !== 'function') {
      return readAll('tabrilo.wasm', response).then(function (bytes) { return WebAssembly.compile(bytes); });
    }
    var got = 0;
    var counted = response.body.pipeThrough(new TransformStream({
      transform: function (chunk, out) {
        got += chunk.byteLength;
        progress('tabrilo.wasm', got);
        out.enqueue(chunk);
      }
    }));
    return WebAssembly.compileStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
  }

  function domReady() {
    if (document.readyState !== 'loading') return Promise.resolve();
    return new Promise(function (resolve) { document.addEventListener('DOMContentLoaded', resolve); });
  }

  // After the first frame, so that its fetches never compete with the game's; the worker
  // then finds the same files in the HTTP cache.
  function keepOffline() {
    if (!workers) return;
    workers.register('sw.js', { scope: './' }).then(function (registration) {
      var check = function () {
        if (navigator.onLine !== false) registration.update().catch(function () { /* offline */ });
      };
      if (workers.controller) check();
      setInterval(check, 3600 * 1000);
    }, function (error) {
      console.warn('tabrilo: the game will not be kept for offline play: ' + error);
    });
  }

  function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('This browser cannot run the game: it has no WebAssembly. A current Firefox, Chrome, Edge or Safari can.');
      return;
    }
    var data = null;
    var compiled = fetchFile('tabrilo.wasm').then(compileGame);
    compiled.catch(function (error) { fail(String(error.message || error)); });
    window.Module = {
      canvas: document.getElementById('canvas'),
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      locateFile: versioned,
      instantiateWasm: function (imports, receive) {
        compiled.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (error) { fail('The game could not start: ' + error); });
        return {};
      },
      getPreloadedPackage: function () {
        var bytes = data;
        data = null;
        return bytes;
      },
      onAbort: function (what) { fail('The game stopped: ' + what); },
      onTabriloReady: function () {
        running = true;
        sessionStorage.removeItem('tabrilo-retry');
        status.remove();
        keepOffline();
      }
    };
    var code = fetchFile('tabrilo.js').then(function (r) { return readAll('tabrilo.js', r); });
    var bytes = fetchFile('tabrilo.data').then(function (r) { return readAll('tabrilo.data', r); });
    Promise.all([code, bytes, domReady()]).then(function (files) {
      data = files[1];
      var script = document.createElement('script');
      script.textContent = new TextDecoder().decode(files[0]) + '\n//# sourceURL=' + versioned('tabrilo.js');
      document.body.appendChild(script);
    }, function (error) { fail(String(error.message || error)); });
  }

  // An update fetched in the background waits. While nothing of the game runs it can
  // take over at once; the change of worker then starts the page again, on the new build.
  function takeWaitingBuild() {
    if (!workers || !workers.controller) return;
    workers.getRegistration().then(function (registration) {
      if (registration && registration.waiting && !running) registration.waiting.postMessage('take-over');
    }).catch(function () { /* no registration to ask */ });
  }

  if (workers) {
    // Files of another build could follow a change of worker in the middle of loading.
    workers.addEventListener('controllerchange', function () {
      if (!running && !failed) location.reload();
    });
  }
  start();
  takeWaitingBuild();
})();
