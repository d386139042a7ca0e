// What the page adds to the game's own input:
// - Sound: browsers let a page start audio only from the player's own gesture, so the first
//   tap, click or key opens the game's sound from inside that event (a frame later may be too
//   late for some engines). Before it the game is silent.
// - The Back key or gesture of a phone: from that same first gesture the page keeps one
//   history entry of its own; Back takes it and the game gets the Escape key, the back key of
//   a window (the pause panel opens, or closes). The entry is kept again afterwards, except on
//   the quit screen, where Back leaves the page as the player expects.
(function () {
  if (typeof window == 'undefined') return;
  // The events that count as a gesture in every engine: a touch ends, a mouse button or a key
  // goes down.
  var gestures = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  var keepEntry = function () {
    if (!history.state || !history.state.matchfire) history.pushState({ matchfire: true }, '');
  };
  var first = function () {
    if (!Module['calledRun'] || !Module['_matchfire_start_sound']) return;
    if (!Module['_matchfire_start_sound']()) return;
    keepEntry();
    gestures.forEach(function (type) { window.removeEventListener(type, first, true); });
  };
  gestures.forEach(function (type) { window.addEventListener(type, first, true); });
  window.addEventListener('popstate', function () {
    var quit = document.getElementById('quit-screen');
    if (quit && !quit.hidden) return;
    if (Module['_matchfire_back']) Module['_matchfire_back']();
    keepEntry();
  });
})();
