// Reading the service's config file, and opening storage from its address.
#include "services/service_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "services/storage_address.h"

namespace flick::services::testing {
namespace {

// Feeds literal JSON texts to parse_config and checks the values, defaults and error texts that
// come back, then compares the shipped config with the match scene and tries storage addresses on
// open_storage. Each test parses its own input and shares no state with the others, so they can
// run in any order. Refusals arrive as exceptions: ConfigError for a config, StorageError for an
// address. The table of faults matches fragments of the messages, so rewording a message can break
// a test even when the refusal itself still works.
TEST(ServiceConfigFile, ReadsBoardsAchievementsAndDefaults) {
  ServiceConfig c = parse_config(R"({"boards": [{"id": "best"}, {"id": "time.trial", "name": "Time", "min": 3,
                                     "max": 9007199254740992}], "achievements": [{"id": "a-1", "name": "A"}]})");
  ASSERT_EQ(c.boards.size(), 2u);
  // A board without a "name" takes its id as the name.
  EXPECT_EQ(c.boards[0].name, "best");
  EXPECT_EQ(c.boards[0].min_score, 0);
  EXPECT_EQ(c.boards[0].max_score, 1'000'000'000);
  // 9007199254740992 is 2^53 and is still accepted as a maximum; the table of faults below has
  // 2^53 + 1 refused, so the bound is inclusive.
  EXPECT_EQ(c.board("time.trial")->max_score, std::int64_t{1} << 53);
  EXPECT_EQ(c.achievement("a-1")->name, "A");
  // Boards and achievements are looked up apart, and an id that is not found gives null instead of
  // throwing.
  EXPECT_EQ(c.board("a-1"), nullptr);
  EXPECT_EQ(c.submissions_per_minute, 10);
}

TEST(ServiceConfigFile, ReadsTheHttpSettings) {
  HttpConfig defaults = parse_config("{}").http;
  EXPECT_EQ(defaults.workers, 8);
  // The defaults have to obey the rule that parse_config enforces on a written config: idle
  // strictly shorter than header. The table below sets idle to 10 alone and is refused, so the
  // default header timeout is no more than 10.
  EXPECT_LT(defaults.idle_timeout_seconds, defaults.header_timeout_seconds);
  EXPECT_TRUE(defaults.trusted_proxies.empty());
  EXPECT_TRUE(defaults.cors_origins.empty());
  HttpConfig h = parse_config(R"({"http": {"workers": 3, "header_timeout_seconds": 2.5, "idle_timeout_seconds": 0.5,
      "trusted_proxies": ["127.0.0.1", "::ffff:10.1.2.3", "0:0::1"], "cors_origins": ["http://localhost:8000"]}})")
                     .http;
  EXPECT_EQ(h.workers, 3);
  EXPECT_EQ(h.header_timeout_seconds, 2.5);
  // Addresses are kept in the form the server compares its peers in.
  EXPECT_EQ(h.trusted_proxies, (std::vector<std::string>{"127.0.0.1", "10.1.2.3", "::1"}));
  EXPECT_EQ(h.cors_origins, std::vector<std::string>{"http://localhost:8000"});
}

TEST(ServiceConfigFile, RefusesFaultsNamingThem) {
  struct Case {
    const char* text;
    // A fragment that the error message must contain, so that a text refused for some other reason
    // does not pass.
    const char* named;
  };
  const Case cases[] = {
      {"[1]", "must be a JSON object"},
      {"{\"boards\": [", "not valid JSON"},
      {R"({"board": []})", "unknown member \"board\""},
      {R"({"boards": [{"name": "x"}]})", "boards[0]: missing \"id\""},
      {R"({"boards": [{"id": "a b"}]})", "is not 1 to 64"},
      {R"({"boards": [{"id": "a/../b"}]})", "is not 1 to 64"},
      {R"({"boards": [{"id": "a"}, {"id": "a"}]})", "boards[1]: id \"a\" appears twice"},
      {R"({"boards": [{"id": "a", "min": 10, "max": 5}]})", "\"min\" is above \"max\""},
      {R"({"boards": [{"id": "a", "min": -1}]})", "within 0"},
      {R"({"boards": [{"id": "a", "max": 9007199254740993}]})", "within 0"},
      {R"({"boards": [{"id": "a", "max": 1.5}]})", "must be a whole number"},
      {R"({"achievements": [{"id": "x", "points": 3}]})", "unknown member \"points\""},
      {R"({"submissions_per_minute": -1})", "submissions_per_minute"},
      {R"({"http": []})", "http: must be an object"},
      {R"({"http": {"threads": 4}})", "unknown member \"threads\""},
      {R"({"http": {"workers": 0}})", "\"workers\" must be 1"},
      {R"({"http": {"header_timeout_seconds": 0}})", "header_timeout_seconds"},
      {R"({"http": {"idle_timeout_seconds": 10}})", "shorter than \"header_timeout_seconds\""},
      {R"({"http": {"max_connections": 10, "connections_per_address": 11}})", "connections_per_address"},
      {R"({"http": {"trusted_proxies": ["10.0.0.0/8"]}})", "is not an IP address"},
      {R"({"http": {"trusted_proxies": "127.0.0.1"}})", "array of texts"},
      {R"({"http": {"cors_origins": ["https://play.example.com/"]}})", "is not SCHEME://HOST"},
      {R"({"http": {"cors_origins": ["*"]}})", "is not SCHEME://HOST"},
      {R"({"http": {"cors_origins": ["https://Play.example.com"]}})", "is not SCHEME://HOST"},
  };
  for (const Case& c : cases) {
    try {
      // Must throw. The failure below it is reached only when it returns, and being non-fatal it
      // lets the remaining cases run.
      parse_config(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.text << " → " << e.what();
    }
  }
  // An unreadable file is reported with the same exception type as bad content, so a caller needs
  // one handler for both.
  EXPECT_THROW(load_config("/nonexistent/services.json"), ConfigError);
}

// A match scores one point a ball, so the shipped best-score board ends at the match's ball count (the match
// controller's remain_ball_int): a higher score can only be forged. The two change together.
TEST(ServiceConfigFile, TheShippedBestScoreBoardEndsAtTheMatchsBallCount) {
  ServiceConfig config = load_config(FLICK_SERVICES_CONFIG);
  const BoardConfig* best = config.board("best_score");
  // Fatal, because best is dereferenced below.
  ASSERT_NE(best, nullptr);
  std::ifstream scene(FLICK_MATCH_SCENE);
  nlohmann::json match = nlohmann::json::parse(scene);
  // Stays empty until a Game component is met, which keeps a scene without one apart from a match
  // of 0 balls.
  std::optional<std::int64_t> balls;
  for (const auto& object : match["objects"])
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "Game") balls = component.at("remain_ball_int").get<std::int64_t>();
  ASSERT_TRUE(balls.has_value()) << "no Game in the match scene";
  EXPECT_EQ(best->min_score, 0);
  EXPECT_EQ(best->max_score, *balls);
}

TEST(StorageAddress, MalformedAddressesAreRefused) {
  // Covers a missing scheme, path, host or port, an unknown scheme, ports outside 1 to 65535 (0
  // and 99999), and digits followed by other text (12ab).
  for (const char* address : {"", "sqlite:", "mysql://x", "redis://127.0.0.1", "redis://127.0.0.1:0",
                              "redis://127.0.0.1:99999", "redis://:6379", "redis://127.0.0.1:12ab"})
    EXPECT_THROW(open_storage(address), StorageError) << address;
  // The accepted counterpart, which shows that the sqlite: scheme itself is not what gets refused;
  // in memory, it leaves no file behind.
  EXPECT_NE(open_storage("sqlite::memory:"), nullptr);
}

}  // namespace
}  // namespace flick::services::testing
