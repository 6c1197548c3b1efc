// The host page around the game: keeps the canvas filling the window at device-pixel
// resolution, relays pointer events to the callback the game hands to tabriloCapture (as
// canvas fractions), passes key presses on, and shows the game's state to scripts.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var relay = null;

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    // Assigning the size clears the canvas, so only do it when it really changed.
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
  }
  window.addEventListener('resize', fit);
  // A zoom or a move to another screen changes the ratio without always resizing.
  (function watchRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function () { fit(); watchRatio(); }, { once: true });
  })();
  // Not every change of ratio sends an event (an emulated screen, some zooms): the size is
  // checked again every frame, which costs two comparisons while nothing changes.
  (function everyFrame() {
    fit();
    window.requestAnimationFrame(everyFrame);
  })();

  function pointerId(e) {
    return e.pointerType === 'mouse' ? -2 : e.pointerId;
  }
  // Pointers pressed on the canvas and not yet released, with their last position, so a
  // press whose release will never come (the window lost focus) can be cancelled.
  var pressed = {};
  function send(phase, e) {
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    var id = pointerId(e);
    var at = [(e.clientX - r.left) / r.width, (e.clientY - r.top) / r.height];
    if (phase === 'down') pressed[id] = at;
    else if (phase === 'move' && pressed[id]) pressed[id] = at;
    else if (phase === 'up' || phase === 'cancel') delete pressed[id];
    if (relay) relay([phase, id, at[0], at[1]]);
  }
  function cancelPressed() {
    Object.keys(pressed).forEach(function (key) {
      var at = pressed[key];
      delete pressed[key];
      if (relay) relay(['cancel', Number(key), at[0], at[1]]);
    });
  }
  window.addEventListener('blur', cancelPressed);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') cancelPressed();
  });
  canvas.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    // Keep receiving moves and the release when the pointer leaves the canvas.
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* pointer already gone */ }
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    send('down', e);
  });
  canvas.addEventListener('pointermove', function (e) {
    // Coalesced moves are folded into the last one: the game redraws once a frame anyway.
    send('move', e);
  });
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    send('up', e);
  });
  canvas.addEventListener('pointercancel', function (e) { send('cancel', e); });
  canvas.addEventListener('lostpointercapture', function (e) {
    if (pressed[pointerId(e)]) send('cancel', e);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // Pointer relay: the game hands a callback and takes it back when it leaves.
  window.tabriloCapture = function (callback) { relay = callback; };
  window.tabriloRelease = function () { relay = null; };
  // The canvas width in CSS pixels, so the game keeps its buttons finger-sized.
  window.tabriloCanvasWidth = function () { return canvas.clientWidth; };

  // Key presses go to the game, which says whether it used them.
  window.addEventListener('keydown', function (e) {
    var game = window.Module;
    if (!game || !game.tabriloKey) return;
    if (game.tabriloKey(e.key, e.ctrlKey, e.shiftKey, e.metaKey, e.repeat)) e.preventDefault();
  });

  // The same state record as the automation driver's `state`, as a JSON string.
  window.tabriloState = function () {
    var game = window.Module;
    return game && game.tabriloState ? game.tabriloState() : null;
  };

  // The home screen's and the station map's buttons as real buttons for screen readers:
  // unseen, each labelled with its name, and a press on one taps the game's own button.
  var labels = document.getElementById('labels');
  var shownNames = '';
  function tapAt(rect) {
    var w = canvas.clientWidth, h = canvas.clientHeight;
    if (!relay || w <= 0 || h <= 0) return;
    var fx = (rect[0] + rect[2] / 2) / w, fy = (rect[1] + rect[3] / 2) / h;
    relay(['down', -2, fx, fy]);
    relay(['up', -2, fx, fy]);
  }
  function mirrorButtons() {
    var game = window.Module;
    var text = game && game.tabriloLabels ? game.tabriloLabels() : null;
    if (!labels || !text) return;
    var s = JSON.parse(text);
    var names = s.playable ? [] : Object.keys(s.buttons || {});
    if (names.join('|') === shownNames) return;
    shownNames = names.join('|');
    labels.textContent = '';
    names.forEach(function (name) {
      var b = document.createElement('button');
      b.textContent = name === 'addition' ? '1 + 1' : name;
      b.addEventListener('click', function () {
        var now = JSON.parse(window.Module.tabriloLabels() || '{}');
        if (now.buttons && now.buttons[name]) tapAt(now.buttons[name]);
      });
      labels.appendChild(b);
    });
  }
  setInterval(function () {
    if (window.Module && window.Module.tabriloReady) mirrorButtons();
  }, 500);
})();
