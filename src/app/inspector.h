// inspector.h — the commands that answer a player's support request from their store file
// without starting the game:
//
//   flickgame prefs list [--prefs PATH] [--set NAME=VALUE]...   every entry; records deciphered
//   flickgame save show  [--prefs PATH] [--set NAME=VALUE]...   the save record as JSON
//
// The store is only read; a store file that does not exist is an error, never created.
#pragma once

#include "app/options.h"
#include "platform/core/log.h"

namespace flick {

// Runs `options.command`; every output line goes to `out`. Returns 0 on success, 1 when the
// store holds no readable save record (save show), 2 for usage, settings or store errors.
int run_inspector(const Options& options, LogSink& out);

}  // namespace flick
