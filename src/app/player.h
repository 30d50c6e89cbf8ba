// player.h — runs the game: reads the settings and the command line's inputs, picks the
// backends, opens the first scene and runs the frame loop until a limit or a quit.
#pragma once

#include "app/options.h"
#include "platform/log.h"

namespace flick {

// The scene the game opens when the command line names none.
inline constexpr const char* kOpeningScene = "Opening";

// Runs with `options`; every debug-log line goes to `out`. Returns the process exit code:
// 0 at a normal end, 2 for usage or asset errors.
int run_game(const Options& options, LogSink& out);

}  // namespace flick
