// Before main runs in the browser: the persistent folder (engine/base/platform.h)
// is mounted on the page's IndexedDB and filled from it, so the first read of a
// lasting file (the preference store) already sees what an earlier visit saved.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/persistent');
  FS.mount(IDBFS, {}, '/persistent');
  addRunDependency('persistent-folder');
  FS.syncfs(true, function(err) {
    // A page without IndexedDB (private modes) still plays; nothing lasts.
    if (err) console.warn('[platform] the persistent folder starts empty: ' + err);
    removeRunDependency('persistent-folder');
  });
});
