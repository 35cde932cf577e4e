// The page's versions of emscripten library functions the engine and SDL call.
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas's backing store by this ratio of device to CSS pixels.
  // Phones report 3 and more, which would fill 9 times the pixels of the page's
  // CSS size for a picture the eye hardly tells from twice that: the game draws
  // at most at Module.maxPixelRatio (2 unless the page sets it).
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module['maxPixelRatio'] || 2);
  },
});
