// The page's side of the web build, run before the game's main(): the store's folder in
// IndexedDB, the one-game-per-store lock, the cloud emulator's address when it serves the page,
// sound after the first touch or click, and what the page shows of the game's state (for
// players and for the browser tests, which read window.spyglass).
// A copy of a text in the module's memory, for the back ends' callbacks; the caller frees it.
function spyNewString(text) {
  var size = lengthBytesUTF8(text) + 1;
  var at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
}

(function () {
  var status = document.getElementById('status');
  var page = (window.spyglass = { framesDrawn: 0, firstFrameMs: 0, storeSyncs: 0, error: '', started: false });
  function show(text) { if (status) status.textContent = text; }

  Module['arguments'] = Module['arguments'] || [];
  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) { console.warn(text); };
  Module['onGameError'] = function (text) { page.error = text; show(text); };
  Module['onFrameDrawn'] = function (frame) {
    page.framesDrawn = frame;
    if (frame === 1) { page.firstFrameMs = performance.now(); show(''); }
  };
  Module['onStoreSynced'] = function (ok) { if (ok) page.storeSyncs += 1; };

  // The running game, read-only: the active scene, where an object is on the page, the camera,
  // a stored integer.
  function withDoubles(count, read) {
    var at = _malloc(8 * count);
    try {
      if (!read(at)) return null;
      return Array.from(HEAPF64.subarray(at >> 3, (at >> 3) + count));
    } finally {
      _free(at);
    }
  }
  page.scene = function () { return UTF8ToString(Module['_spy_probe_scene']()); };
  page.locate = function (name) {
    var v = withDoubles(3, function (at) { return ccall('spy_probe_locate', 'number', ['string', 'number'], [name, at]); });
    return v && { x: v[0], y: v[1], active: v[2] === 1 };
  };
  page.camera = function () {
    var v = withDoubles(8, function (at) { return Module['_spy_probe_camera'](at); });
    return v && { position: v.slice(0, 3), forward: v.slice(3, 6), orthographicSize: v[6], fieldOfView: v[7] };
  };
  page.prefInt = function (key, fallback) {
    return ccall('spy_probe_pref_int', 'number', ['string', 'number'], [key, fallback]);
  };

  // Browsers start audio only after a gesture: resume SDL's audio context on the first one.
  function resumeSound() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, { capture: true, passive: true });
  });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('spyglass-store');
    var fail = function (text) { page.error = text; show(text); console.error(text); };
    // The local cloud emulator says so when it serves the page: the trusted clock is then this
    // origin, and the progress goes into a store of its own, never the player's.
    fetch('.emulator/web-config.json', { cache: 'no-store' })
      .then(function (r) { return r.ok ? r.json() : {}; })
      .catch(function () { return {}; })
      .then(function (config) {
        var folder = config && config.cloudEmulator ? '/data/untrusted' : '/data';
        if (config && config.cloudEmulator) {
          Module['arguments'].push('--cloud', location.origin);
          console.log('spyglass: served by the local cloud emulator: the trusted clock is ' + location.origin +
                      ' and progress is kept in a store of its own (' + folder + ')');
        }
        Module['arguments'].push('--data-dir', folder);
        // As `spyglass play --scene NAME`: index.html?scene=Garden starts in the garden.
        var scene = new URLSearchParams(location.search).get('scene');
        if (scene) Module['arguments'].push('--scene', scene);
        var start = function () {
          FS.mkdir('/data');
          FS.mount(IDBFS, {}, '/data');
          FS.syncfs(true, function (error) {
            if (error) console.error('spyglass: the browser storage could not be read: ' + error);
            try { FS.mkdir(folder); } catch (e) {}
            page.started = true;
            removeRunDependency('spyglass-store');
          });
        };
        // One store serves one running game, as one data folder does on the desktop: a second tab
        // on the same store says so and does not start. The lock goes with the tab, however it ends.
        if (!navigator.locks) { start(); return; }
        navigator.locks.request('spyglass-store:' + folder, { ifAvailable: true }, function (lock) {
          if (!lock) {
            fail('Spyglass is already running in another tab of this browser; one game plays on one store at a time.');
            return undefined;
          }
          start();
          return new Promise(function () {});
        });
      });
  });
})();
