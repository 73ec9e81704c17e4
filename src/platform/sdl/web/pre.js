// Runs in the game's module before main(): command line from the page's
// address, the data directory on IndexedDB, files fetched for a scripted
// run, and the file sync the C++ side asks for after each write.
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
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('sixpockets-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('sixpockets: cannot read saved files:', err);
      removeRunDependency('sixpockets-data');
    });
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
  var syncing = false, again = false, waiting = [], next = [];
  Module.sixpocketsSyncs = 0;
  Module.sixpocketsSync = function (done) {
    if (done) next.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    waiting = next;
    next = [];
    FS.syncfs(false, function (err) {
      syncing = false;
      Module.sixpocketsSyncs++;
      if (err) console.error('sixpockets: cannot save files:', err);
      var told = waiting;
      waiting = [];
      told.forEach(function (f) { f(); });
      if (again) { again = false; Module.sixpocketsSync(); }
    });
  };
  // A phone may end a hidden page without warning: the game writes what it
  // keeps on its way out (the settings), then everything is saved.
  if (typeof document !== 'undefined') {
    var leave = function () {
      if (!Module.calledRun) return;
      if (Module._sixpockets_leave) Module._sixpockets_leave();
      Module.sixpocketsSync();
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') leave();
    });
    window.addEventListener('pagehide', leave);
  }
})();
