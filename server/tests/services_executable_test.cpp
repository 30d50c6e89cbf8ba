// The real flickgame-services executable on an ephemeral loopback port, spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "http_test_support.h"
#include "service_processes.h"

namespace flick::services::testing {
namespace {

using nlohmann::json;

// Starts the server and reads the port from its first line.
int start_server(Child& server, const std::vector<std::string>& extra,
                 const std::string& config = FLICK_SERVICES_CONFIG) {
  // Port 0 lets the system pick a free port, so the number is known only from the child's first
  // line. EXTRA goes after these defaults.
  std::vector<std::string> argv = {FLICK_SERVICES_BINARY, "--listen", "127.0.0.1:0", "--config", config};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!server.start(argv)) return 0;
  std::optional<std::string> line = server.read_line();
  const std::string prefix = "listening on 127.0.0.1:";
  // rfind with position 0 matches only at the start of the line. A closed output or another first
  // line gives 0, as a failed start does, which is why callers assert a port above 0.
  if (!line || line->rfind(prefix, 0) != 0) return 0;
  return std::stoi(line->substr(prefix.size()));
}

// A config file of the test's own, removed at the end.
class TempConfig {
 public:
  explicit TempConfig(const std::string& text) {
    char name[] = "/tmp/flickconfig-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    path_ = name;
    // The unnamed stream closes at the end of this statement, so the text is in the file before a
    // server is given the path.
    std::ofstream(path_) << text;
  }
  ~TempConfig() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Signs in and returns the token for the Authorization header. A failure is recorded but doesn't
// stop the test: no reply, or a reply without a token, gives an empty string.
std::string sign_in(httplib::Client& client, const std::string& id, const std::string& secret) {
  auto r = client.Post("/v1/sign-in", json{{"player_id", id}, {"secret", secret}}.dump(), "application/json");
  EXPECT_TRUE(r && r->status == 200);
  return r ? json::parse(r->body).value("token", "") : "";
}

TEST(ServicesExecutable, ServesTheApiOverHttpAndStopsOnSigterm) {
  Child server;
  // The store lives in the server's memory: the board starts empty, which the exact ranks below
  // depend on, and no file is left.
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
  ASSERT_EQ(submit(ann, 1)->status, 200);
  auto b = submit(bob, 2);
  ASSERT_EQ(b->status, 200);
  // Higher is better: Bob's 2 beats Ann's 1, so the reply to his submission already ranks him
  // first.
  EXPECT_EQ(json::parse(b->body)["rank"], 1);
  auto me = client.Get("/v1/boards/best_score/me", {{"Authorization", "Bearer " + ann}});
  ASSERT_TRUE(me);
  EXPECT_EQ(json::parse(me->body)["rank"], 2);
  EXPECT_EQ(me->get_header_value("Content-Type"), "application/json");
  // The query reaches the dispatcher.
  auto top = client.Get("/v1/boards/best_score/top?limit=1");
  ASSERT_TRUE(top);
  // Two players hold a score by now, so a single entry means that limit=1 was applied.
  ASSERT_EQ(json::parse(top->body)["entries"].size(), 1u) << top->body;
  EXPECT_EQ(json::parse(top->body)["entries"][0]["player_id"], "player-bob-0002");

  // The executable applies the config's limit (10 a minute): Ann has used one.
  int accepted = 1, limited = 0;
  // With Ann's earlier submission this makes 13: the first 9 here fill the ten, and the last 3 get
  // 429. Scores run from 0 to 3, and one that doesn't beat her best is still accepted and counted.
  // The sums need all 13 to fall within one minute.
  for (int i = 0; i < 12; ++i) {
    auto r = submit(ann, i % 4);
    ASSERT_TRUE(r);
    if (r->status == 200) ++accepted;
    if (r->status == 429) ++limited;
  }
  EXPECT_EQ(accepted, 10);
  EXPECT_EQ(limited, 3);

  // Blank text isn't JSON either, so 413 shows that the size is judged before the content is
  // parsed.
  auto big = client.Post("/v1/sign-in", std::string(5000, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(client.Get("/v1/players/me")->status, 401);

  // stop() returns a wait status, not an exit code. WIFEXITED comes first because WEXITSTATUS has
  // meaning only for a process that exited rather than being ended by a signal.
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
  // Passing true gives a Redis that the service accepts without --allow-volatile-redis; the one
  // built without an argument in the next test is refused.
  RedisServer redis(true);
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
  a.Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + ann}}, R"({"score": 1})", "application/json");
  b.Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + bob}}, R"({"score": 2})", "application/json");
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

TEST(ServicesExecutable, RefusesARedisWithoutAnAppendOnlyFileUnlessAllowed) {
  if (RedisServer::binary().empty()) GTEST_SKIP() << "redis-server is not installed";
  RedisServer volatile_redis;
  ASSERT_NE(volatile_redis.port(), 0);
  std::string address = "redis://127.0.0.1:" + std::to_string(volatile_redis.port());
  Child refused;
  // start_server isn't used because no "listening" line is expected. The last argument adds the
  // error stream to the captured output, as in exit_and_output.
  ASSERT_TRUE(refused.start(
      {FLICK_SERVICES_BINARY, "--listen", "127.0.0.1:0", "--config", FLICK_SERVICES_CONFIG, "--storage", address},
      false, true));
  std::string output;
  while (std::optional<std::string> line = refused.read_line()) output += *line + "\n";
  int status = refused.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(output.find("appendonly no"), std::string::npos) << output;
  EXPECT_NE(output.find("--allow-volatile-redis"), std::string::npos) << output;

  Child allowed;
  EXPECT_GT(start_server(allowed, {"--storage", address, "--allow-volatile-redis"}), 0);
}

// Eight clients submit rising scores until Redis is killed. Each remembers what was acknowledged,
// and after the restart the board has to hold at least that.
TEST(ServicesExecutable, AKilledRedisStartedFromTheShippedConfigKeepsEveryAcknowledgedScore) {
  if (RedisServer::binary().empty()) GTEST_SKIP() << "redis-server is not installed";
  RedisServer redis(true);  // server/redis.conf, as the README starts it
  ASSERT_NE(redis.port(), 0);
  // A wide board and no limits, so that every submission is a new best of its player.
  TempConfig config(R"({"boards": [{"id": "wide", "max": 1000000000}], "submissions_per_minute": 0,
                        "sign_ins_per_minute": 0, "new_players_per_hour": 0})");
  Child server;
  int port = start_server(server, {"--storage", "redis://127.0.0.1:" + std::to_string(redis.port())}, config.path());
  ASSERT_GT(port, 0);

  using Clock = std::chrono::steady_clock;
  struct Ack {
    Clock::time_point at;
    std::int64_t score;
  };
  constexpr int kPlayers = 8;
  std::vector<std::string> tokens;
  {
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < kPlayers; ++i)
      tokens.push_back(sign_in(client, "durable-player-" + std::to_string(i), "secret-of-the-install-0001"));
  }
  // One list per player, sized up front and never resized: each thread appends only to its own,
  // and the main thread reads them after the joins, so no lock is needed.
  std::vector<std::vector<Ack>> acks(kPlayers);
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < kPlayers; ++i)
    clients.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(5);
      // The score rises after failures too, so the last entry in a player's list is also the
      // highest acknowledged.
      for (std::int64_t score = 1; !stop; ++score) {
        auto r = client.Post("/v1/boards/wide/scores", {{"Authorization", "Bearer " + tokens[i]}},
                             json{{"score", score}}.dump(), "application/json");
        if (r && r->status == 200) acks[i].push_back({Clock::now(), score});
      }
    });
  // 2.5 s of traffic leaves about 1.5 s of it older than the one-second cut-off used below.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // Taken before the kill, so the cut-off can't fall later than one second before the real one.
  Clock::time_point killed = Clock::now();
  redis.kill();
  // Clients go on for a moment against a dead Redis. Were such a submission answered 200, its
  // score would be in the list but missing from the board.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  for (std::thread& t : clients) t.join();
  // The server still holds the address it was started with, so Redis has to come back on the same
  // port.
  ASSERT_TRUE(redis.restart());

  // The server reconnects on its own; each player's best is at least every score acknowledged a second before the
  // kill (and, the kill leaving the kernel's cache in place, in fact every acknowledged one).
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5);
  std::size_t acknowledged = 0;
  for (int i = 0; i < kPlayers; ++i) {
    ASSERT_FALSE(acks[i].empty()) << "player " << i << " had no submission acknowledged";
    acknowledged += acks[i].size();
    // Acknowledgements are in order of time, so the loop leaves the last one before the cut-off:
    // with a kill at 2.5 s, scores 70 at 1.4 s and 80 at 1.6 s give 70. With none it stays 0.
    std::int64_t older = 0;
    for (const Ack& a : acks[i])
      if (a.at < killed - std::chrono::seconds(1)) older = a.score;
    std::optional<json> entry;
    // No reply or an error is expected while the server reconnects, so the request is repeated
    // every 50 ms, for about 15 s at most per player.
    for (auto deadline = Clock::now() + std::chrono::seconds(15); !entry && Clock::now() < deadline;) {
      auto r = client.Get("/v1/boards/wide/me", {{"Authorization", "Bearer " + tokens[i]}});
      if (r && r->status == 200)
        entry = json::parse(r->body);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(entry.has_value()) << "the service did not come back";
    EXPECT_GE((*entry)["score"].get<std::int64_t>(), older) << "player " << i;
    // The stricter of the two checks: if only this one fails, the loss is confined to scores
    // acknowledged after the cut-off.
    EXPECT_GE((*entry)["score"].get<std::int64_t>(), acks[i].back().score) << "player " << i;
  }
  // Guards against a run so slow that it would prove little.
  EXPECT_GT(acknowledged, 100u);
}

// Runs a command to its end and gives its exit status and what it printed (both streams).
std::pair<int, std::string> exit_and_output(const std::vector<std::string>& argv) {
  Child child;
  // Unlike run_to_end, the first value is a decoded exit status; -1 stands for a child that didn't
  // start or was ended by a signal.
  if (!child.start(argv, false, true)) return {-1, ""};
  std::string output;
  while (std::optional<std::string> line = child.read_line()) output += *line + "\n";
  int status = child.stop();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ServicesExecutable, TheOperatorRemovesAPlayersScoresBesideARunningServer) {
  char folder[] = "/tmp/flickadmin-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  // A file, because the admin command is a second process and couldn't see a database in the
  // server's memory.
  const std::string storage = std::string("sqlite:") + folder + "/services.sqlite3";
  {
    Child server;
    int port = start_server(server, {"--storage", storage});
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    std::string ann = sign_in(client, "player-ann-0001", "secret-of-the-install-0001");
    std::string cheat = sign_in(client, "player-cheat-0002", "secret-of-the-install-0002");
    // The cheat's 3 stands above Ann's 1, so Ann is second until the removal, and her rank of 1
    // below shows that the ranks close up.
    for (const auto& [token, score] : {std::pair{ann, 1}, std::pair{cheat, 3}})
      ASSERT_EQ(client
                    .Post("/v1/boards/best_score/scores", {{"Authorization", "Bearer " + token}},
                          json{{"score", score}}.dump(), "application/json")
                    ->status,
                200);

    auto [status, output] = exit_and_output({FLICK_SERVICES_BINARY, "admin", "remove-player", "player-cheat-0002",
                                             "--config", FLICK_SERVICES_CONFIG, "--storage", storage});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("best_score"), std::string::npos) << output;
    // The running server sees the board without the player at once.
    auto top = client.Get("/v1/boards/best_score/top");
    ASSERT_TRUE(top);
    json board = json::parse(top->body);
    EXPECT_EQ(board["players"], 1);
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["player_id"], "player-ann-0001");
    EXPECT_EQ(board["entries"][0]["rank"], 1);
  }
  // An unknown player is exit status 1, kept apart from the 2 of a wrong command line.
  EXPECT_EQ(exit_and_output({FLICK_SERVICES_BINARY, "admin", "remove-player", "player-nobody-0003", "--config",
                             FLICK_SERVICES_CONFIG, "--storage", storage})
                .first,
            1);
  // In turn: no subcommand, no player id, no --config. The argument count in the message, 2, 7 or
  // 6, tells which one failed.
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{FLICK_SERVICES_BINARY, "admin"},
        {FLICK_SERVICES_BINARY, "admin", "remove-player", "--config", FLICK_SERVICES_CONFIG, "--storage", storage},
        {FLICK_SERVICES_BINARY, "admin", "remove-player", "player-ann-0001", "--storage", storage}})
    EXPECT_EQ(exit_and_output(usage).first, 2) << usage.size();
  std::filesystem::remove_all(folder);
}

// Runs ARGV to its end (10 s at most); its exit status and standard output.
std::pair<int, std::string> run_to_end(const std::vector<std::string>& argv) {
  Child child;
  if (!child.start(argv)) return {-1, ""};
  std::string out;
  while (std::optional<std::string> line = child.read_line()) out += *line + "\n";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The output can end a moment before the process does. Waiting lets it exit by itself, so that
  // stop() doesn't cut it short and change the status.
  while (child.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return {child.stop(), out};
}

TEST(ServicesExecutable, BadCommandLinesExitWithUsageErrors) {
  const std::string bin = FLICK_SERVICES_BINARY, config = FLICK_SERVICES_CONFIG;
  // Each row has one fault. The first three are an address without a port, a config that doesn't
  // exist and a storage scheme the service doesn't take.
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
    // Where the file exists this command could start a real server, whose open output would hold
    // run_to_end in its read loop.
    auto [status, out] = run_to_end({bin, "--listen", "127.0.0.1:0"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}

TEST(ServicesExecutable, VersionIsAnsweredBeforeAnythingElse) {
  const std::string bin = FLICK_SERVICES_BINARY;
  // A missing config and an unknown option each give exit status 2 in the test above, so the 0
  // here shows that --version wins over both.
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
  // The token is sent in the query as well as in the header, while the expected line has the path
  // alone: the log has to drop the query.
  client.Get("/v1/boards/best_score/me?token=" + token, {{"Authorization", "Bearer " + token}});
  client.Get("/v1/players/me", {{"Authorization", "Bearer not-a-token"}});
  client.Post("/v1/sign-in", std::string(5000, ' '), "application/json");
  // The output has to stay readable after the stop, since the log lines are read from it next.
  // start_server has already taken the "listening" line, so only request lines should be left.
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
  // One client sends its requests in turn, so their order is fixed as well. The count has to stop
  // the test when it differs, because the loop uses one index for both lists.
  ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(log_fields(lines[i]), expected[i]) << lines[i];
    EXPECT_EQ(lines[i].find(token), std::string::npos) << lines[i];
  }
}

}  // namespace
}  // namespace flick::services::testing
