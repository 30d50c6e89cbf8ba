// A Redis that goes away and comes back: one log line when the outage begins and one when it ends, whatever the
// number of requests in between, and the store reconnects on its own.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "service_processes.h"
#include "services/dispatcher.h"
#include "services/redis_storage.h"

namespace flick::services::testing {
namespace {

using nlohmann::json;

TEST(RedisOutage, OneLineWhenItBeginsOneWhenItEndsAndTheStoreReconnects) {
  if (RedisServer::binary().empty()) GTEST_SKIP() << "redis-server is not installed";
  RedisServer redis(true);
  ASSERT_NE(redis.port(), 0);
  std::mutex mutex;
  std::vector<std::string> lines;
  auto log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  };
  auto logged = [&] {
    std::lock_guard lock(mutex);
    return lines;
  };
  ServiceConfig config = parse_config(R"({"boards": [{"id": "best"}]})");
  RedisStorage storage("127.0.0.1", redis.port(), "outage:", log);
  DispatcherOptions options;
  options.error_log = log;
  Dispatcher dispatcher(config, storage, options);
  Response in = dispatcher.handle(
      {"POST", "/v1/sign-in", {}, R"({"player_id": "player-out-0001", "secret": "secret-of-the-install-0001"})"});
  ASSERT_EQ(in.status, 200) << in.body;
  std::string token = json::parse(in.body)["token"];
  const Request me{"GET", "/v1/players/me", {{"Authorization", "Bearer " + token}}, ""};

  redis.kill();
  for (int i = 0; i < 300; ++i) {
    Response r = dispatcher.handle(i % 2 ? me : Request{"GET", "/v1/boards/best/top", {}, ""});
    ASSERT_EQ(r.status, 503) << i;
  }
  std::vector<std::string> during = logged();
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind("error: storage: redis 127.0.0.1:" + std::to_string(redis.port()), 0), 0u) << during[0];

  ASSERT_TRUE(redis.restart());
  Response back;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    back = dispatcher.handle(me);
    if (back.status == 200) break;
  }
  EXPECT_EQ(back.status, 200) << back.body;  // the token outlived the restart in the append-only file
  std::vector<std::string> after = logged();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after[1].find("answers again after"), std::string::npos) << after[1];
}

}  // namespace
}  // namespace flick::services::testing
