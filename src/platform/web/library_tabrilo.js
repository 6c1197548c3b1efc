// The browser side of the web backends: Canvas 2D drawing, images and the font loaded
// from the preloaded package, Web Audio players, the IndexedDB-backed data directory,
// the clipboard and the host page's functions. The C++ side (web_*.cpp) calls these.

mergeInto(LibraryManager.library, {
  $TabriloWeb__deps: ['$FS', '$IDBFS'],
  $TabriloWeb: {
    FONT: 'TabriloSans',
    ctx: null,            // the page canvas's 2D context
    measure: null,        // a context kept only for measuring text
    images: {},           // asset path -> {img, ready, failed}
    tinted: null,         // tint cache: key -> canvas (a Map, made on first use)
    pending: 0,           // images and the font still loading
    redraw: false,        // something finished loading since the last frame
    loads: 0,             // how many images and fonts finished loading, ever
    kept: [],             // slot -> canvas: the pixels a kept part left (web_canvas.cpp)
    fontFamily: 'sans-serif',

    colour: function (r, g, b, a) {
      function c(v) { return Math.round(Math.min(1, Math.max(0, v)) * 255); }
      return 'rgba(' + c(r) + ',' + c(g) + ',' + c(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
    },
    context: function () {
      if (!TabriloWeb.ctx) TabriloWeb.ctx = Module['canvas'].getContext('2d');
      return TabriloWeb.ctx;
    },
    readAsset: function (path) {
      try { return FS.readFile('/assets/' + path); } catch (e) { return null; }
    },
    loadImage: function (path) {
      var entry = TabriloWeb.images[path];
      if (entry) return entry;
      entry = { img: null, ready: false, failed: false };
      TabriloWeb.images[path] = entry;
      var bytes = TabriloWeb.readAsset(path);
      if (!bytes) { entry.failed = true; return entry; }
      var svg = /\.svg$/i.test(path);
      var url = URL.createObjectURL(new Blob([bytes], { type: svg ? 'image/svg+xml' : 'image/png' }));
      var img = new Image();
      TabriloWeb.pending++;
      img.onload = function () {
        entry.ready = img.naturalWidth > 0 || svg;
        entry.failed = !entry.ready;
        TabriloWeb.pending--;
        TabriloWeb.redraw = true;
        TabriloWeb.loads++;
        URL.revokeObjectURL(url);
      };
      img.onerror = function () {
        entry.failed = true;
        TabriloWeb.pending--;
        URL.revokeObjectURL(url);
        console.warn('tabrilo: could not load ' + path);
      };
      img.src = url;
      entry.img = img;
      return entry;
    },
    loadFont: function () {
      var bytes = TabriloWeb.readAsset('DejaVuSans.ttf');
      if (!bytes || typeof FontFace === 'undefined') return;
      TabriloWeb.pending++;
      var face = new FontFace(TabriloWeb.FONT, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
      face.load().then(function (loaded) {
        document.fonts.add(loaded);
        TabriloWeb.fontFamily = TabriloWeb.FONT + ', sans-serif';
      }, function () {
        console.warn('tabrilo: could not load the font');
      }).finally(function () {
        TabriloWeb.pending--;
        TabriloWeb.redraw = true;
        TabriloWeb.loads++;
      });
    },
    tintedImage: function (path, img, w, h, r, g, b) {
      var key = path + '|' + w + 'x' + h + '|' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255);
      if (!TabriloWeb.tinted) TabriloWeb.tinted = new Map();
      var cached = TabriloWeb.tinted.get(key);
      if (cached) return cached;
      if (TabriloWeb.tinted.size > 256) TabriloWeb.tinted.clear();
      var off = document.createElement('canvas');
      off.width = w;
      off.height = h;
      var g2 = off.getContext('2d');
      // Colour multiplied by the tint, then the texture's own alpha put back.
      g2.drawImage(img, 0, 0, w, h);
      g2.globalCompositeOperation = 'multiply';
      g2.fillStyle = TabriloWeb.colour(r, g, b, 1);
      g2.fillRect(0, 0, w, h);
      g2.globalCompositeOperation = 'destination-in';
      g2.drawImage(img, 0, 0, w, h);
      TabriloWeb.tinted.set(key, off);
      return off;
    },
    roundedPath: function (ctx, x, y, w, h, rad) {
      if (w < 0) { x += w; w = -w; }
      if (h < 0) { y += h; h = -h; }
      rad = Math.max(0, Math.min(rad || 0, w / 2, h / 2));
      ctx.beginPath();
      ctx.moveTo(x + rad, y);
      ctx.arc(x + w - rad, y + rad, rad, -Math.PI / 2, 0);
      ctx.arc(x + w - rad, y + h - rad, rad, 0, Math.PI / 2);
      ctx.arc(x + rad, y + h - rad, rad, Math.PI / 2, Math.PI);
      ctx.arc(x + rad, y + rad, rad, Math.PI, 3 * Math.PI / 2);
      ctx.closePath();
    },
    points: function (ptr, n) {
      var out = [];
      var base = ptr >> 3;
      for (var i = 0; i < n; i++) out.push([HEAPF64[base + 2 * i], HEAPF64[base + 2 * i + 1]]);
      return out;
    },

    // ---- audio ----
    audio: null,          // the AudioContext, made at the first user gesture
    clips: {},            // asset path -> {buffer, decoding, failed, waiting: [fn]}
    players: [],
    unlockInstalled: false,
    installUnlock: function () {
      if (TabriloWeb.unlockInstalled) return;
      TabriloWeb.unlockInstalled = true;
      var events = ['pointerdown', 'pointerup', 'keydown', 'touchend', 'click'];
      function unlock() {
        if (!TabriloWeb.audio) {
          var Ctor = window.AudioContext || window.webkitAudioContext;
          if (!Ctor) return;
          try { TabriloWeb.audio = new Ctor(); } catch (e) { return; }
        }
        var ctx = TabriloWeb.audio;
        var go = function () {
          events.forEach(function (name) { window.removeEventListener(name, unlock, true); });
          TabriloWeb.players.forEach(function (p) { if (p && p.wanted) TabriloWeb.playClip(p, p.wanted.clip, p.wanted.loop); });
        };
        if (ctx.state === 'running') go();
        else ctx.resume().then(go, function () { /* still locked: the next gesture tries again */ });
      }
      events.forEach(function (name) { window.addEventListener(name, unlock, true); });
    },
    decode: function (path, done) {
      var clip = TabriloWeb.clips[path];
      if (!clip) {
        clip = TabriloWeb.clips[path] = { buffer: null, decoding: false, failed: false, waiting: [] };
      }
      if (clip.buffer || clip.failed) { done(clip); return; }
      clip.waiting.push(done);
      if (clip.decoding || !TabriloWeb.audio) return;
      var bytes = TabriloWeb.readAsset(path);
      if (!bytes) { clip.failed = true; TabriloWeb.flushClip(clip); return; }
      clip.decoding = true;
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      TabriloWeb.audio.decodeAudioData(copy).then(function (buffer) {
        clip.buffer = buffer;
      }, function () {
        clip.failed = true;
        console.warn('tabrilo: could not decode ' + path);
      }).finally(function () {
        clip.decoding = false;
        TabriloWeb.flushClip(clip);
      });
    },
    flushClip: function (clip) {
      var waiting = clip.waiting;
      clip.waiting = [];
      waiting.forEach(function (fn) { fn(clip); });
    },
    stopPlayer: function (p) {
      p.wanted = null;
      p.token++;
      if (p.source) {
        try { p.source.stop(); } catch (e) { /* never started */ }
        p.source.disconnect();
        p.source = null;
      }
    },
    startBuffer: function (p, buffer, loop) {
      var ctx = TabriloWeb.audio;
      if (!p.gain) {
        p.gain = ctx.createGain();
        p.gain.connect(ctx.destination);
      }
      p.gain.gain.value = p.volume;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.playbackRate.value = p.pitch;
      source.connect(p.gain);
      source.onended = function () { if (p.source === source) p.source = null; };
      p.source = source;
      source.start();
    },
    playClip: function (p, path, loop) {
      TabriloWeb.stopPlayer(p);
      if (!TabriloWeb.audio) {
        // Browsers start sound only after a gesture; a loop waits for it, a tone is dropped.
        if (loop) p.wanted = { clip: path, loop: true };
        return;
      }
      var token = p.token;
      TabriloWeb.decode(path, function (clip) {
        if (p.token !== token || !clip.buffer) return;
        TabriloWeb.startBuffer(p, clip.buffer, loop);
      });
    }
  },

  // ---- canvas ----

  tabrilo_web_canvas_width__deps: ['$TabriloWeb'],
  tabrilo_web_canvas_width: function () { return Module['canvas'].width; },
  tabrilo_web_canvas_height: function () { return Module['canvas'].height; },
  tabrilo_web_canvas_css_width: function () { return Module['canvas'].clientWidth; },
  tabrilo_web_canvas_css_height: function () { return Module['canvas'].clientHeight; },

  tabrilo_web_begin_frame__deps: ['$TabriloWeb'],
  tabrilo_web_begin_frame: function () {
    var ctx = TabriloWeb.context();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  },

  tabrilo_web_set_transform__deps: ['$TabriloWeb'],
  tabrilo_web_set_transform: function (a, b, c, d, e, f) {
    TabriloWeb.context().setTransform(a, b, c, d, e, f);
  },

  tabrilo_web_fill_rect__deps: ['$TabriloWeb'],
  tabrilo_web_fill_rect: function (x, y, w, h, r, g, b, a) {
    var ctx = TabriloWeb.context();
    ctx.fillStyle = TabriloWeb.colour(r, g, b, a);
    ctx.fillRect(x, y, w, h);
  },

  tabrilo_web_stroke_rect__deps: ['$TabriloWeb'],
  tabrilo_web_stroke_rect: function (x, y, w, h, r, g, b, a, width) {
    var ctx = TabriloWeb.context();
    ctx.lineJoin = 'miter';
    ctx.lineWidth = Math.max(0, width);
    ctx.strokeStyle = TabriloWeb.colour(r, g, b, a);
    ctx.strokeRect(x, y, w, h);
  },

  tabrilo_web_rounded__deps: ['$TabriloWeb'],
  tabrilo_web_rounded: function (x, y, w, h, rad, r, g, b, a, width, stroke) {
    var ctx = TabriloWeb.context();
    TabriloWeb.roundedPath(ctx, x, y, w, h, rad);
    if (stroke) {
      ctx.lineJoin = 'miter';
      ctx.lineWidth = Math.max(0, width);
      ctx.strokeStyle = TabriloWeb.colour(r, g, b, a);
      ctx.stroke();
    } else {
      ctx.fillStyle = TabriloWeb.colour(r, g, b, a);
      ctx.fill();
    }
  },

  tabrilo_web_line__deps: ['$TabriloWeb'],
  tabrilo_web_line: function (x1, y1, x2, y2, r, g, b, a, width, dash, gap) {
    var ctx = TabriloWeb.context();
    ctx.beginPath();
    ctx.moveTo(x1, y1);
    ctx.lineTo(x2, y2);
    ctx.lineWidth = Math.max(0, width);
    ctx.strokeStyle = TabriloWeb.colour(r, g, b, a);
    if (dash > 0 && gap > 0) {
      ctx.lineCap = 'butt';
      ctx.setLineDash([dash, gap]);
    } else {
      ctx.lineCap = 'round';
    }
    ctx.stroke();
    ctx.setLineDash([]);
  },

  tabrilo_web_path__deps: ['$TabriloWeb'],
  tabrilo_web_path: function (ptr, n, r, g, b, a, width, fill) {
    var ctx = TabriloWeb.context();
    var pts = TabriloWeb.points(ptr, n);
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    for (var i = 1; i < pts.length; i++) ctx.lineTo(pts[i][0], pts[i][1]);
    if (fill) {
      ctx.closePath();
      ctx.fillStyle = TabriloWeb.colour(r, g, b, a);
      ctx.fill('nonzero');
    } else {
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      ctx.lineWidth = Math.max(0, width);
      ctx.strokeStyle = TabriloWeb.colour(r, g, b, a);
      ctx.stroke();
    }
  },

  tabrilo_web_arc__deps: ['$TabriloWeb'],
  tabrilo_web_arc: function (cx, cy, rad, start, end, r, g, b, a, width, fill) {
    var ctx = TabriloWeb.context();
    ctx.beginPath();
    if (fill) {
      ctx.arc(cx, cy, rad, 0, 2 * Math.PI);
      ctx.fillStyle = TabriloWeb.colour(r, g, b, a);
      ctx.fill();
    } else {
      // As Cairo does: an end before the start is taken a whole turn later.
      while (end < start) end += 2 * Math.PI;
      ctx.arc(cx, cy, rad, start, end, false);
      ctx.lineCap = 'butt';
      ctx.lineWidth = Math.max(0, width);
      ctx.strokeStyle = TabriloWeb.colour(r, g, b, a);
      ctx.stroke();
    }
  },

  tabrilo_web_texture__deps: ['$TabriloWeb'],
  tabrilo_web_texture: function (pathPtr, pathLen, x, y, w, h, r, g, b, a) {
    var path = UTF8ToString(pathPtr, pathLen);
    var entry = TabriloWeb.loadImage(path);
    if (!entry.ready) return 0;
    var ctx = TabriloWeb.context();
    var img = entry.img;
    if (r < 1 || g < 1 || b < 1) {
      // The tinted copy is made at the size the texture covers on screen.
      var m = ctx.getTransform();
      var pw = Math.min(2048, Math.max(1, Math.ceil(Math.hypot(m.a, m.b) * Math.abs(w))));
      var ph = Math.min(2048, Math.max(1, Math.ceil(Math.hypot(m.c, m.d) * Math.abs(h))));
      img = TabriloWeb.tintedImage(path, img, pw, ph, r, g, b);
    }
    ctx.globalAlpha = Math.min(1, Math.max(0, a));
    ctx.drawImage(img, x, y, w, h);
    ctx.globalAlpha = 1;
    return 1;
  },

  // Whether a texture draws now (it loads on first asking).
  tabrilo_web_texture_ready__deps: ['$TabriloWeb'],
  tabrilo_web_texture_ready: function (pathPtr, pathLen) {
    return TabriloWeb.loadImage(UTF8ToString(pathPtr, pathLen)).ready ? 1 : 0;
  },

  // The pixels of a kept part: copied out of the page canvas, and painted back into it,
  // in device pixels whatever the transform.
  tabrilo_web_keep_copy__deps: ['$TabriloWeb'],
  tabrilo_web_keep_copy: function (slot, x, y, w, h) {
    var off = TabriloWeb.kept[slot];
    if (!off) {
      off = document.createElement('canvas');
      TabriloWeb.kept[slot] = off;
    }
    if (off.width !== w || off.height !== h) {
      off.width = w;
      off.height = h;
    }
    var g = off.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'copy';
    g.drawImage(TabriloWeb.context().canvas, x, y, w, h, 0, 0, w, h);
    g.globalCompositeOperation = 'source-over';
  },
  tabrilo_web_keep_paint__deps: ['$TabriloWeb'],
  tabrilo_web_keep_paint: function (slot, x, y, w, h) {
    var off = TabriloWeb.kept[slot];
    if (!off || off.width !== w || off.height !== h) return 0;
    var ctx = TabriloWeb.context();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(off, 0, 0, w, h, x, y, w, h);
    ctx.restore();
    return 1;
  },
  tabrilo_web_keep_drop__deps: ['$TabriloWeb'],
  tabrilo_web_keep_drop: function (slot) {
    var off = TabriloWeb.kept[slot];
    if (!off) return;
    off.width = 0;  // its memory goes at once, not when it is collected
    off.height = 0;
    delete TabriloWeb.kept[slot];
  },
  tabrilo_web_loads__deps: ['$TabriloWeb'],
  tabrilo_web_loads: function () { return TabriloWeb.loads; },

  tabrilo_web_text__deps: ['$TabriloWeb'],
  tabrilo_web_text: function (ptr, len, x, y, size, r, g, b, a) {
    var ctx = TabriloWeb.context();
    ctx.font = size + 'px ' + TabriloWeb.fontFamily;
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.fillStyle = TabriloWeb.colour(r, g, b, a);
    ctx.fillText(UTF8ToString(ptr, len), x, y);
  },

  tabrilo_web_measure_text__deps: ['$TabriloWeb'],
  tabrilo_web_measure_text: function (ptr, len, size) {
    if (!TabriloWeb.measure) TabriloWeb.measure = document.createElement('canvas').getContext('2d');
    var ctx = TabriloWeb.measure;
    ctx.font = size + 'px ' + TabriloWeb.fontFamily;
    return ctx.measureText(UTF8ToString(ptr, len)).width;
  },

  // Starts loading the font and every picture in materials/, so the first frame has them.
  tabrilo_web_load_assets__deps: ['$TabriloWeb'],
  tabrilo_web_load_assets: function () {
    TabriloWeb.loadFont();
    var names = [];
    try { names = FS.readdir('/assets/materials'); } catch (e) { /* no pictures at all */ }
    names.forEach(function (name) {
      if (/\.(png|svg)$/i.test(name)) TabriloWeb.loadImage('materials/' + name);
    });
  },
  tabrilo_web_assets_pending__deps: ['$TabriloWeb'],
  tabrilo_web_assets_pending: function () { return TabriloWeb.pending; },
  // True once after an image or the font finished loading, so the frame is drawn again.
  tabrilo_web_take_redraw__deps: ['$TabriloWeb'],
  tabrilo_web_take_redraw: function () {
    var r = TabriloWeb.redraw;
    TabriloWeb.redraw = false;
    return r ? 1 : 0;
  },

  // ---- audio ----

  tabrilo_web_audio_create__deps: ['$TabriloWeb'],
  tabrilo_web_audio_create: function () {
    TabriloWeb.installUnlock();
    TabriloWeb.players.push({ source: null, gain: null, pitch: 1, volume: 1, token: 0, wanted: null });
    return TabriloWeb.players.length - 1;
  },
  tabrilo_web_audio_destroy__deps: ['$TabriloWeb'],
  tabrilo_web_audio_destroy: function (id) {
    var p = TabriloWeb.players[id];
    if (!p) return;
    TabriloWeb.stopPlayer(p);
    if (p.gain) p.gain.disconnect();
    TabriloWeb.players[id] = null;
  },
  tabrilo_web_audio_load__deps: ['$TabriloWeb'],
  tabrilo_web_audio_load: function (pathPtr, pathLen) {
    var path = UTF8ToString(pathPtr, pathLen);
    if (!TabriloWeb.readAsset(path)) return 0;
    if (TabriloWeb.audio) TabriloWeb.decode(path, function () {});
    return 1;
  },
  tabrilo_web_audio_play_clip__deps: ['$TabriloWeb'],
  tabrilo_web_audio_play_clip: function (id, pathPtr, pathLen, loop) {
    var p = TabriloWeb.players[id];
    var path = UTF8ToString(pathPtr, pathLen);
    if (!p) return 0;
    if (!TabriloWeb.readAsset(path)) { TabriloWeb.stopPlayer(p); return 0; }
    TabriloWeb.playClip(p, path, !!loop);
    return 1;
  },
  tabrilo_web_audio_play_samples__deps: ['$TabriloWeb'],
  tabrilo_web_audio_play_samples: function (id, ptr, count, rate) {
    var p = TabriloWeb.players[id];
    if (!p) return;
    TabriloWeb.stopPlayer(p);
    if (!TabriloWeb.audio || count <= 0) return;
    var buffer = TabriloWeb.audio.createBuffer(1, count, rate);
    var data = buffer.getChannelData(0);
    var base = ptr >> 1;
    for (var i = 0; i < count; i++) data[i] = HEAP16[base + i] / 32768;
    TabriloWeb.startBuffer(p, buffer, false);
  },
  tabrilo_web_audio_stop__deps: ['$TabriloWeb'],
  tabrilo_web_audio_stop: function (id) {
    var p = TabriloWeb.players[id];
    if (p) TabriloWeb.stopPlayer(p);
  },
  tabrilo_web_audio_playing__deps: ['$TabriloWeb'],
  tabrilo_web_audio_playing: function (id) {
    var p = TabriloWeb.players[id];
    return p && (p.source || p.wanted) ? 1 : 0;
  },
  tabrilo_web_audio_set: function (id, pitch, volume) {
    var p = TabriloWeb.players[id];
    if (!p) return;
    p.pitch = pitch;
    p.volume = volume;
    if (p.gain) p.gain.gain.value = volume;
  },
  tabrilo_web_audio_set__deps: ['$TabriloWeb'],
  tabrilo_web_vibrate: function (ms) {
    // Only handheld devices vibrate, and browsers allow it only after the user touched.
    var active = navigator.userActivation ? navigator.userActivation.hasBeenActive : true;
    var handheld = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (active && handheld && navigator.vibrate) navigator.vibrate(ms);
  },

  // ---- files ----

  // IndexedDB takes a write a while after it is asked for, and a page closed or reloaded
  // in between loses it. So each write is also noted at once in localStorage, which keeps
  // what it is given, until its transaction completes; a page that starts replays the
  // notes still there over what IndexedDB held. Writes complete in the order they were
  // asked for, so the notes left are the newest writes, in order. A write that cannot be
  // noted (too big, no room) drops the notes before it and stops the noting until every
  // write has completed, so that a note is never replayed over a newer write: the files
  // are then as the last completed write left them, never a mix.
  $TabriloUnstored: {
    PREFIX: 'tabrilo-unstored:',
    next: 0,          // the number of the next note
    open: 0,          // writes asked for and not yet completed
    broken: false,    // a write went unnoted since the last moment nothing was open
    LIMIT: 1 << 20,   // bytes of one note: the big fold of the progress is left to IndexedDB
    storage: function () {
      try { return window.localStorage || null; } catch (e) { return null; }
    },
    latin1: function (bytes) {
      var parts = [];
      for (var i = 0; i < bytes.length; i += 8192) {
        parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
      }
      return parts.join('');
    },
    bytes: function (text) {
      var out = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
      return out;
    },
    // `writes`: [{path, contents (a Uint8Array) or null for a removal}]. Returns the
    // note's key, or null when none was kept.
    note: function (writes) {
      TabriloUnstored.open++;
      var storage = TabriloUnstored.storage();
      if (!storage || TabriloUnstored.broken) { TabriloUnstored.broken = true; return null; }
      var size = 0;
      writes.forEach(function (w) { size += w.contents ? w.contents.length : 0; });
      var key = TabriloUnstored.PREFIX + String(TabriloUnstored.next++).padStart(12, '0');
      try {
        if (size > TabriloUnstored.LIMIT) throw new Error('too big to note');
        storage.setItem(key, JSON.stringify(writes.map(function (w) {
          return { path: w.path, contents: w.contents ? TabriloUnstored.latin1(w.contents) : null };
        })));
        return key;
      } catch (e) {
        TabriloUnstored.broken = true;
        TabriloUnstored.forget(TabriloUnstored.keys());
        return null;
      }
    },
    done: function (key) {
      if (key) TabriloUnstored.forget([key]);
      TabriloUnstored.open = Math.max(0, TabriloUnstored.open - 1);
      if (TabriloUnstored.open === 0) TabriloUnstored.broken = false;
    },
    forget: function (keys) {
      var storage = TabriloUnstored.storage();
      if (!storage) return;
      keys.forEach(function (k) {
        try { storage.removeItem(k); } catch (e) { /* it is replayed once more, harmlessly */ }
      });
    },
    keys: function () {
      var storage = TabriloUnstored.storage();
      var keys = [];
      if (!storage) return keys;
      try {
        for (var i = 0; i < storage.length; i++) {
          var k = storage.key(i);
          if (k && k.indexOf(TabriloUnstored.PREFIX) === 0) keys.push(k);
        }
      } catch (e) { return []; }
      return keys.sort();
    },
    // Puts the notes left by an earlier page into the file system, oldest first, and
    // returns the paths they touched. The notes stay until those paths are stored again.
    replay: function () {
      var storage = TabriloUnstored.storage();
      var keys = TabriloUnstored.keys();
      var touched = [];
      keys.forEach(function (k) {
        var n = parseInt(k.slice(TabriloUnstored.PREFIX.length), 10);
        if (n >= TabriloUnstored.next) TabriloUnstored.next = n + 1;
        var writes;
        try { writes = JSON.parse(storage.getItem(k)); } catch (e) { writes = null; }
        if (!Array.isArray(writes)) return;
        writes.forEach(function (w) {
          if (!w || typeof w.path !== 'string') return;
          try {
            if (typeof w.contents === 'string') FS.writeFile(w.path, TabriloUnstored.bytes(w.contents));
            else FS.unlink(w.path);
          } catch (e) { /* a removal of a file already gone */ }
          if (touched.indexOf(w.path) < 0) touched.push(w.path);
        });
      });
      return { keys: keys, paths: touched };
    },
  },

  tabrilo_web_storage_mount__deps: ['$FS', '$IDBFS', '$TabriloUnstored', 'tabrilo_web_storage_sync',
    'tabrilo_web_storage_put'],
  tabrilo_web_storage_mount: function (dirPtr) {
    var dir = UTF8ToString(dirPtr);
    var state = Module['tabriloStorage'] = { dir: dir, ready: false, syncing: false, again: false, failed: false };
    try { FS.mkdir(dir); } catch (e) { /* already there */ }
    try {
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      console.warn('tabrilo: no persistent storage: ' + e);
      state.ready = true;
      state.failed = true;
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('tabrilo: could not load saved files: ' + err);
      var left = TabriloUnstored.replay();
      if (left.paths && left.paths.length) {
        // Stored under a note of their own; the earlier page's notes go once that completes.
        _tabrilo_web_storage_put(left.paths, left.keys);
      }
      state.ready = true;
    });
    var flush = function () { if (state.ready) _tabrilo_web_storage_sync(); };
    window.addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') flush();
    });
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(function () { /* the browser may say no */ });
    }
  },
  tabrilo_web_storage_ready: function () {
    var state = Module['tabriloStorage'];
    return state && state.ready ? 1 : 0;
  },
  // Copies the directory to IndexedDB; a request made while a copy runs starts another
  // one after it, so the last write always reaches the store.
  tabrilo_web_storage_sync__deps: ['$FS'],
  tabrilo_web_storage_sync: function () {
    var state = Module['tabriloStorage'];
    if (!state || state.failed) return 0;
    if (state.syncing) { state.again = true; return 1; }
    state.syncing = true;
    FS.syncfs(false, function (err) {
      state.syncing = false;
      if (err) console.warn('tabrilo: could not store saved files: ' + err);
      if (state.again) {
        state.again = false;
        _tabrilo_web_storage_sync();
      }
    });
    return 1;
  },
  // Writes the files at `paths` as they are now (or their absence) to IndexedDB in one
  // transaction issued before this returns, noted until it completes; `settled` are notes
  // of earlier writes that this one makes good.
  tabrilo_web_storage_put__deps: ['$FS', '$IDBFS', '$TabriloUnstored', 'tabrilo_web_storage_sync'],
  tabrilo_web_storage_put: function (paths, settled) {
    var state = Module['tabriloStorage'];
    var db = IDBFS.dbs[state.dir];
    if (!db) return _tabrilo_web_storage_sync();
    var writes = paths.map(function (path) {
      var stat = null;
      try { stat = FS.stat(path); } catch (e) { /* removed */ }
      return stat && FS.isFile(stat.mode)
          ? { path: path, stat: stat, contents: FS.readFile(path) }
          : { path: path, stat: null, contents: null };
    });
    var key = TabriloUnstored.note(writes);
    var finished = false;
    var finish = function () {
      if (finished) return;
      finished = true;
      TabriloUnstored.done(key);
      TabriloUnstored.forget(settled || []);
    };
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      writes.forEach(function (w) {
        if (w.contents) {
          store.put({ 'timestamp': w.stat.mtime, 'mode': w.stat.mode, 'contents': w.contents }, w.path);
        } else {
          store.delete(w.path);
        }
      });
      tx.oncomplete = finish;
      tx.onabort = tx.onerror = function () {
        console.warn('tabrilo: could not store ' + paths.join(', '));
        finish();
        _tabrilo_web_storage_sync();
      };
      // Ask for the commit now rather than at the end of the task.
      if (tx.commit) tx.commit();
    } catch (e) {
      finish();
      return _tabrilo_web_storage_sync();
    }
    return 1;
  },
  // Stores the named files' current contents (or their absence) at once, so that a reload
  // straight after a save still finds it; the copy of the whole directory may not have
  // started yet.
  tabrilo_web_storage_store__deps: ['tabrilo_web_storage_put', 'tabrilo_web_storage_sync'],
  tabrilo_web_storage_store: function (firstPtr, secondPtr) {
    var state = Module['tabriloStorage'];
    if (!state || state.failed) return 0;
    var paths = [UTF8ToString(firstPtr)];
    if (secondPtr) paths.push(UTF8ToString(secondPtr));
    return _tabrilo_web_storage_put(paths, null);
  },
  // ---- clipboard ----

  tabrilo_web_clipboard_write: function (ptr, len) {
    var text = UTF8ToString(ptr, len);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function (e) {
        console.warn('tabrilo: could not write the clipboard: ' + e);
      });
    }
  },
  tabrilo_web_clipboard_read: function (self, request) {
    if (!navigator.clipboard || !navigator.clipboard.readText) return;
    navigator.clipboard.readText().then(function (text) {
      if (!text) return;
      ccall('tabrilo_web_clipboard_arrived', null, ['number', 'number', 'string'], [self, request, text]);
    }, function () { /* refused: nothing happens */ });
  },

  // ---- host page ----

  tabrilo_web_host_capture: function (self) {
    if (typeof window.tabriloCapture !== 'function') return 0;
    window.tabriloCapture(function (args) {
      if (!args || args.length < 4) return;
      ccall('tabrilo_web_host_relay', null, ['number', 'string', 'number', 'number', 'number'],
            [self, String(args[0]), args[1] | 0, +args[2], +args[3]]);
    });
    return 1;
  },
  tabrilo_web_host_release: function () {
    if (typeof window.tabriloRelease === 'function') window.tabriloRelease();
  },
  tabrilo_web_host_canvas_width: function () {
    if (typeof window.tabriloCanvasWidth !== 'function') return 0;
    var w = +window.tabriloCanvasWidth();
    return isFinite(w) ? w : 0;
  },
  tabrilo_web_host_announce: function (textPtr, textLen) {
    // Emptied first, so that the same words said twice are read out twice.
    var region = document.getElementById('spoken');
    if (!region) return;
    region.textContent = '';
    region.textContent = UTF8ToString(textPtr, textLen);
  },
  tabrilo_web_host_reduced_motion: function () {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },
  tabrilo_web_host_progress: function (atPtr, atLen, finishedPtr, finishedLen) {
    window.experienceProgress = { at: UTF8ToString(atPtr, atLen), finished: UTF8ToString(finishedPtr, finishedLen) };
  },

  tabrilo_web_page_functions: function () {
    Module['tabriloKey'] = function (key, ctrl, shift, meta, repeat) {
      return ccall('tabrilo_web_key', 'number', ['string', 'number', 'number', 'number', 'number'],
                   [String(key), ctrl ? 1 : 0, shift ? 1 : 0, meta ? 1 : 0, repeat ? 1 : 0]) !== 0;
    };
    Module['tabriloLabels'] = function () {
      return ccall('tabrilo_web_labels', 'string', [], []);
    };
    Module['tabriloState'] = function () {
      return ccall('tabrilo_web_state', 'string', [], []);
    };
  },
  tabrilo_web_announce_ready: function () {
    Module['tabriloReady'] = true;
    if (Module['onTabriloReady']) Module['onTabriloReady']();
  }
});
