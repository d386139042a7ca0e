// The page's pixel ratio as the game draws with it: the device's, up to Module.maxPixelRatio
// (2 by default), so a phone at 3x does not draw 2.25 times the pixels it can show at 2x.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['maxPixelRatio'] || 2;
    return Math.min(ratio, cap);
  },
});
