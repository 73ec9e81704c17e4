// Runs in the game's module before main(): command line from the page's
// address, the data directory on IndexedDB (read once this tab may play),
// the fonts the page fetched, files fetched for a scripted run, and the file
// sync the C++ side asks for after each write.
/* global Module, FS, IDBFS, ENV, addRunDependency, removeRunDependency */
(function () {
  'use strict';
  var DATA = '/data';
  var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');

  // ?arg=--seed&arg=1 ... : the game's command line, for tests and players
  // who know what they want. A page without them plays the normal game.
  Module.arguments = Module.arguments || query.getAll('arg');

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.SIXPOCKETS_DATA_DIR = DATA;
    // The banner server this build's page may talk to (its policy allows no other).
    if (Module.sixpocketsBannerServer) ENV.SIXPOCKETS_SERVER_HOST = Module.sixpocketsBannerServer;
    // The same for the world rating's server.
    if (Module.sixpocketsRatingServer) ENV.SIXPOCKETS_RATING_HOST = Module.sixpocketsRatingServer;
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    // The files are read only once this tab is the one that plays (the page's
    // lock), so a second tab never works on a copy the first one outdates.
    addRunDependency('sixpockets-data');
    (Module.sixpocketsTurn || Promise.resolve()).then(function () {
      FS.syncfs(true, function (err) {
        if (err) console.error('sixpockets: cannot read saved files:', err);
        removeRunDependency('sixpockets-data');
      });
    });
    // The fonts come as plain files beside the game (the page fetched them).
    if (Module.sixpocketsFonts) {
      addRunDependency('sixpockets-fonts');
      Module.sixpocketsFonts.then(function (fonts) {
        fonts.forEach(function (font) {
          FS.mkdirTree(font.path.slice(0, font.path.lastIndexOf('/')));
          FS.writeFile(font.path, font.bytes);
        });
      }).catch(function (err) {
        console.error('sixpockets: no fonts: ' + err);
      }).finally(function () {
        removeRunDependency('sixpockets-fonts');
      });
    }
    // ?file=URL: fetched into /in/NAME before main (scripts of a test run).
    var files = query.getAll('file');
    if (files.length) FS.mkdir('/in');
    files.forEach(function (url) {
      var name = url.split('/').pop();
      addRunDependency('sixpockets-file-' + name);
      fetch(url).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (buf) {
        FS.writeFile('/in/' + name, new Uint8Array(buf));
      }).catch(function (err) {
        console.error('sixpockets: cannot fetch ' + url + ': ' + err);
      }).finally(function () {
        removeRunDependency('sixpockets-file-' + name);
      });
    });
  });

  // One sync at a time; a write during a sync is caught by the next one,
  // and whoever asked hears when a sync that began after the asking ends.
  // Once another tab has taken over (Module.sixpocketsStopped) nothing more
  // is written: that tab's files are the newer ones.
  var syncing = false, again = false, waiting = [], next = [];
  Module.sixpocketsSyncs = 0;
  function copyOut(done) {
    FS.syncfs(false, function (err) {
      if (!err) return done(null);
      // Site data cleared under an open page closes its database for good:
      // open it afresh (empty) and write every file again, once.
      var db = IDBFS.dbs && IDBFS.dbs[DATA];
      if (db) { try { db.close(); } catch (e) { /* closed already */ } delete IDBFS.dbs[DATA]; }
      FS.syncfs(false, done);
    });
  }
  Module.sixpocketsSync = function (done) {
    if (done) next.push(done);
    if (Module.sixpocketsStopped) {
      var skipped = next;
      next = [];
      skipped.forEach(function (f) { f(); });
      return;
    }
    if (syncing) { again = true; return; }
    syncing = true;
    waiting = next;
    next = [];
    copyOut(function (err) {
      syncing = false;
      Module.sixpocketsSyncs++;
      if (err) {
        console.error('sixpockets: cannot save files:', err);
        if (Module.sixpocketsSaveFailed) Module.sixpocketsSaveFailed(err);
      }
      var told = waiting;
      waiting = [];
      told.forEach(function (f) { f(); });
      if (again) { again = false; Module.sixpocketsSync(); }
    });
  };
  // The game's web client (HttpFetch.cpp): fetch, polled by the game each
  // frame. A request that must not follow a redirect (every post) uses
  // redirect "error"; a body over the cap ends the transfer; a failure says
  // why as far as the page can tell: the page's policy (a connect-src
  // violation), an answer not meant for this page (CORS or a redirect: the
  // server answers a plain probe), or no answer at all.
  var violations = [];
  if (typeof document !== 'undefined') {
    document.addEventListener('securitypolicyviolation', function (e) {
      violations.push({ uri: String(e.blockedURI || ''), directive: String(e.violatedDirective || '') });
    });
  }
  var requests = {}, nextRequest = 1;
  function blockedByPolicy(url) {
    var origin = '';
    try { origin = new URL(url).origin; } catch (e) { /* not an address */ }
    return violations.some(function (v) {
      return v.directive.indexOf('connect-src') === 0 && v.uri && (url.indexOf(v.uri) === 0 || v.uri.indexOf(origin) === 0);
    });
  }
  function whyFailed(r, url) {
    if (r.timedOut) return Promise.resolve('timed out');
    // The policy's report comes as an event after the failure.
    return new Promise(function (ok) { setTimeout(ok, 0); }).then(function () {
      if (blockedByPolicy(url)) return "blocked by the page's policy (connect-src)";
      return fetch(url, { method: 'GET', mode: 'no-cors', credentials: 'omit', cache: 'no-store' }).then(function () {
        return r.refuseRedirects
          ? 'the server answered, but not to this page: CORS (its origin not allowed) or a redirect'
          : 'the server answered, but not to this page: CORS (its origin not allowed)';
      }, function () {
        return blockedByPolicy(url) ? "blocked by the page's policy (connect-src)" : 'no answer (offline, refused or unreachable)';
      });
    });
  }
  Module.sixpocketsHttp = {
    start: function (url, method, contentType, body, refuseRedirects, timeoutMs, maxBytes) {
      var id = nextRequest++;
      var r = { done: false, status: 0, body: null, error: '', timedOut: false, refuseRedirects: refuseRedirects };
      var abort = new AbortController();
      r.abort = abort;
      r.timer = setTimeout(function () { r.timedOut = true; abort.abort(); }, timeoutMs);
      requests[id] = r;
      var init = { method: method, redirect: refuseRedirects ? 'error' : 'follow', credentials: 'omit',
                   cache: 'no-store', signal: abort.signal };
      if (body) { init.body = body; init.headers = { 'Content-Type': contentType }; }
      fetch(url, init).then(function (res) {
        r.status = res.status;
        if (Number(res.headers.get('Content-Length') || 0) > maxBytes) throw new RangeError('body too large');
        if (!res.body) return new Uint8Array(0);
        var reader = res.body.getReader(), chunks = [], total = 0;
        function more() {
          return reader.read().then(function (step) {
            if (step.done) {
              var all = new Uint8Array(total), at = 0;
              chunks.forEach(function (c) { all.set(c, at); at += c.length; });
              return all;
            }
            total += step.value.length;
            if (total > maxBytes) { reader.cancel(); throw new RangeError('body too large'); }
            chunks.push(step.value);
            return more();
          });
        }
        return more();
      }).then(function (bytes) {
        r.body = bytes;
      }, function (err) {
        if (err instanceof RangeError) { r.error = 'body too large'; return; }
        r.status = 0;
        return whyFailed(r, url).then(function (why) { r.error = why; });
      }).then(function () {
        clearTimeout(r.timer);
        r.done = true;
      });
      return id;
    },
    done: function (id) { return !!(requests[id] && requests[id].done); },
    status: function (id) { return requests[id] ? requests[id].status : 0; },
    error: function (id) { return requests[id] ? requests[id].error : ''; },
    size: function (id) { var r = requests[id]; return r && r.body ? r.body.length : 0; },
    take: function (id, into) { var r = requests[id]; if (r && r.body) HEAPU8.set(r.body, into); },
    close: function (id) {
      var r = requests[id];
      if (!r) return;
      clearTimeout(r.timer);
      if (!r.done) r.abort.abort();
      delete requests[id];
    },
  };

  // A phone may end a hidden page without warning: the game writes what it
  // keeps on its way out (the settings), then everything is saved.
  if (typeof document !== 'undefined') {
    var leave = function () {
      if (!Module.calledRun || Module.sixpocketsStopped) return;  // another tab plays now
      if (Module._sixpockets_leave) Module._sixpockets_leave();
      Module.sixpocketsSync();
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') leave();
    });
    window.addEventListener('pagehide', leave);
  }
})();
