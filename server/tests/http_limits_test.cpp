// The service's deadlines and connection caps over raw sockets: slow, silent and greedy clients are cut or
// refused while honest ones are served, and behind a trusted proxy the client is the one it names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "http_test_support.h"
#include "services/http_server.h"

namespace flick::services::testing {
namespace {

const std::string kBoards = "GET /v1/boards HTTP/1.1\r\nHost: x\r\n\r\n";

TEST(HttpLimits, SlowClientsAreCutAtTheirDeadlineWhileHonestOnesAreServed) {
  // Two workers and 64 slow connections (the default cap of one address): none of them may hold a worker.
  TestService service({{"workers", 2}, {"header_timeout_seconds", 2}, {"idle_timeout_seconds", 1}});
  ASSERT_GT(service.port, 0);
  std::vector<RawConnection> slow;
  for (int i = 0; i < 64; ++i) {
    slow.emplace_back(service.port, "127.0.0.1");
    ASSERT_TRUE(slow.back().send("GET /v1/boards HTTP/1.1\r\nHost: x\r\n"));
  }
  auto start = SteadyClock::now();
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (int line = 0; !done; ++line) {
      for (RawConnection& c : slow) c.send("X-Slow-" + std::to_string(line) + ": 1\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  });
  // Honest clients from another address, each answered long before the slow ones' deadline.
  for (int i = 0; i < 10; ++i) {
    std::optional<RawReply> r = raw_request(service.port, kBoards, 1.5, "127.0.0.2");
    ASSERT_TRUE(r) << "honest request " << i << " was not answered";
    EXPECT_EQ(r->status, 200);
  }
  // Every slow connection gets its 408 once the header deadline has passed, however busy it keeps.
  int cut = 0;
  for (RawConnection& c : slow) {
    std::optional<RawReply> r = c.read_reply(6);
    if (r && r->status == 408 && !r->json_error().empty() && c.closes_within(3)) ++cut;
  }
  double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
  done = true;
  trickle.join();
  EXPECT_EQ(cut, 64);
  EXPECT_GE(took, 1.5);  // not before the deadline
  EXPECT_LT(took, 8.0);  // and not served last, after the honest ones' lifetime
}

TEST(HttpLimits, AnAccessLogThatNobodyReadsNeverStallsTheService) {
  // The log goes into a pipe whose other end is never read: it is full after some 800 lines.
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  HttpConfig config;
  config.workers = 2;
  HttpServer server(
      config, 4096, [](const Request&) { return HttpReply{}; }, fds[1]);
  int port = server.bind("127.0.0.1", 0);
  std::thread serving([&server] { server.run(); });
  RawConnection client(port, "127.0.0.1");
  int answered = 0;
  for (int i = 0; i < 5000; ++i) {
    if (!client.send(kBoards)) break;
    std::optional<RawReply> r = client.read_reply(5);
    if (!r || r->status != 200) break;
    ++answered;
  }
  EXPECT_EQ(answered, 5000);
  server.stop();  // and the stop is not held by the full pipe either
  serving.join();
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(HttpLimits, SilentAndStalledConnectionsAreClosed) {
  TestService service({{"header_timeout_seconds", 2}, {"idle_timeout_seconds", 0.5}, {"body_timeout_seconds", 1}});
  ASSERT_GT(service.port, 0);
  // A connection that never asks anything is closed quietly at the idle limit.
  RawConnection silent(service.port);
  EXPECT_TRUE(silent.closes_within(4));
  EXPECT_EQ(silent.unread(), "");
  // So is a kept-alive connection after its reply.
  RawConnection kept(service.port);
  ASSERT_TRUE(kept.send(kBoards));
  std::optional<RawReply> first = kept.read_reply(3);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(kept.closes_within(4));
  EXPECT_EQ(kept.unread(), "");
  // A body that stops coming is a 408 at the body deadline.
  RawConnection stalled(service.port);
  ASSERT_TRUE(stalled.send("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{\"player"));
  std::optional<RawReply> late = stalled.read_reply(5);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->status, 408);
  EXPECT_FALSE(late->json_error().empty());
  EXPECT_TRUE(stalled.closes_within(3));
}

TEST(HttpLimits, AClientThatStopsTakingItsReplyIsDroppedAndASlowOneIsNot) {
  // A file larger than what the kernel's buffers hold on both sides, so that the reply must wait for the reader.
  std::string dir = make_temp_dir();
  const std::size_t size = 16u << 20;
  std::ofstream(dir + "/big.png", std::ios::binary) << std::string(size, 'p');
  TestService service({{"write_timeout_seconds", 0.5}}, {"--web", dir});
  ASSERT_GT(service.port, 0);
  const std::string get = "GET /big.png HTTP/1.1\r\nHost: x\r\n\r\n";

  RawConnection stalled(service.port, "127.0.0.1", 16384);
  ASSERT_TRUE(stalled.send(get));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  std::size_t got = stalled.skip(size + 4096, 5);
  EXPECT_TRUE(stalled.closes_within(1));
  EXPECT_LT(got, size) << "the whole reply was taken: the test's buffers were too large";

  // A megabyte every 0.2 s never stops for the write deadline (though the kernel may not call the socket writable
  // for longer): the whole reply comes, and the connection stays.
  RawConnection slow(service.port, "127.0.0.2", 16384);
  ASSERT_TRUE(slow.send(get));
  std::size_t taken = 0;
  for (int i = 0; i < 100 && taken <= size; ++i) {
    std::size_t got_now = slow.skip(1 << 20, 2);
    taken += got_now;
    if (got_now == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_GT(taken, size + 100);  // the head and the whole body
  EXPECT_FALSE(slow.closes_within(0.2));
  remove_tree(dir);
}

TEST(HttpLimits, ConnectionsPerAddressAreCappedAndOnlyATrustedProxyNamesTheClient) {
  TestService service(
      nlohmann::json{{"connections_per_address", 3}, {"trusted_proxies", nlohmann::json::array({"127.0.0.3"})}});
  ASSERT_GT(service.port, 0);
  std::vector<RawConnection> held;
  for (int i = 0; i < 3; ++i) {
    held.emplace_back(service.port, "127.0.0.1");
    ASSERT_TRUE(held.back().send(kBoards));
    ASSERT_TRUE(held.back().read_reply(3));
  }
  // The fourth from that address is refused at once; another address is not.
  RawConnection fourth(service.port, "127.0.0.1");
  std::optional<RawReply> refused = fourth.read_reply(3);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->json_error().empty());
  EXPECT_TRUE(fourth.closes_within(3));
  std::optional<RawReply> other = raw_request(service.port, kBoards, 3, "127.0.0.2");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  // A closed connection frees its place.
  held.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::optional<RawReply> again = raw_request(service.port, kBoards, 3, "127.0.0.1");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);

  // The trusted proxy's connections are not capped as one client's; each request's client is the right-most
  // address of X-Forwarded-For that is not the proxy. Anyone else's X-Forwarded-For is ignored.
  std::vector<RawConnection> proxied;
  for (int i = 0; i < 5; ++i) proxied.emplace_back(service.port, "127.0.0.3");
  auto via_proxy = [&](RawConnection& c, const std::string& forwarded, const std::string& path) {
    c.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwarded + "\r\n\r\n");
    return c.read_reply(3);
  };
  for (int i = 0; i < 5; ++i) {
    std::optional<RawReply> r = via_proxy(proxied[i], "198.51.100.7", "/v1/boards?n=" + std::to_string(i));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  ASSERT_TRUE(via_proxy(proxied[0], "203.0.113.9, 198.51.100.8, 127.0.0.3", "/v1/achievements"));
  std::optional<RawReply> garbage = via_proxy(proxied[1], "not-an-address", "/v1/boards");
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, 400);
  EXPECT_FALSE(garbage->json_error().empty());
  RawConnection outsider(service.port, "127.0.0.2");
  ASSERT_TRUE(outsider.send("GET /v1/players/me HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100.66\r\n\r\n"));
  ASSERT_TRUE(outsider.read_reply(3));

  auto logged = [&](const std::string& fields) {
    return service.process.wait_for([&](const std::string& l) { return log_fields(l) == fields; }, 2);
  };
  EXPECT_TRUE(logged("198.51.100.7 GET /v1/boards 200"));
  EXPECT_TRUE(logged("198.51.100.8 GET /v1/achievements 200"));
  EXPECT_TRUE(logged("127.0.0.2 GET /v1/players/me 401"));
  EXPECT_TRUE(logged("127.0.0.1 - - 429"));
  for (const std::string& l : service.process.lines()) EXPECT_EQ(l.find("198.51.100.66"), std::string::npos) << l;
}

TEST(HttpLimits, TheServerRefusesConnectionsAboveItsCapInAll) {
  TestService service({{"max_connections", 2}, {"connections_per_address", 2}});
  ASSERT_GT(service.port, 0);
  RawConnection a(service.port, "127.0.0.1");
  auto b = std::make_unique<RawConnection>(service.port, "127.0.0.2");
  ASSERT_TRUE(a.send(kBoards) && b->send(kBoards));
  ASSERT_TRUE(a.read_reply(3) && b->read_reply(3));
  RawConnection third(service.port, "127.0.0.4");
  std::optional<RawReply> refused = third.read_reply(3);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_FALSE(refused->json_error().empty());
  // A place freed is a place taken.
  b.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::optional<RawReply> served = raw_request(service.port, kBoards, 3, "127.0.0.4");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
}

}  // namespace
}  // namespace flick::services::testing
