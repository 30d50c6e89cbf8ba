// fetch_transport.h — HTTP transfers through the browser (Emscripten's fetch API, on
// XMLHttpRequest), behind platform/net/http_transport.h with the limits and error texts of the
// desktop's libcurl client:
//   - the body is counted as it arrives and the transfer ended past max_body_bytes
//     ("body larger than N bytes");
//   - the whole transfer is bounded by request_seconds ("no complete answer within S s"), and one
//     slower than low_speed_bytes_per_second for low_speed_seconds is ended ("too slow: ...");
//   - only http and https are fetched ("refused protocol (only http and https): ..."); a file:
//     address under a base the settings name (allow_file) is read from the program's file system.
// The browser itself follows redirects (up to its own limit, not max_redirects), decompresses
// bodies and makes the connection, whose time it does not report apart from the transfer's.
// Callbacks arrive between frames, when the page's event loop runs; pump never waits.
//
// It is registered as the module "curl" (the HTTP client module's name) where XMLHttpRequest
// exists; under Node it is registered as unavailable, so the game reports that it has no HTTP
// client, as a desktop without the module does.
#pragma once

#include "platform/net/http_transport.h"

namespace flick {

HttpTransport* make_fetch_transport();

}  // namespace flick
