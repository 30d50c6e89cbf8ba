// admin_command.h — the operator's commands of flickgame-services, run on the store directly (never over HTTP):
//
//   flickgame-services admin remove-player ID --config FILE --storage ADDRESS
//     takes the player's scores off every board of the config (the player stays, and can score again).
//
// The store may be in use by running servers at the same time: each removal is one transaction (SQLite) or one
// command (Redis). Exit 0 when done, 1 when there is no such player or the store fails, 2 for a usage error.
#pragma once

namespace flick::services {

// `argv[0]` is "admin".
int run_admin(int argc, char** argv);

}  // namespace flick::services
