// The real flickgame-services executable on an ephemeral loopback port, spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "http_test_support.h"
#include "service_processes.h"

namespace flick::services::testing {
namespace {

using nlohmann::json;

// Starts the server and reads the port from its first line.
int start_server(Child& server, const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {FLICK_SERVICES_BINARY, "--listen", "127.0.0.1:0", "--config", FLICK_SERVICES_CONFIG};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!server.start(argv)) return 0;
  std::optional<std::string> line = server.read_line();
  const std::string prefix = "listening on 127.0.0.1:";
  if (!line || line->rfind(prefix, 0) != 0) return 0;
  return std::stoi(line->substr(prefix.size()));
}

std::string sign_in(httplib::Client& client, const std::string& id, const std::string& secret) {
  auto r = client.Post("/v1/sign-in", json{{"player_id", id}, {"secret", secret}}.dump(), "application/json");
  EXPECT_TRUE(r && r->status == 200);
  return r ? json::parse(r->body).value("token", "") : "";
}

TEST(ServicesExecutable, ServesTheApiOverHttpAndStopsOnSigterm) {
  Child server;
  int port = start_server(server, {"--storage", "sqlite::memory:"});
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);

  std::string ann = sign_in(client, "player-ann-0001", "secret-of-the-install-0001");
  std::string bob = sign_in(client, "player-bob-0002", "secret-of-the-install-0002");
  auto submit = [&](const std::string& token, int score) {
    return client.Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + token}},
                       json{{"score", score}}.dump(), "application/json");
  };
  ASSERT_EQ(submit(ann, 40)->status, 200);
  auto b = submit(bob, 75);
  ASSERT_EQ(b->status, 200);
  EXPECT_EQ(json::parse(b->body)["rank"], 1);
  auto me = client.Get("/v1/boards/best_score/me", {{"Authorization", "Bearer " + ann}});
  ASSERT_TRUE(me);
  EXPECT_EQ(json::parse(me->body)["rank"], 2);
  EXPECT_EQ(me->get_header_value("Content-Type"), "application/json");
  // The query reaches the dispatcher.
  auto top = client.Get("/v1/boards/best_score/top?limit=1");
  ASSERT_TRUE(top);
  ASSERT_EQ(json::parse(top->body)["entries"].size(), 1u) << top->body;
  EXPECT_EQ(json::parse(top->body)["entries"][0]["player_id"], "player-bob-0002");

  // The executable applies the config's limit (10 a minute): Ann has used one.
  int accepted = 1, limited = 0;
  for (int i = 0; i < 12; ++i) {
    auto r = submit(ann, 41 + i);
    ASSERT_TRUE(r);
    if (r->status == 200) ++accepted;
    if (r->status == 429) ++limited;
  }
  EXPECT_EQ(accepted, 10);
  EXPECT_EQ(limited, 3);

  auto big = client.Post("/v1/sign-in", std::string(5000, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(client.Get("/v1/players/me")->status, 401);

  int status = server.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServicesExecutable, ServesThePromotionContentOfItsFolder) {
  Child server;
  int port = start_server(server, {"--content", FLICK_PROMOTION_CONTENT});
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  auto feed = client.Get("/files/promotion_android.json");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->status, 200);
  EXPECT_EQ(json::parse(feed->body)["entities"].size(), 1u);
  // Only identifiers reach the folder; the API still answers beside it.
  EXPECT_EQ(client.Get("/files/..%2Fsettings/data")->status, 400);
  EXPECT_EQ(client.Get("/v1/players/me")->status, 401);
  int status = server.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServicesExecutable, TwoInstancesOnOneRedisSeeEachOthersPlayers) {
  if (RedisServer::binary().empty()) GTEST_SKIP() << "redis-server is not installed: the shared store is not tested";
  RedisServer redis;
  ASSERT_NE(redis.port(), 0);
  std::string address = "redis://127.0.0.1:" + std::to_string(redis.port());
  Child first, second;
  int port_a = start_server(first, {"--storage", address});
  int port_b = start_server(second, {"--storage", address});
  ASSERT_GT(port_a, 0);
  ASSERT_GT(port_b, 0);
  httplib::Client a("127.0.0.1", port_a), b("127.0.0.1", port_b);

  std::string ann = sign_in(a, "player-ann-0001", "secret-of-the-install-0001");
  std::string bob = sign_in(b, "player-bob-0002", "secret-of-the-install-0002");
  a.Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + ann}}, R"({"score": 10})", "application/json");
  b.Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + bob}}, R"({"score": 20})", "application/json");
  // Ann's token, made by the first instance, works on the second; her rank counts Bob's score.
  auto me = b.Get("/v1/boards/best_score/me", {{"Authorization", "Bearer " + ann}});
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200) << me->body;
  EXPECT_EQ(json::parse(me->body)["rank"], 2);
  // Bob's id, bound through the second instance, is refused with another secret by the first.
  auto refused = a.Post("/v1/sign-in", json{{"player_id", "player-bob-0002"}, {"secret", "not-bobs-secret-00"}}.dump(),
                        "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

// Runs ARGV to its end (10 s at most); its exit status and standard output.
std::pair<int, std::string> run_to_end(const std::vector<std::string>& argv) {
  Child child;
  if (!child.start(argv)) return {-1, ""};
  std::string out;
  while (std::optional<std::string> line = child.read_line()) out += *line + "\n";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (child.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return {child.stop(), out};
}

TEST(ServicesExecutable, BadCommandLinesExitWithUsageErrors) {
  const std::string bin = FLICK_SERVICES_BINARY, config = FLICK_SERVICES_CONFIG;
  const std::vector<std::vector<std::string>> cases = {
      {bin, "--listen", "127.0.0.1", "--config", config},
      {bin, "--listen", "127.0.0.1:0", "--config", "/nonexistent.json"},
      {bin, "--listen", "127.0.0.1:0", "--config", config, "--storage", "mysql:x"},
      // The command-line parser's own faults: an unknown option, a missing value, a bad number, a range, a folder.
      {bin, "--listen", "127.0.0.1:0", "--config", config, "--no-such-option"},
      {bin, "--config"},
      {bin, "--listen", "127.0.0.1:0", "--config", config, "--threads", "many"},
      {bin, "--listen", "127.0.0.1:0", "--config", config, "--threads", "0"},
      {bin, "--listen", "127.0.0.1:0", "--config", config, "--web", "/nonexistent-folder"},
      {bin, "--listen", "127.0.0.1:0", "--config", config, "surplus"},
  };
  for (const auto& argv : cases) {
    auto [status, out] = run_to_end(argv);
    std::string shown;
    for (std::size_t i = 1; i < argv.size(); ++i) shown += argv[i] + " ";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << shown << ": " << status;
  }
  // The default config is the system one; where it is not installed, that is the usage error.
  if (::access("/etc/flickgame-services/services.json", F_OK) != 0) {
    auto [status, out] = run_to_end({bin, "--listen", "127.0.0.1:0"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}

TEST(ServicesExecutable, VersionIsAnsweredBeforeAnythingElse) {
  const std::string bin = FLICK_SERVICES_BINARY;
  for (const auto& argv : std::vector<std::vector<std::string>>{
           {bin, "--version"}, {bin, "--config", "/nonexistent.json", "--version"}, {bin, "--bogus", "--version"}}) {
    auto [status, out] = run_to_end(argv);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(out, std::string("flickgame-services ") + FLICK_VERSION + "\n");
  }
  auto [status, out] = run_to_end({bin, "--help"});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(out.find("--web"), std::string::npos);
}

TEST(ServicesExecutable, TheAccessLogHasALinePerRequestAndNoToken) {
  Child server;
  int port = start_server(server, {});
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  std::string token = sign_in(client, "player-ann-0001", "secret-of-the-install-0001");
  client.Get("/v1/boards/best_score/me?token=" + token, {{"Authorization", "Bearer " + token}});
  client.Get("/v1/players/me", {{"Authorization", "Bearer not-a-token"}});
  client.Post("/v1/sign-in", std::string(5000, ' '), "application/json");
  int status = server.stop_keeping_output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<std::string> lines;
  while (std::optional<std::string> line = server.read_line()) lines.push_back(*line);
  const std::vector<std::string> expected = {
      "127.0.0.1 POST /v1/sign-in 200",
      "127.0.0.1 GET /v1/boards/best_score/me 200",
      "127.0.0.1 GET /v1/players/me 401",
      "127.0.0.1 POST /v1/sign-in 413",
  };
  ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(log_fields(lines[i]), expected[i]) << lines[i];
    EXPECT_EQ(lines[i].find(token), std::string::npos) << lines[i];
  }
}

}  // namespace
}  // namespace flick::services::testing
