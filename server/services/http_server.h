// http_server.h — the service's HTTP/1.1 server: each request checked whole before any handler sees it, and every
// connection on a deadline, so that slow or hostile clients are cut instead of holding the service.
//
// config.workers threads wait on one epoll set; a connection is armed one-shot, so exactly one worker at a time
// takes it when it is ready: that worker reads what has come (never waiting for more), checks the head with
// RequestHeadReader (the strict framing and the bounds, before a byte of the body is read), reads the body (at
// most the body cap), runs the handler on its own thread, writes what the socket takes and arms the connection
// again. Nothing a client sends or fails to send holds a worker, and a worker busy in a handler holds no other
// connection: the next ready one goes to the next free worker. A timer thread keeps the deadlines (HttpConfig):
//   - a connection with no request begun is closed after the idle limit (quietly: nothing was asked);
//   - a request's head must be complete within the header deadline of the connection's being free for it
//     (accepted, or the previous reply written), else 408; its body within the body deadline of its head;
//   - a client that takes none of its reply for the write deadline is dropped (one that takes it slowly is not:
//     the socket's send queue shrinking counts as taking).
// Caps: open connections per client address (429) and in all (503), refused as they are accepted; behind a
// trusted proxy the client is the X-Forwarded-For address, counted while its request is served. Every refusal
// is a JSON body {"error": "..."}; after one the connection is closed (lingering, so the reply is not lost).
// Each request writes one access-log line, "TIME CLIENT METHOD PATH STATUS BYTES DURATION": UTC time to the
// millisecond, the client's address (as Request::client_address), the path without its query, the reply's body
// bytes and the time from the request's first byte to its reply ("0.215ms"); nothing else of the request (never
// a header, so never a token). A request refused before its method was read logs "-" for method and path. Lines
// are written in batches, at least every 50 ms.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "services/dispatcher.h"
#include "services/service_config.h"

namespace flick::services {

struct HttpReply {
  int status = 200;
  std::string content_type = "application/json";
  HeaderList headers;                       // extra headers; a name or value with CR or LF is dropped
  std::shared_ptr<const std::string> body;  // may be shared by many replies (a static file); null: empty
};

class HttpServer {
 public:
  // Called on the workers' threads, several at once; an exception is answered 500.
  using Handler = std::function<HttpReply(const Request&)>;

  // MAX_BODY: the largest body a request may announce (413 above). ACCESS_LOG_FD: where the access log goes
  // (-1: nowhere).
  HttpServer(HttpConfig config, std::size_t max_body, Handler handler, int access_log_fd);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on HOST:PORT (port 0: one the system picks); the port it got. Throws std::runtime_error.
  int bind(const std::string& host, int port);
  // Serves until stop(), on this thread and config.workers - 1 more (and the timer thread).
  void run();
  // Ends run() soon; callable from any thread, also before run() starts.
  void stop();

  // An error reply: {"error": MESSAGE}.
  static HttpReply error_reply(int status, const std::string& message);

  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
};

}  // namespace flick::services
