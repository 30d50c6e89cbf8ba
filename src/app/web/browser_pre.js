// Runs before the game in a browser page: the environment the game reads. SDL's video driver is the
// page's canvas; the fonts are those the page downloaded with the assets. (The data folder is
// backends/web_store/web_store.js's.)
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  ENV['FLICK_FONT_DIR'] = '/fonts';
});
