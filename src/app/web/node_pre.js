// Runs before the game under Node: the program's environment is the host process's (HOME, LANG,
// XDG_* ... as a desktop program inherits them), and the bundled font lookup looks in the fonts
// folder beside this file unless FLICK_FONT_DIR names another.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
  if (!ENV['FLICK_FONT_DIR']) ENV['FLICK_FONT_DIR'] = require('path').join(__dirname, 'fonts');
});
