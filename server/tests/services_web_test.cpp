// flickgame-services for the browser build: a static folder beside the API (--web) and CORS for the config's
// origins, over raw sockets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "http_test_support.h"

namespace flick::services::testing {
namespace {

std::string gunzip(const std::string& packed) {
  z_stream z{};
  // 15 is zlib's largest window, and 16 more makes it accept a gzip wrapper only, so a raw or
  // zlib-wrapped body gives "".
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "";
  std::string out;
  char chunk[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int result = Z_OK;
  // A round that makes progress gives Z_OK and leads to another. A whole stream ends with
  // Z_STREAM_END; one cut short runs out of input, gets Z_BUF_ERROR and so comes back as "".
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END ? out : "";
}

// Builds the request by hand so that a target such as "/../outside.txt" goes out exactly as
// written. Each header line in EXTRA has to bring its own CRLF; the last one here ends the
// headers.
std::string get(const std::string& target, const std::string& extra = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

// The served folder is "site"; outside.txt lies beside it, in the same temporary directory, as the
// file that no request may reach.
struct WebFolder {
  std::string dir = make_temp_dir();
  std::string wasm;
  WebFolder() {
    for (int i = 0; i < 4000; ++i) wasm += "\x00\x61\x73\x6d module bytes " + std::to_string(i % 7);
    ::mkdir((dir + "/site").c_str(), 0755);
    ::mkdir((dir + "/site/assets").c_str(), 0755);
    ::mkdir((dir + "/site/empty").c_str(), 0755);
    std::ofstream(dir + "/site/index.html") << "<!doctype html><title>TOP BINS</title>";
    std::ofstream(dir + "/site/assets/game.3f9a.wasm", std::ios::binary) << wasm;
    std::ofstream(dir + "/site/assets/icon.png", std::ios::binary) << std::string(3000, 'p');
    std::ofstream(dir + "/site/.secret") << "hidden";
    std::ofstream(dir + "/outside.txt") << "outside the folder";
    // The link's name is inside the site and its target outside, so a check of the name alone
    // would let it through.
    [[maybe_unused]] int rc = ::symlink((dir + "/outside.txt").c_str(), (dir + "/site/leak.txt").c_str());
  }
  ~WebFolder() { remove_tree(dir); }
};

TEST(ServicesWeb, ServesTheStaticFolderBesideTheApiAndNothingOutsideIt) {
  WebFolder web;
  TestService service(nlohmann::json::object(), {"--web", web.dir + "/site"});
  ASSERT_GT(service.port, 0);

  std::optional<RawReply> index = raw_request(service.port, get("/"));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(index->body.find("TOP BINS"), std::string::npos);

  // The module: its type, compressed when the browser takes gzip, whole otherwise.
  std::optional<RawReply> packed =
      raw_request(service.port, get("/assets/game.3f9a.wasm", "Accept-Encoding: gzip, br\r\n"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->status, 200);
  EXPECT_EQ(packed->header("Content-Type"), "application/wasm");
  EXPECT_EQ(packed->header("Content-Encoding"), "gzip");
  // The content repeats, so gzip has to shrink it well. The size shows that compression took
  // place, the next line that nothing was lost.
  EXPECT_LT(packed->body.size(), web.wasm.size() / 4);
  EXPECT_EQ(gunzip(packed->body), web.wasm);
  // q=0 means that the client refuses gzip, so finding the word in the header isn't enough reason
  // to compress.
  std::optional<RawReply> whole =
      raw_request(service.port, get("/assets/game.3f9a.wasm", "Accept-Encoding: gzip;q=0\r\n"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->header("Content-Encoding"), "");
  EXPECT_EQ(whole->body, web.wasm);
  // Pictures are sent as they are; a known version is 304.
  std::optional<RawReply> icon = raw_request(service.port, get("/assets/icon.png", "Accept-Encoding: gzip\r\n"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->header("Content-Type"), "image/png");
  EXPECT_EQ(icon->header("Content-Encoding"), "");
  // The tag is sent back in the next request, so an empty one would prove nothing there.
  ASSERT_FALSE(icon->header("ETag").empty());
  std::optional<RawReply> same =
      raw_request(service.port, get("/assets/icon.png", "If-None-Match: " + icon->header("ETag") + "\r\n"));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 304);
  EXPECT_EQ(same->body, "");

  // Nothing above the folder, nothing hidden, no listing; the API and the pre-routing checks still hold.
  struct Case {
    const char* target;
    int status;
  };
  // Targets that climb, or hide a separator or a NUL in escapes, get 400; the others, with nothing
  // to serve, get 404. For instance "/assets/..%2f..%2foutside.txt" decodes to
  // "/assets/../../outside.txt", two levels up from site/assets, which is exactly where
  // outside.txt lies.
  const Case cases[] = {
      {"/../outside.txt", 400},
      {"/%2e%2e/outside.txt", 400},
      {"/assets/%2E%2E/%2e%2e/outside.txt", 400},
      {"/assets/..%2f..%2foutside.txt", 400},
      {"/assets%5c..%5c..%5coutside.txt", 400},
      {"/index.html%00.png", 400},
      {"/leak.txt", 404},
      {"/.secret", 404},
      {"/empty/", 404},
      {"/empty", 404},
      {"/assets//icon.png", 404},
      {"/missing.js", 404},
      {"/assets/game.3f9a.wasm/", 404},
  };
  for (const Case& c : cases) {
    std::optional<RawReply> r = raw_request(service.port, get(c.target));
    ASSERT_TRUE(r) << c.target;
    EXPECT_EQ(r->status, c.status) << c.target;
    EXPECT_FALSE(r->json_error().empty()) << c.target;
    EXPECT_EQ(r->body.find("outside the folder"), std::string::npos) << c.target;
  }
  std::optional<RawReply> api = raw_request(service.port, get("/v1/boards"));
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
  std::optional<RawReply> post =
      raw_request(service.port, "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
  ASSERT_TRUE(post);
  // GET would serve this path, so the refusal is about the method.
  EXPECT_EQ(post->status, 405);
  RawConnection head(service.port);
  ASSERT_TRUE(head.send("HEAD /assets/game.3f9a.wasm HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::optional<RawReply> headers = head.read_reply(5, true);
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->status, 200);
  EXPECT_EQ(headers->header("Content-Length"), std::to_string(web.wasm.size()));
  // HEAD announces the file's full length but sends no body. The wait gives stray body bytes time
  // to arrive, and shows that the connection is kept open.
  EXPECT_FALSE(head.closes_within(0.3));
  EXPECT_EQ(head.unread(), "");
}

TEST(ServicesWeb, CorsAnswersTheListedOriginsOnly) {
  TestService listed(nlohmann::json{{"cors_origins", nlohmann::json::array({"https://play.example.com"})}});
  TestService closed;  // the default: no origin
  ASSERT_GT(listed.port, 0);
  ASSERT_GT(closed.port, 0);
  const std::string preflight =
      "OPTIONS /v1/sign-in HTTP/1.1\r\nHost: x\r\nOrigin: ORIGIN\r\nAccess-Control-Request-Method: POST\r\n"
      "Access-Control-Request-Headers: content-type\r\n\r\n";
  auto with_origin = [](std::string text, const std::string& origin) {
    // The search is case-sensitive, so it passes over the header name "Origin" and finds the
    // placeholder; 6 is its length.
    return text.replace(text.find("ORIGIN"), 6, origin);
  };

  std::optional<RawReply> allowed = raw_request(listed.port, with_origin(preflight, "https://play.example.com"));
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 204);
  EXPECT_EQ(allowed->header("Access-Control-Allow-Origin"), "https://play.example.com");
  // Searched rather than compared whole, so the lists may name more.
  EXPECT_NE(allowed->header("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  EXPECT_NE(allowed->header("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  EXPECT_NE(allowed->header("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
  // Two ways to be refused: an origin missing from the list, and an origin that the other service
  // lists, sent to the one with no list.
  for (auto [port, origin] :
       {std::pair{listed.port, "https://evil.example.net"}, std::pair{closed.port, "https://play.example.com"}}) {
    std::optional<RawReply> refused = raw_request(port, with_origin(preflight, origin));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->header("Access-Control-Allow-Origin"), "");
    EXPECT_FALSE(refused->json_error().empty());
  }

  // Actual replies: the listed origin is named (errors included), another is not.
  std::optional<RawReply> top =
      raw_request(listed.port, get("/v1/boards/best_score/top", "Origin: https://play.example.com\r\n"));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  EXPECT_EQ(top->header("Access-Control-Allow-Origin"), "https://play.example.com");
  // Tells caches that the reply depends on the Origin header, so one origin's copy isn't given to
  // another.
  EXPECT_EQ(top->header("Vary"), "Origin");
  std::optional<RawReply> unauthorised =
      raw_request(listed.port, get("/v1/players/me", "Origin: https://play.example.com\r\n"));
  ASSERT_TRUE(unauthorised);
  EXPECT_EQ(unauthorised->status, 401);
  // Without the header on errors, a browser would hide the 401 from the page's script.
  EXPECT_EQ(unauthorised->header("Access-Control-Allow-Origin"), "https://play.example.com");
  std::optional<RawReply> other = raw_request(listed.port, get("/v1/boards", "Origin: https://evil.example.net\r\n"));
  ASSERT_TRUE(other);
  // An unlisted origin still gets its reply; only the header is missing, and it is the browser
  // that then withholds the reply from the page.
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->header("Access-Control-Allow-Origin"), "");
  std::optional<RawReply> none = raw_request(closed.port, get("/v1/boards", "Origin: https://play.example.com\r\n"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->header("Access-Control-Allow-Origin"), "");
}

}  // namespace
}  // namespace flick::services::testing
