// The service's rules through its dispatcher, on every storage engine: sign-in by trust on first use, best
// scores and ranks (ties share a rank), the top of a board, achievements, and the request checks.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "service_processes.h"
#include "services/dispatcher.h"
#include "services/redis_storage.h"
#include "services/sqlite_storage.h"

namespace flick::services::testing {
namespace {

using nlohmann::json;

// Runs each test once per storage engine by handing Request values straight to Dispatcher::handle,
// with no socket in between. The fixture opens a fresh store for a test and builds a dispatcher on
// it, with now_ as the clock, so time passes only when a test changes now_. Most tests sign a
// player in, carry the returned token into submit(), get() or call(), and compare the JSON
// replies; a few go to storage_ or LeaderboardService directly. make_dispatcher() may be called
// again in mid-test to apply limits, and the players, tokens and bests already stored stay valid.
ServiceConfig test_config() {
  return parse_config(R"({
    "boards": [{"id": "best", "name": "Best score"}, {"id": "small", "min": 5, "max": 50}],
    "achievements": [{"id": "first_goal", "name": "First goal"}, {"id": "hat_trick"}],
    "token_lifetime_days": 2})");
}

// GoogleTest puts this text into the test's name, so the engine names must be unique and hold only
// letters, digits and underscores.
std::string engine_name(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// Every engine behind the same API. Redis: one server for the whole suite, a fresh key prefix per test.
class ServiceRules : public ::testing::TestWithParam<std::string> {
 protected:
  // When redis-server is not installed the pointer stays null, which SetUp() takes as the sign to
  // skip.
  static void SetUpTestSuite() {
    if (!RedisServer::binary().empty()) redis = new RedisServer();
  }
  static void TearDownTestSuite() {
    delete redis;
    // Cleared so that a repeated run in the same process cannot meet the deleted server.
    redis = nullptr;
  }

  // Picks the engine by its name. Any name other than the two SQLite ones falls through to Redis,
  // so a new engine needs a branch of its own here as well as an entry in the list at the end.
  void SetUp() override {
    if (GetParam() == "sqlite_memory") {
      storage_ = std::make_unique<SqliteStorage>(":memory:");
    } else if (GetParam() == "sqlite_file") {
      // A writable array, because mkdtemp replaces the X's in place.
      char folder[] = "/tmp/flickservices-XXXXXX";
      ASSERT_NE(::mkdtemp(folder), nullptr);
      // Kept for TearDown(); an empty folder_ means that there is nothing on disk to remove.
      folder_ = folder;
      storage_ = std::make_unique<SqliteStorage>(folder_ + "/services.sqlite3");
    } else {
      // Skipping here also skips the test's body, but TearDown() still runs and resets pointers
      // that are null.
      if (!redis) GTEST_SKIP() << "redis-server is not installed: the Redis engine is not tested";
      // An installed server that does not start is a failure and not a skip, so a broken setup
      // cannot pass unnoticed.
      ASSERT_NE(redis->port(), 0) << "redis-server did not start";
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      // The tests share one server, and the test's own name in the prefix keeps the players and
      // boards of one from showing up in another.
      storage_ = std::make_unique<RedisStorage>("127.0.0.1", redis->port(), std::string("test:") + test->name() + ":");
    }
    make_dispatcher({});
  }
  void TearDown() override {
    // The order matters: the dispatcher was built on *storage_ and goes first, then the store
    // closes its database, and only then is the folder deleted.
    dispatcher_.reset();
    storage_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Puts a new dispatcher on the same store. Whatever clock the options carry is replaced by one
  // that reads now_ at each call, so a test moves time by assigning to now_; it must not do so
  // while threads are calling handle().
  void make_dispatcher(DispatcherOptions options) {
    options.clock = [this] { return now_; };
    dispatcher_ = std::make_unique<Dispatcher>(config_, *storage_, options);
  }

  Response call(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "") {
    Request r{method, path, {}, body, address_};
    // An empty token sends no Authorization header at all, which is how the tests make a request
    // without credentials.
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    return dispatcher_->handle(r);
  }

  // Leaves display_name out when it is empty, so that the service has to make up a name. dump()
  // escapes control characters but throws on ill-formed UTF-8, which is why the test of such a
  // name writes its JSON by hand.
  static std::string sign_in_body(const std::string& id, const std::string& secret, const std::string& name = "") {
    json body = {{"player_id", id}, {"secret", secret}};
    if (!name.empty()) body["display_name"] = name;
    return body.dump();
  }

  std::string sign_in(const std::string& id, const std::string& secret = "secret-of-the-install-0001",
                      const std::string& name = "") {
    Response r = call("POST", "/v1/sign-in", sign_in_body(id, secret, name));
    // Non-fatal, since the fatal assertions cannot be used in a function that returns a value; a
    // refused sign-in answered with a JSON object then yields an empty token.
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body).value("token", "");
  }

  // Sends one score and returns the standing from the reply. It expects a 200, so scores that
  // should be refused go through call() instead.
  json submit(const std::string& token, std::int64_t score, const std::string& board = "best") {
    Response r = call("POST", "/v1/boards/" + board + "/scores", json{{"score", score}}.dump(), token);
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body);
  }

  json get(const std::string& path, const std::string& token = "") {
    Response r = call("GET", path, "", token);
    EXPECT_EQ(r.status, 200) << path << ": " << r.body;
    EXPECT_EQ(r.content_type, "application/json");
    return json::parse(r.body);
  }

  // Shared by the Redis runs of the whole suite; null outside the suite or when redis-server is
  // missing.
  static RedisServer* redis;
  ServiceConfig config_ = test_config();
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::string folder_;
  // Seconds, from an arbitrary fixed start, so that expiry and retry times can be checked exactly.
  std::int64_t now_ = 1'700'000'000;
  std::string address_;  // the client address of the requests call() makes
};

RedisServer* ServiceRules::redis = nullptr;

TEST_P(ServiceRules, TwoPlayersSeeEachOthersRanksAndTheBestIsKept) {
  std::string ann = sign_in("player-ann-0001", "secret-of-the-install-0001", "Ann");
  std::string bob = sign_in("player-bob-0002", "secret-of-the-install-0002");

  // Ann is alone on the board, so 30 is first; Bob's 45 then takes rank 1 and moves her to 2.
  EXPECT_EQ(submit(ann, 30)["rank"], 1);
  json b = submit(bob, 45);
  EXPECT_EQ(b["rank"], 1);
  EXPECT_EQ(b["score"], 45);
  EXPECT_EQ(b["players"], 2);
  json a = get("/v1/boards/best/me", ann);
  EXPECT_EQ(a["rank"], 2);
  EXPECT_EQ(a["players"], 2);

  // A lower score does not lower the best; a higher one raises it.
  json lower = submit(bob, 10);
  // The reply gives the best that is kept, 45, and not the 10 just sent.
  EXPECT_EQ(lower["score"], 45);
  EXPECT_EQ(lower["rank"], 1);
  EXPECT_EQ(submit(ann, 60)["rank"], 1);
  json bob_entry = get("/v1/boards/best/me", bob);
  EXPECT_EQ(bob_entry["rank"], 2);
  EXPECT_EQ(bob_entry["score"], 45);
  EXPECT_EQ(bob_entry["display_name"], "Player 0002");  // no name sent: "Player " and the id's last four

  // Boards are apart: nothing on "small" yet.
  json none = get("/v1/boards/small/me", ann);
  // A player without a score gets a 200 with null fields and not an error, so a client must be
  // ready for null.
  EXPECT_TRUE(none["rank"].is_null());
  EXPECT_TRUE(none["score"].is_null());
  EXPECT_EQ(none["players"], 0);
  EXPECT_EQ(get("/v1/boards/small/top")["players"], 0);
}

TEST_P(ServiceRules, EqualBestsShareARankAndTheTopListsThem) {
  std::vector<std::pair<std::string, std::int64_t>> players = {
      {"player-aaa-0001", 70}, {"player-bbb-0002", 90}, {"player-ccc-0003", 70}, {"player-ddd-0004", 20}};
  std::vector<std::string> tokens;
  for (const auto& [id, score] : players) {
    // substr(7, 3) cuts the middle part out of the id: "player-bbb-0002" gives "Name bbb".
    tokens.push_back(sign_in(id, "secret-for-" + id, "Name " + id.substr(7, 3)));
    submit(tokens.back(), score);
  }
  // Only the 90 is strictly better than 70, so both holders of 70 are second and no one is third.
  EXPECT_EQ(get("/v1/boards/best/me", tokens[0])["rank"], 2);
  EXPECT_EQ(get("/v1/boards/best/me", tokens[2])["rank"], 2);
  EXPECT_EQ(get("/v1/boards/best/me", tokens[3])["rank"], 4);  // 1 + the three strictly better

  json top = get("/v1/boards/best/top?limit=3");
  EXPECT_EQ(top["players"], 4);  // the board's players, not the rows sent
  // Fatal, because the entries are indexed below.
  ASSERT_EQ(top["entries"].size(), 3u);
  EXPECT_EQ(top["entries"][0]["player_id"], "player-bbb-0002");
  EXPECT_EQ(top["entries"][0]["display_name"], "Name bbb");
  EXPECT_EQ(top["entries"][0]["rank"], 1);
  // Equal bests: rank 2 both, by player id descending on every engine.
  EXPECT_EQ(top["entries"][1]["player_id"], "player-ccc-0003");
  EXPECT_EQ(top["entries"][2]["player_id"], "player-aaa-0001");
  EXPECT_EQ(top["entries"][1]["rank"], 2);
  EXPECT_EQ(top["entries"][2]["rank"], 2);
  EXPECT_EQ(get("/v1/boards/best/top")["entries"].size(), 4u);  // default limit 10
}

TEST_P(ServiceRules, ASecondSignInNeedsTheSameSecret) {
  std::string first = sign_in("player-eve-0005", "secret-of-the-install-0005", "Eve");
  submit(first, 12);

  // The id is known but the secret differs. The new display name is sent along to show that it is
  // not applied either.
  Response refused = call("POST", "/v1/sign-in", sign_in_body("player-eve-0005", "another-secret-entirely", "Mallory"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(get("/v1/players/me", first)["display_name"], "Eve");  // the refused sign-in changed nothing

  // The right secret signs in again: a new token, a new name, the old token no longer works.
  std::string second = sign_in("player-eve-0005", "secret-of-the-install-0005", "Eve Two");
  EXPECT_NE(second, first);
  EXPECT_EQ(get("/v1/players/me", second)["display_name"], "Eve Two");
  EXPECT_EQ(call("GET", "/v1/players/me", "", first).status, 401);
  // The best belongs to the player and not to the token, so it is still there after the token is
  // replaced.
  EXPECT_EQ(get("/v1/boards/best/me", second)["score"], 12);
}

TEST_P(ServiceRules, AchievementsUnlockOnceWithTheirTime) {
  std::string token = sign_in("player-fay-0006");
  json listed = get("/v1/achievements/me", token)["achievements"];
  // Achievements that are still locked are listed too, in the order of the config.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "first_goal");
  EXPECT_FALSE(listed[0]["unlocked"]);

  Response first = call("POST", "/v1/achievements/first_goal/unlock", "", token);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(json::parse(first.body)["unlocked_at"], now_);
  EXPECT_TRUE(json::parse(first.body)["newly_unlocked"]);

  std::int64_t first_time = now_;
  // Moves the clock from 1,700,000,000 to 1,700,000,500, so that a second unlock which stamped a
  // new time would be noticed.
  now_ += 500;
  // The body is "{}" this time and was empty before: both are accepted.
  json again = json::parse(call("POST", "/v1/achievements/first_goal/unlock", "{}", token).body);
  EXPECT_EQ(again["unlocked_at"], first_time);
  EXPECT_FALSE(again["newly_unlocked"]);

  listed = get("/v1/achievements/me", token)["achievements"];
  EXPECT_TRUE(listed[0]["unlocked"]);
  EXPECT_EQ(listed[0]["unlocked_at"], first_time);
  EXPECT_FALSE(listed[1]["unlocked"]);
  EXPECT_TRUE(listed[1]["unlocked_at"].is_null());
  EXPECT_EQ(get("/v1/achievements")["achievements"][1]["name"], "hat_trick");  // no name: the id
}

TEST_P(ServiceRules, BadRequestsAreRefusedWithTheirStatus) {
  std::string token = sign_in("player-gus-0007");
  const std::string score = R"({"score": 10})";
  struct Case {
    const char* what;
    std::string method, path, body, token;
    int status;
  };
  // Each row differs from an acceptable request in the one point it names, so the status can be
  // traced to it. The 4100 x's alone exceed the 4096 bytes allowed, the 64 a's have a token's
  // length but were never issued, and 51 is refused by "small" although "best" would take it.
  const std::vector<Case> cases = {
      {"body above 4 KiB", "POST", "/v1/boards/best/scores",
       R"({"score": 1, "tag": ")" + std::string(4100, 'x') + "\"}", token, 413},
      {"malformed JSON", "POST", "/v1/boards/best/scores", R"({"score": )", token, 400},
      {"not an object", "POST", "/v1/boards/best/scores", "[10]", token, 400},
      {"score missing", "POST", "/v1/boards/best/scores", "{}", token, 400},
      {"score not whole", "POST", "/v1/boards/best/scores", R"({"score": 1.5})", token, 400},
      {"score a text", "POST", "/v1/boards/best/scores", R"({"score": "10"})", token, 400},
      {"score below range", "POST", "/v1/boards/best/scores", R"({"score": -1})", token, 400},
      {"score above range", "POST", "/v1/boards/best/scores", R"({"score": 1000000001})", token, 400},
      {"score above a board's own range", "POST", "/v1/boards/small/scores", R"({"score": 51})", token, 400},
      {"score beyond 64 bits", "POST", "/v1/boards/best/scores", R"({"score": 18446744073709551615})", token, 400},
      {"unknown board", "POST", "/v1/boards/nope/scores", score, token, 404},
      {"unknown board's rank", "GET", "/v1/boards/nope/me", "", token, 404},
      {"unknown board's top", "GET", "/v1/boards/nope/top", "", "", 404},
      {"unknown achievement", "POST", "/v1/achievements/nope/unlock", "", token, 404},
      {"missing token", "POST", "/v1/boards/best/scores", score, "", 401},
      {"bad token", "POST", "/v1/boards/best/scores", score, std::string(64, 'a'), 401},
      {"short token", "GET", "/v1/players/me", "", "abc", 401},
      {"missing token for achievements", "GET", "/v1/achievements/me", "", "", 401},
      {"top limit zero", "GET", "/v1/boards/best/top?limit=0", "", "", 400},
      {"top limit too large", "GET", "/v1/boards/best/top?limit=101", "", "", 400},
      {"top limit not a number", "GET", "/v1/boards/best/top?limit=ten", "", "", 400},
      {"unknown route", "GET", "/v1/nothing", "", "", 404},
      {"no version", "GET", "/boards", "", "", 404},
      {"wrong method", "GET", "/v1/sign-in", "", "", 405},
      {"sign-in without secret", "POST", "/v1/sign-in", R"({"player_id": "player-hal-0008"})", "", 400},
      {"sign-in short id", "POST", "/v1/sign-in", sign_in_body("short", "secret-of-the-install-0001"), "", 400},
      {"sign-in id with a slash", "POST", "/v1/sign-in", sign_in_body("player/../0001", "secret-of-the-install-1"), "",
       400},
      {"sign-in short secret", "POST", "/v1/sign-in", sign_in_body("player-hal-0008", "short"), "", 400},
      {"sign-in name with a control character", "POST", "/v1/sign-in",
       sign_in_body("player-hal-0008", "secret-of-the-install-0008", "a\nb"), "", 400},
      {"sign-in ill-formed UTF-8", "POST", "/v1/sign-in",
       "{\"player_id\": \"player-hal-0008\", \"secret\": \"secret-of-the-install-0008\", \"display_name\": \"\xff\"}",
       "", 400},
  };
  for (const Case& c : cases) {
    Response r = call(c.method, c.path, c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    // With exceptions off, a reply that is not JSON becomes a discarded value, which the next
    // check reports as a failure with the case's name instead of ending the loop.
    json body = json::parse(r.body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["error"].is_string()) << c.what << ": " << r.body;
  }
  // None of the refused submissions counted, and no refused sign-in made a player.
  EXPECT_TRUE(get("/v1/boards/best/me", token)["score"].is_null());
  // player-hal-0008 is the well-formed id used by the refused sign-ins above, so a player stored
  // before the other fields were checked would be found here.
  EXPECT_FALSE(storage_->find_player("player-hal-0008").has_value());
  Response allow = call("POST", "/v1/sign-in", "");
  EXPECT_EQ(allow.status, 400);
  // Sent without a token: the Allow header comes back all the same, so a wrong method is answered
  // without credentials.
  Response wrong = call("DELETE", "/v1/boards/best/scores");
  ASSERT_EQ(wrong.headers.size(), 1u);
  EXPECT_EQ(wrong.headers[0], (std::pair<std::string, std::string>{"Allow", "POST"}));
}

TEST_P(ServiceRules, SubmissionsPerMinuteAreLimitedOnlyWhenAsked) {
  std::string token = sign_in("player-ivy-0009");
  // The embedded default: no limit.
  for (int i = 0; i < 15; ++i) submit(token, i);

  DispatcherOptions limited;
  limited.submissions_per_minute = 10;
  // The token from before stays usable, as it lives in the store and not in the dispatcher.
  make_dispatcher(limited);
  // Returns the Retry-After text of a 429, or else a description of what came instead, so that a
  // failed comparison shows the actual reply.
  auto refused_for = [&](std::int64_t score) -> std::string {
    Response r = call("POST", "/v1/boards/best/scores", json{{"score", score}}.dump(), token);
    if (r.status != 429) return "status " + std::to_string(r.status);
    return r.headers.size() == 1 && r.headers[0].first == "Retry-After" ? r.headers[0].second : "no Retry-After";
  };
  const std::int64_t start = now_;
  for (int i = 0; i < 6; ++i) submit(token, 100 + i);
  now_ = start + 30;
  for (int i = 0; i < 4; ++i) submit(token, 200 + i);
  EXPECT_EQ(refused_for(500), "30");                          // the first six leave the minute 30 s from now
  EXPECT_EQ(get("/v1/boards/best/me", token)["score"], 203);  // the refused one was not stored

  // The minute slides: 59 s after the first six they still count, at 60 s they leave and six more fit.
  now_ = start + 59;
  // 60 - 59 leaves one second until the first six drop out.
  EXPECT_EQ(refused_for(500), "1");
  now_ = start + 60;
  // Four from second 30 are still counted, so six more make ten. The refused attempts at 30 and 59
  // took no place, or fewer would fit.
  for (int i = 0; i < 6; ++i) submit(token, 300 + i);
  // The next to leave are the four from second 30, at second 90, which is 30 s from now.
  EXPECT_EQ(refused_for(500), "30");

  // Another player has an allowance of their own.
  submit(sign_in("player-jon-0010"), 5);
}

TEST_P(ServiceRules, ThreadsSharingOneDispatcherLoseNothing) {
  // The server calls handle() from its worker threads at once; every sign-in and best must land.
  constexpr int kThreads = 8, kPlayersEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPlayersEach; ++i) {
        std::string id = "player-" + std::to_string(t) + "-" + std::to_string(1000 + i);
        // Uses call() and a non-throwing parse instead of sign_in(), because an exception that
        // escapes a thread would end the whole test program. Failures are counted and checked
        // after the join.
        Response in = call("POST", "/v1/sign-in", sign_in_body(id, "secret-for-" + id));
        json token = json::parse(in.body, nullptr, false);
        // Gives every player a different score: thread 0 sends 0 to 24, thread 1 sends 25 to 49,
        // and so on up to 199. A lost submission therefore shows up in the ranks.
        Response r = call("POST", "/v1/boards/best/scores", json{{"score", t * kPlayersEach + i}}.dump(),
                          in.status == 200 ? token.value("token", "") : "");
        if (in.status != 200 || r.status != 200) ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  // The scores are 0 … 199, one each: the top is exact and the lowest is last.
  json top = get("/v1/boards/best/top?limit=100");
  ASSERT_EQ(top["entries"].size(), 100u);
  EXPECT_EQ(top["entries"][0]["score"], kThreads * kPlayersEach - 1);
  EXPECT_EQ(top["entries"][99]["rank"], 100);
  // Signs in again with the secret that the thread used, to get a token for the player whose score
  // is 0.
  std::string lowest = sign_in("player-0-1000", "secret-for-player-0-1000");
  // All 199 others are better, so the rank is 200 only if none of the submissions was lost.
  EXPECT_EQ(get("/v1/boards/best/me", lowest)["rank"], kThreads * kPlayersEach);
}

TEST_P(ServiceRules, OfConcurrentSignInsOfOnePlayerExactlyOneTokenStaysValid) {
  const std::string id = "player-kim-0011", secret = "secret-of-the-install-0011";
  // The player exists before the race, so the threads compete to replace a token and not to create
  // the player.
  sign_in(id, secret);
  constexpr int kThreads = 8;
  for (int round = 0; round < 5; ++round) {
    // One slot per thread, so the threads write without a lock; they are read only after the join.
    std::vector<std::string> tokens(kThreads);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        // All threads start their sign-in at once.
        --waiting;
        while (waiting > 0) std::this_thread::yield();
        Response r = call("POST", "/v1/sign-in", sign_in_body(id, secret));
        if (r.status == 200) tokens[static_cast<std::size_t>(t)] = json::parse(r.body).value("token", "");
      });
    for (std::thread& t : threads) t.join();
    int valid = 0;
    for (const std::string& token : tokens) {
      // A refused sign-in leaves its slot empty and fails here, so each of the eight must have
      // succeeded and received a token.
      ASSERT_EQ(token.size(), 64u);
      // Each sign-in replaces the player's token, so whichever was stored last is the one that
      // still works. Two valid tokens would mean that a replacement was missed, and none that a
      // reply carried a token which was not kept.
      if (call("GET", "/v1/players/me", "", token).status == 200) ++valid;
    }
    EXPECT_EQ(valid, 1) << "round " << round;
  }
}

TEST_P(ServiceRules, TokensExpireAfterTheirLifetimeAndASignInRenews) {
  // The test config gives tokens two days.
  constexpr std::int64_t kLifetime = 2 * 86'400;
  const std::string id = "player-lee-0012", secret = "secret-of-the-install-0012";
  std::string first = sign_in(id, secret);
  submit(first, 7);
  // One second short of the two days: the token is still good.
  now_ += kLifetime - 1;
  EXPECT_EQ(call("GET", "/v1/players/me", "", first).status, 200);
  std::string second = sign_in(id, secret);
  now_ += 1;
  // The first token is now exactly two days old and has also been replaced by the second; the
  // second one meets expiry alone.
  EXPECT_EQ(call("GET", "/v1/players/me", "", first).status, 401);
  // The second token was issued one second before the first ran out. Adding the lifetime less two
  // seconds makes it one second short of its own end, and the next second brings it to exactly two
  // days, where it is refused.
  now_ += kLifetime - 2;
  EXPECT_EQ(get("/v1/boards/best/me", second)["score"], 7);
  now_ += 1;
  for (const char* path : {"/v1/players/me", "/v1/boards/best/me", "/v1/achievements/me"})
    EXPECT_EQ(call("GET", path, "", second).status, 401) << path;
  // The 9 must not be stored, which the best of 7 read after the next sign-in confirms.
  EXPECT_EQ(call("POST", "/v1/boards/best/scores", R"({"score": 9})", second).status, 401);
  // A fresh sign-in works again and finds the best kept.
  EXPECT_EQ(get("/v1/boards/best/me", sign_in(id, secret))["score"], 7);
}

TEST_P(ServiceRules, RanksAndPlayerCountsMatchACountOfTheBestsThroughSubmissionsAndRemovals) {
  // Straight on the store, on a board no config limits: scores over the whole range 0 … 2^53, many of them at its
  // ends and repeated, so that ties and the largest indexes are met.
  std::mt19937_64 random(20'240'601);
  // The last two are neighbours at the top of the range, where an engine that loses precision
  // would treat them as a tie.
  const std::vector<std::int64_t> picks = {0, 1, 2, 3, 1 << 20, kLargestScore - 1, kLargestScore};
  // The model that the store is compared with: each player's best, from which ranks and counts are
  // worked out by plain counting.
  std::map<std::string, std::int64_t> bests;
  auto better_than = [&](std::int64_t best) {
    std::int64_t n = 0;
    // Strictly greater, so equal bests do not count against each other.
    for (const auto& [id, b] : bests) n += b > best;
    return n;
  };
  for (int i = 0; i < 400; ++i) {
    // 400 submissions over at most 150 ids, so many of them meet an existing best, some higher and
    // some lower.
    std::string id = "model-player-" + std::to_string(random() % 150);
    std::int64_t score = i % 2 == 0 ? picks[random() % picks.size()]
                                    : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kLargestScore));
    Standing s = storage_->submit_best("wide", id, score);
    auto [it, fresh] = bests.emplace(id, score);
    // emplace leaves an existing entry as it was, so the maximum has to be taken here. The model
    // is updated before the comparison because the returned standing already includes this
    // submission.
    if (!fresh) it->second = std::max(it->second, score);
    // Fatal, since after the first difference the later steps would only repeat it.
    ASSERT_EQ(s.best, it->second) << i;
    ASSERT_EQ(s.better, better_than(s.best)) << i;
    ASSERT_EQ(s.players, static_cast<std::int64_t>(bests.size())) << i;
  }
  // Take every third player off; the rest move up.
  int n = 0;
  for (auto it = bests.begin(); it != bests.end();) {
    // Removes positions 0, 3, 6 and so on in id order, which has nothing to do with the scores, so
    // the gaps fall all over the ranking.
    if (n++ % 3 != 0) {
      ++it;
      continue;
    }
    EXPECT_TRUE(storage_->remove_score("wide", it->first));
    // A second removal reports that there was nothing to take off, and must not lower the player
    // count again; the counts are compared below.
    EXPECT_FALSE(storage_->remove_score("wide", it->first));
    EXPECT_FALSE(storage_->standing("wide", it->first).has_value());
    it = bests.erase(it);
  }
  // Checked only after all the removals, so an index left wrong by any one of them shows in the
  // rank or the count.
  for (const auto& [id, best] : bests) {
    std::optional<Standing> s = storage_->standing("wide", id);
    ASSERT_TRUE(s.has_value()) << id;
    EXPECT_EQ(s->best, best) << id;
    EXPECT_EQ(s->better, better_than(best)) << id;
    EXPECT_EQ(s->players, static_cast<std::int64_t>(bests.size())) << id;
  }
  EXPECT_EQ(storage_->player_count("wide"), static_cast<std::int64_t>(bests.size()));
  // A board that was never written to counts as empty and is not an error.
  EXPECT_EQ(storage_->player_count("empty"), 0);
  // One step outside each end. The store refuses these itself, without relying on the dispatcher's
  // checks.
  EXPECT_THROW(storage_->submit_best("wide", "model-player-x", kLargestScore + 1), StorageError);
  EXPECT_THROW(storage_->submit_best("wide", "model-player-x", -1), StorageError);
}

TEST_P(ServiceRules, RemovingAPlayersScoresReranksTheOthers) {
  std::string ann = sign_in("player-ann-0001", "secret-of-the-install-0001");
  std::string bob = sign_in("player-bob-0002", "secret-of-the-install-0002");
  submit(ann, 30);
  submit(bob, 45);
  submit(bob, 20, "small");
  // Works on the same store as the dispatcher, so the requests below must see the removal without
  // a restart.
  LeaderboardService service(config_, *storage_);
  // Returns the ids of the boards that lost a score, and the comparison depends on their order.
  // The second call finds nothing and returns an empty list.
  EXPECT_EQ(service.remove_scores("player-bob-0002"), (std::vector<std::string>{"best", "small"}));
  EXPECT_TRUE(service.remove_scores("player-bob-0002").empty());
  json a = get("/v1/boards/best/me", ann);
  EXPECT_EQ(a["rank"], 1);
  EXPECT_EQ(a["players"], 1);
  EXPECT_TRUE(get("/v1/boards/best/me", bob)["score"].is_null());
  EXPECT_EQ(get("/v1/boards/best/top")["entries"].size(), 1u);
  // The player stays signed in and can score again.
  EXPECT_EQ(submit(bob, 10)["rank"], 2);
}

TEST_P(ServiceRules, SignInsAreLimitedPerAddressAndNewPlayersPerHour) {
  DispatcherOptions limited;
  limited.sign_ins_per_minute = 5;
  limited.new_players_per_hour = 3;
  make_dispatcher(limited);
  const std::string secret = "secret-of-the-install-0020";
  // Signs in from the given address and puts the outcome into one text. address_ keeps its value
  // afterwards and applies to later calls too.
  auto attempt = [&](const std::string& address, const std::string& id) -> std::string {
    address_ = address;
    Response r = call("POST", "/v1/sign-in", sign_in_body(id, secret));
    if (r.status != 429) return std::to_string(r.status);
    EXPECT_EQ(r.headers.size(), 1u);
    return "429 after " + (r.headers.empty() ? "?" : r.headers[0].second) + " s";
  };
  const std::string a = "203.0.113.7";
  EXPECT_EQ(attempt(a, "player-new-0000"), "200");
  EXPECT_EQ(attempt(a, "player-new-0001"), "200");
  EXPECT_EQ(attempt(a, "player-new-0002"), "200");
  EXPECT_EQ(attempt(a, "player-new-0003"), "429 after 3600 s");  // a fourth new player in the hour
  EXPECT_FALSE(storage_->find_player("player-new-0003").has_value());
  EXPECT_EQ(attempt(a, "player-new-0000"), "200");             // a known one signs in: the fifth sign-in
  // The attempt refused as a fourth new player still used up a sign-in: three new players, that
  // refusal and the known player make five, so this one is over the limit.
  EXPECT_EQ(attempt(a, "player-new-0000"), "429 after 60 s");  // the sixth in the minute
  EXPECT_EQ(attempt("::ffff:203.0.113.7", "player-new-0000"), "429 after 60 s");  // the same IPv4 client
  EXPECT_EQ(attempt("198.51.100.1", "player-new-0004"), "200");                   // another address

  // IPv6 counts by the /64.
  EXPECT_EQ(attempt("2001:db8:1:2::1", "player-new-0005"), "200");
  // Differs from the address before it only in the last 64 bits, so it draws on the same
  // allowance. Three new players fill it, and the fourth is refused although its exact address has
  // not been seen.
  EXPECT_EQ(attempt("2001:db8:1:2:ffff::9", "player-new-0006"), "200");
  EXPECT_EQ(attempt("2001:db8:1:2:ffff::9", "player-new-0007"), "200");
  EXPECT_EQ(attempt("2001:db8:1:2:aaaa::3", "player-new-0008"), "429 after 3600 s");
  // The fourth group is 3 instead of 2, which is another /64 with an allowance of its own; the id
  // refused just before is accepted here.
  EXPECT_EQ(attempt("2001:db8:1:3::1", "player-new-0008"), "200");

  // The minute passes for sign-ins, the hour for new players.
  now_ += 60;
  EXPECT_EQ(attempt(a, "player-new-0000"), "200");
  // The three new players are now 60 s old, so 3600 - 60 = 3540 s remain. After exactly that long
  // the hour is over and the same id is accepted.
  EXPECT_EQ(attempt(a, "player-new-0009"), "429 after 3540 s");
  now_ += 3540;
  EXPECT_EQ(attempt(a, "player-new-0009"), "200");

  // Ill-formed sign-ins are refused before they count; in-process (no address) nothing is limited.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(attempt("192.0.2.1", "bad"), "400");
  EXPECT_EQ(attempt("192.0.2.1", "player-new-0010"), "200");
  // Ten new players at one moment would break both limits, so this passes only if an empty address
  // is left out of both counts.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(attempt("", "player-local-" + std::to_string(1000 + i)), "200");
}

// Runs every test above once for each name; SetUp() compares these texts literally, so a name has
// to be changed in both places.
INSTANTIATE_TEST_SUITE_P(Engines, ServiceRules, ::testing::Values("sqlite_memory", "sqlite_file", "redis"),
                         engine_name);

}  // namespace
}  // namespace flick::services::testing
