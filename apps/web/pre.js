// Runs before main: the data folder lives in IndexedDB and is filled from it before the game
// opens its stored settings, so progress survives a reload.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('matchfire-data');
  FS.syncfs(true, function (err) {
    if (err) {
      console.warn('matchfire: the stored progress could not be read from this browser (' + err +
                   '); the game starts from the defaults');
    }
    removeRunDependency('matchfire-data');
  });
});
