// curl_transport.h — HTTP transfers on one libcurl multi handle, moved on by a worker thread; the
// frame loop hands over requests and takes ended transfers (platform/net/http.cpp delivers them to
// the game with engine.post, in the frame they are due). Every limit is enforced here: connect and whole-transfer
// timeouts, a lowest speed over a window, the body's size counted as it is written (decompressed bytes included), http
// and https only (file: only when the HTTP layer allowed the address), redirects counted and each again http or https,
// TLS peer and host verification.
#pragma once

#include "platform/net/http_transport.h"

namespace flick {

// Made through the module's entry point, flick_make_http_transport.
HttpTransport* make_curl_transport();

}  // namespace flick
