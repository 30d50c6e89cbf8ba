// The service's HTTP framing over raw sockets: what is ambiguous or too large is refused with a JSON error before
// any body is read, nothing smuggled behind it is answered, and honest requests keep their connection.
#include <gtest/gtest.h>

#include "http_test_support.h"

namespace flick::services::testing {
namespace {

const std::string kHidden = "GET /v1/achievements HTTP/1.1\r\nHost: x\r\n\r\n";

std::string many_headers(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "X-Field-" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
  return s;
}

TEST(HttpFraming, AmbiguousOrOversizedRequestsAreRefusedAndNothingBehindThemIsAnswered) {
  TestService service;
  ASSERT_GT(service.port, 0);
  struct Case {
    const char* what;
    std::string bytes;  // sent with the hidden request behind them in the same write
    int status;
    bool unfinished = false;  // the head never ends: answered as the bytes come, the hidden request sent after
  };
  const std::string sign_in = "POST /v1/sign-in HTTP/1.1\r\nHost: x\r\n";
  const std::string body = "{\"player_id\": \"abcdefgh\"}";  // 25 bytes
  const Case cases[] = {
      // Bodies framed by anything but exactly one Content-Length of digits.
      {"chunked", sign_in + "Transfer-Encoding: chunked\r\n\r\n19\r\n" + body + "\r\n0\r\n\r\n", 400},
      {"chunked, identity", sign_in + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n", 400},
      {"identity, chunked", sign_in + "Transfer-Encoding: identity, chunked\r\n\r\n0\r\n\r\n", 400},
      {"xchunked", sign_in + "Transfer-Encoding: xchunked\r\nContent-Length: 25\r\n\r\n" + body, 400},
      {"space before the colon", sign_in + "Transfer-Encoding : chunked\r\nContent-Length: 25\r\n\r\n" + body, 400},
      {"TE and CL", sign_in + "Content-Length: 25\r\nTransfer-Encoding: chunked\r\n\r\n" + body, 400},
      {"GET with TE", "GET /v1/boards HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
      {"two lengths", sign_in + "Content-Length: 25\r\nContent-Length: 0\r\n\r\n" + body, 400},
      {"two equal lengths", sign_in + "Content-Length: 25\r\nContent-Length: 25\r\n\r\n" + body, 400},
      {"a list of lengths", sign_in + "Content-Length: 25, 25\r\n\r\n" + body, 400},
      {"+12", sign_in + "Content-Length: +25\r\n\r\n" + body, 400},
      {"-5", sign_in + "Content-Length: -5\r\n\r\n", 400},
      {"hex", sign_in + "Content-Length: 0x19\r\n\r\n" + body, 400},
      {"19 digits", sign_in + "Content-Length: 1000000000000000000\r\n\r\n", 400},
      {"10^12", sign_in + "Content-Length: 1000000000000\r\n\r\n", 413},
      {"over the cap", sign_in + "Content-Length: 4097\r\n\r\n", 413},
      {"over the cap, expecting 100", sign_in + "Content-Length: 100000\r\nExpect: 100-continue\r\n\r\n", 413},
      {"POST without length", sign_in + "\r\n", 411},
      {"PUT without length", "PUT /v1/sign-in HTTP/1.1\r\nHost: x\r\n\r\n", 411},
      {"PATCH of 10^12", "PATCH /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n", 413},
      {"PUT of -5", "PUT /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", 400},
      {"GET with a body", "GET /v1/boards HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 400},
      {"gzip", sign_in + "Content-Encoding: gzip\r\nContent-Length: 25\r\n\r\n" + body, 415},
      {"identity encoding", sign_in + "Content-Encoding: identity\r\nContent-Length: 25\r\n\r\n" + body, 415},
      {"another expectation", sign_in + "Expect: 200-ok\r\nContent-Length: 25\r\n\r\n" + body, 417},
      // Line endings and field syntax.
      {"bare LF in the fields", "GET /v1/boards HTTP/1.1\r\nHost: x\nX-A: 1\r\n\r\n", 400},
      {"bare LF ending the request line", "GET /v1/boards HTTP/1.1\nHost: x\r\n\r\n", 400},
      {"bare LF ending the head", "GET /v1/boards HTTP/1.1\r\nHost: x\r\n\n", 400},
      {"bare CR", "GET /v1/boards HTTP/1.1\r\nHost: x\rX-A: 1\r\n\r\n", 400},
      {"folded field", "GET /v1/boards HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n 2\r\n\r\n", 400},
      {"NUL in a value", std::string("GET /v1/boards HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 46), 400},
      {"no Host", "GET /v1/boards HTTP/1.1\r\n\r\n", 400},
      {"two Hosts", "GET /v1/boards HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400},
      {"absolute form", "GET http://x/v1/boards HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"two spaces", "GET  /v1/boards HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"HTTP/2.0", "GET /v1/boards HTTP/2.0\r\nHost: x\r\n\r\n", 505},
      {"unknown method", "BREW /v1/boards HTTP/1.1\r\nHost: x\r\n\r\n", 501},
      // Sizes, found as the bytes arrive: none of these heads is ever finished.
      {"65 fields", "GET /v1/boards HTTP/1.1\r\nHost: x\r\n" + many_headers(64), 431, true},
      {"9 KiB of fields", "GET /v1/boards HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a'), 431, true},
      {"9 KiB target", "GET /" + std::string(9000, 'a'), 414, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(service.port);
    ASSERT_TRUE(connection.send(c.unfinished ? c.bytes : c.bytes + kHidden));
    std::optional<RawReply> reply = connection.read_reply(3);
    if (c.unfinished) connection.send(kHidden);
    ASSERT_TRUE(reply) << "no answer";
    EXPECT_EQ(reply->status, c.status);
    EXPECT_FALSE(reply->json_error().empty()) << reply->body;
    EXPECT_EQ(reply->header("Content-Type"), "application/json");
    EXPECT_EQ(reply->header("Connection"), "close");
    EXPECT_TRUE(connection.closes_within(3));
    EXPECT_EQ(connection.unread(), "") << "something behind the refused request was answered";
  }
  // Each refusal is one access-log line with its status; none names a field of the request.
  for (const Case& c : cases) {
    std::string status = " " + std::to_string(c.status) + " ";
    EXPECT_TRUE(service.process.wait_for([&](const std::string& l) { return l.find(status) != std::string::npos; }, 2))
        << c.what;
  }
}

TEST(HttpFraming, HonestRequestsKeepTheirConnectionInOrder) {
  TestService service;
  ASSERT_GT(service.port, 0);
  RawConnection c(service.port);
  const std::string body = R"({"player_id": "player-ann-0001", "secret": "secret-of-the-install-0001"})";
  // Pipelined: a sign-in, a GET with 64 fields (the most allowed), an empty-bodied POST and a HEAD, in one write.
  ASSERT_TRUE(c.send("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n" + body + "GET /v1/boards HTTP/1.1\r\nHost: x\r\n" + many_headers(63) + "\r\n" +
                     "POST /v1/achievements/first_goal/unlock HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n" +
                     "HEAD /v1/boards HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::optional<RawReply> signed_in = c.read_reply(5);
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->status, 200) << signed_in->body;
  std::optional<RawReply> boards = c.read_reply(5);
  ASSERT_TRUE(boards);
  EXPECT_EQ(boards->status, 200);
  EXPECT_NE(boards->body.find("best_score"), std::string::npos);
  std::optional<RawReply> unlock = c.read_reply(5);
  ASSERT_TRUE(unlock);
  EXPECT_EQ(unlock->status, 401);  // no token: the dispatcher's own JSON answer
  EXPECT_FALSE(unlock->json_error().empty());
  std::optional<RawReply> head = c.read_reply(5, true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);                    // the API answers GET only
  EXPECT_NE(head->header("Content-Length"), "0");  // the length a GET's body would have, and no body
  EXPECT_EQ(c.unread(), "");

  // Expect: 100-continue gets its 100 before the body is sent, then the answer.
  ASSERT_TRUE(c.send("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n"));
  std::optional<RawReply> go_on = c.read_reply(5);
  ASSERT_TRUE(go_on);
  EXPECT_EQ(go_on->status, 100);
  ASSERT_TRUE(c.send(body));
  std::optional<RawReply> again = c.read_reply(5);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  // Still open: another request on the same connection.
  ASSERT_TRUE(c.send("GET /v1/boards HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::optional<RawReply> last = c.read_reply(5);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 200);
  EXPECT_EQ(last->header("Connection"), "close");
  EXPECT_TRUE(c.closes_within(3));
}

}  // namespace
}  // namespace flick::services::testing
