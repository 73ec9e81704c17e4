// The page around the game: shows the start-up screen (drawn by index.html
// and page.css until the game's first frame) and loads the build's files
// with a progress bar of their real bytes (the wasm compiles while it
// streams), lets only one tab
// play (a Web Lock; the second tab offers to take over), tells the player
// once when a save failed, hands the safe-area insets to the table's layout,
// opens links without a way back into this tab, and after the game has
// started hands what it fetched to the service worker's cache of this build.
'use strict';
(function () {
  // The canvas holds at most this many pixels, the browser scales it up to
  // the screen: at a phone's full pixel ratio (3) balls rolled at a third of
  // the frame rate, and this is the most that kept 60 (docs/performance.md).
  // ?ratio=N draws at N (at most the screen's), for measuring.
  var PIXELS = 1.0e6;
  var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
  var fixedRatio = Number(new URLSearchParams(location.search).get('ratio'));
  function screenRatio() { return (own && own.get ? own.get.call(window) : own && own.value) || 1; }
  function drawnRatio() {
    var limit = fixedRatio > 0 ? fixedRatio : Math.sqrt(PIXELS / Math.max(1, innerWidth * innerHeight));
    return Math.min(screenRatio(), Math.max(1, limit));
  }
  if (own) Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: drawnRatio });

  var boot = document.getElementById('boot');
  var BUILD = boot.dataset.build;
  var files = { game: boot.dataset.game, wasm: boot.dataset.wasm, fonts: boot.dataset.fonts.split(' ') };
  var sizes = boot.dataset.sizes.split(' ').map(Number);  // game, wasm, fonts..., uncompressed
  var note = document.getElementById('note'), noteText = document.getElementById('note-text');
  var again = document.getElementById('again'), progress = document.getElementById('progress');
  var notice = document.getElementById('notice');
  var russian = /^ru\b/i.test(navigator.language || '');
  function both(english, russianText) { return russian ? russianText + '\n' + english : english + '\n' + russianText; }

  // The log, for the browser test and for anyone looking at the console.
  window.sixpocketsLog = [];
  function logLine(text) { window.sixpocketsLog.push(text); console.log(text); }

  // Real bytes of the files that the first frame needs, as they arrive.
  var total = sizes.reduce(function (a, b) { return a + b; }, 0), arrived = 0;
  function counted(response) {
    if (!response.ok) throw new Error(response.url + ': HTTP ' + response.status);
    if (!response.body || !window.ReadableStream) return response;
    var reader = response.body.getReader();
    var stream = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) { controller.close(); return; }
          arrived += part.value.byteLength;
          progress.value = total > 0 ? Math.min(1, arrived / total) : 0;
          controller.enqueue(part.value);
        });
      },
      cancel: function (why) { return reader.cancel(why); },
    });
    return new Response(stream, { status: response.status, headers: response.headers });
  }
  // Each file once: what the game uses and, later, what the cache keeps.
  var kept = {};
  function load(name) {
    return fetch(name).then(function (response) {
      if (response.ok) kept[name] = response.clone();
      return counted(response);
    });
  }
  var wasmResponse = load(files.wasm);
  var fontNames = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'];
  var fonts = Promise.all(files.fonts.map(function (name, i) {
    return load(name).then(function (r) { return r.arrayBuffer(); }).then(function (bytes) {
      // The page's start-up screen writes with the game's own font too.
      if (window.FontFace && document.fonts) {
        var face = new FontFace('DejaVu Sans', bytes.slice(0), { weight: i === 1 ? 'bold' : 'normal' });
        face.load().then(function () { document.fonts.add(face); }, function () { /* the system's font stays */ });
      }
      return { path: '/usr/share/fonts/truetype/dejavu/' + fontNames[i], bytes: new Uint8Array(bytes) };
    });
  }));
  var gameScript = load(files.game).then(function (r) { return r.text(); });

  // One tab plays. A second one waits for the turn, and may take it over:
  // the first is asked to save and stop; one that does not answer (frozen
  // in the background) loses the lock anyway after a few seconds.
  var channel = window.BroadcastChannel ? new BroadcastChannel('sixpockets') : null;
  var releaseTurn = null, playing = false, holding = 0, asks = 0;
  function stopHere() {
    if (Module.sixpocketsStopped) return;
    Module.sixpocketsStopped = true;
    try { if (Module.pauseMainLoop) Module.pauseMainLoop(); } catch (e) { /* not running yet */ }
    try { var sdl = Module.SDL2; if (sdl && sdl.audioContext) sdl.audioContext.suspend(); } catch (e) { /* no sound */ }
    show(both('Six Pockets is now open in another tab.', 'Six Pockets теперь открыта в другой вкладке.'),
      both('Play here', 'Играть здесь'), function () { location.reload(); });
  }
  // Asks for the lock; granted() runs once this tab holds it. A lock taken
  // away from this tab (stolen) stops the game here at once.
  function takeTurn(options, granted, refused) {
    var ask = ++asks;
    navigator.locks.request('sixpockets-game', options, function (lock) {
      if (!lock) { refused(); return null; }
      if (playing) return null;  // granted already by another ask
      playing = true;
      holding = ask;
      granted();
      return new Promise(function (resolve) { releaseTurn = resolve; });
    }).catch(function () { if (holding === ask) stopHere(); });
  }
  var turn = new Promise(function (started) {
    if (!navigator.locks) { playing = true; started(); return; }  // no locks outside a secure page
    takeTurn({ ifAvailable: true }, started, function () {
      // The other tab closed: this one plays, as if it had been the first.
      takeTurn({}, started, function () {});
      show(both('Six Pockets is open in another tab.', 'Six Pockets открыта в другой вкладке.'),
        both('Play here', 'Играть здесь'), function () {
          show(both('Six Pockets is loading…', 'Six Pockets загружается…'));
          if (channel) channel.postMessage({ release: true });
          var late = setTimeout(function () { if (!playing) takeTurn({ steal: true }, started, function () {}); }, 3000);
          takeTurn({}, function () { clearTimeout(late); started(); }, function () {});
        });
    });
  });
  if (channel) {
    channel.onmessage = function (event) {
      if (!event.data || !event.data.release || !releaseTurn || Module.sixpocketsStopped) return;
      // Save what this tab holds, as on the way out of a hidden page, then
      // let the other one read it.
      if (Module._sixpockets_leave) Module._sixpockets_leave();
      Module.sixpocketsSync(function () {
        stopHere();
        releaseTurn();
      });
    };
  }

  function show(text, buttonText, onClick) {
    noteText.textContent = text;
    progress.hidden = !!buttonText;
    again.hidden = !buttonText;
    if (buttonText) { again.textContent = buttonText; again.onclick = onClick; }
    note.hidden = false;
  }

  var saveFailedShown = false;
  window.Module = {
    canvas: document.getElementById('canvas'),
    print: logLine,
    printErr: logLine,
    sixpocketsScenes: [],
    sixpocketsBannerServer: boot.dataset.bannerServer || '',
    sixpocketsRatingServer: boot.dataset.ratingServer || '',
    sixpocketsTurn: turn,
    sixpocketsFonts: fonts,
    sixpocketsBuild: BUILD,
    // Called by the game on the first frame it draws of each scene.
    sixpocketsSceneDrawn: function (index) {
      Module.sixpocketsScenes.push({ scene: index, at: performance.now() });
      if (!Module.sixpocketsStopped) note.hidden = true;
      if (index === 1) menuDrawn();
      if (index === 1) afterStart();
    },
    // The game has quit ("Exit"): no frozen page, a way back in instead.
    sixpocketsQuit: function () {
      window.sixpocketsQuitAt = performance.now();
      Module.sixpocketsSync(function () { window.sixpocketsSaved = true; });
      show('Thanks for playing Six Pockets.', 'Play again', function () { location.reload(); });
    },
    // A save that did not reach the browser's storage: said once per visit.
    sixpocketsSaveFailed: function () {
      window.sixpocketsSaveFailures = (window.sixpocketsSaveFailures || 0) + 1;
      if (saveFailedShown) return;
      saveFailedShown = true;
      notice.textContent = both('Your progress could not be saved in this browser.',
        'Не удалось сохранить игру в этом браузере.');
      notice.hidden = false;
      setTimeout(function () { notice.hidden = true; }, 6000);
    },
    // Links of banners, the store and the privacy page: a tab of their own
    // that can neither steer this one nor learn where it came from.
    sixpocketsOpen: function (url) {
      window.open(url, '_blank', 'noopener,noreferrer');
    },
    locateFile: function (path) {
      return path === 'sixpockets.wasm' ? files.wasm : path;
    },
    // The wasm compiles while it streams in.
    instantiateWasm: function (imports, receive) {
      var started = WebAssembly.instantiateStreaming
        ? wasmResponse.then(function (r) { return WebAssembly.instantiateStreaming(r, imports); })
        : wasmResponse.then(function (r) { return r.arrayBuffer(); }).then(function (b) { return WebAssembly.instantiate(b, imports); });
      started.then(function (result) { receive(result.instance, result.module); }, function (err) {
        Module.onAbort(String(err));
      });
      return {};
    },
    onAbort: function (what) {
      show('Six Pockets cannot run here: ' + what);
    },
    // The game asks for text (the world rating's name) or no longer does.
    sixpocketsTextBox: function (on, left, top, width, height) { placeTextBox(on, left, top, width, height); },
  };
  document.getElementById('canvas').addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // A phone opens its keyboard for a text box, never for a canvas: while
  // the game asks for text, a box of the page stands over the game's field
  // (its text invisible: the game draws what it keeps). The player's tap on
  // it opens the keyboard; each edit hands the game the box's whole text,
  // Return ("done") the game's Return. Its keys stay away from the game's
  // own keyboard handling, which would type them a second time.
  var textBox = document.getElementById('text-box');
  function placeTextBox(on, left, top, width, height) {
    if (!on) {
      if (!textBox.hidden) textBox.blur();
      textBox.hidden = true;
      return;
    }
    var r = Module.canvas.getBoundingClientRect();
    textBox.style.left = (r.left + left * r.width) + 'px';
    textBox.style.top = (r.top + top * r.height) + 'px';
    textBox.style.width = (width * r.width) + 'px';
    textBox.style.height = (height * r.height) + 'px';
    if (!textBox.hidden) return;
    textBox.value = '';
    textBox.hidden = false;
    textBox.focus({ preventScroll: true });  // a desktop's keyboard types at once
  }
  function handText() {
    if (!Module._sixpockets_text_begin) return;
    Module._sixpockets_text_begin();
    for (var ch of textBox.value) Module._sixpockets_text_char(ch.codePointAt(0));
    Module._sixpockets_text_end();
  }
  textBox.addEventListener('input', function (e) {
    if (!e.isComposing) handText();
  });
  textBox.addEventListener('compositionend', handText);
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    textBox.addEventListener(type, function (e) {
      e.stopPropagation();
      if (type === 'keydown' && e.key === 'Enter' && !e.isComposing) {
        e.preventDefault();
        handText();
        if (Module._sixpockets_text_done) Module._sixpockets_text_done();
      }
    });
  });

  // The notch and the home bar, for the table's layout; again on each resize.
  var probe = document.getElementById('safe-area');
  function passInsets() {
    if (!Module._sixpockets_safe_insets) return;
    var s = getComputedStyle(probe), c = Module.canvas;
    var ratio = c.clientWidth > 0 && c.width > 0 ? c.width / c.clientWidth : (window.devicePixelRatio || 1);
    Module._sixpockets_safe_insets(parseFloat(s.paddingTop) || 0, parseFloat(s.paddingRight) || 0,
      parseFloat(s.paddingBottom) || 0, parseFloat(s.paddingLeft) || 0, ratio);
  }
  Module.sixpocketsPassInsets = passInsets;
  Module.postRun = [function () { setTimeout(passInsets, 0); }];
  window.addEventListener('resize', function () { setTimeout(passInsets, 0); });

  // The game's script runs once it is here and the fonts it reads at start are too.
  Promise.all([gameScript, fonts]).then(function (got) {
    var script = document.createElement('script');
    script.src = files.game;  // the same address: the browser's cache has it
    script.onerror = function () { Module.onAbort('cannot load ' + files.game); };
    document.body.appendChild(script);
    void got;
  }).catch(function (err) { Module.onAbort(String(err)); });

  // The browser's back button is the game's back key (pause, close a window,
  // leave a menu), as on a phone; the page itself stays.
  history.replaceState({ sixpockets: 'base' }, '');
  history.pushState({ sixpockets: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ sixpockets: 'game' }, '');
    if (Module._sixpockets_back && again.hidden && !Module.sixpocketsStopped) Module._sixpockets_back();
  });

  // The menu is usable when a tap on it is read: the frame after its first
  // one begins, once the task that drew it (and any queued behind) is over.
  // The page's own start-up screen is only a picture of the game's and
  // counts for nothing here. Marked for traces too.
  function menuDrawn() {
    if (Module.sixpocketsMenuAsked) return;
    Module.sixpocketsMenuAsked = true;
    requestAnimationFrame(function () {
      Module.sixpocketsMenuUsableAt = performance.now();
      if (performance.mark) performance.mark('sixpockets-menu-usable');
    });
  }

  // The page's icon and its manifest (whose icon the browser fetches at
  // once) come after the game's bytes, which they would share the network
  // with: a phone's first visit waits for every byte of those.
  function addIcons() {
    [['manifest', boot.dataset.manifest], ['icon', boot.dataset.icon], ['apple-touch-icon', boot.dataset.icon]].forEach(function (pair) {
      var link = document.createElement('link');
      link.rel = pair[0];
      link.href = pair[1];
      document.head.appendChild(link);
    });
  }

  // Offline after the first visit: once the menu is on screen, the files
  // this page fetched go into the cache of this build, and the worker (which
  // takes them from there) is registered. Nothing is downloaded twice.
  var handedOver = false;
  function afterStart() {
    if (!document.querySelector('link[rel=icon]')) addIcons();
    if (handedOver || !('serviceWorker' in navigator) || !window.caches || location.protocol === 'file:') return;
    handedOver = true;
    var cacheName = 'sixpockets-' + BUILD;
    caches.open(cacheName).then(function (cache) {
      // The page's own small files the browser has just loaded: from its
      // HTTP cache (their names are hashed, so that copy is this build's).
      var shell = [boot.getAttribute('src')];
      document.querySelectorAll('link[rel=stylesheet], link[rel=manifest], link[rel=icon]').forEach(function (l) {
        shell.push(l.getAttribute('href'));
      });
      return Promise.all(Object.keys(kept).map(function (name) {
        return cache.match(name).then(function (hit) { return hit || cache.put(name, kept[name]); });
      }).concat(shell.map(function (name) {
        return cache.match(name).then(function (hit) { return hit || cache.add(name); });
      })));
    }).catch(function (err) {
      // A tiny storage quota: the game plays, only not offline.
      logLine('no offline copy: ' + err);
    }).then(function () {
      kept = {};
      return navigator.serviceWorker.register('sw.js');
    }).catch(function (err) { logLine('no offline copy: ' + err); });
  }
})();
