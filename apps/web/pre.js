// Runs before main: the data folder lives in IndexedDB and is filled from it before the game
// opens its stored settings, so progress survives a reload.
//
// One tab of the origin keeps the progress: the first to hold the Web Lock "matchfire-data"
// (held while the tab lives). Another tab reads the progress and plays without saving, and a
// tab whose first read failed saves nothing either (a copy from its empty folder would write
// over the stored one) and lets the lock go. Module.matchfireStorageProblem says why a tab
// saves nothing; the game shows it.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('matchfire-data');
  var started = false;
  var read = function (release) {
    if (started) return;
    started = true;
    FS.syncfs(true, function (err) {
      if (err) {
        Module.matchfireStorageProblem = 'the stored progress could not be read';
        console.warn('matchfire: the stored progress could not be read from this browser (' +
                     err + '); this tab saves nothing, so the stored copy stays as it is');
        if (release) release();
      }
      removeRunDependency('matchfire-data');
    });
  };
  var locks = typeof navigator != 'undefined' && navigator.locks;
  if (!locks || !locks.request) {
    // Web Locks need a secure context (https or this machine); without them two tabs cannot
    // tell each other apart.
    console.warn('matchfire: this browser cannot lock the stored progress to one tab');
    read(null);
    return;
  }
  locks.request('matchfire-data', { ifAvailable: true }, function (lock) {
    if (!lock) {
      Module.matchfireStorageProblem = 'the game is open in another tab';
      console.warn('matchfire: the game is open in another tab, which keeps the progress; ' +
                   'this one plays without saving');
      read(null);
      return;
    }
    return new Promise(function (release) { read(release); });
  }).catch(function (e) {
    console.warn('matchfire: could not lock the stored progress to this tab (' + e + ')');
    read(null);
  });
});

// The page's query string gives the game its flags: "?debug" turns the debug keys on, as
// --debug does on the desktop.
if (typeof location !== 'undefined' && new URLSearchParams(location.search).has('debug')) {
  Module['arguments'] = (Module['arguments'] || []).concat(['--debug']);
}
