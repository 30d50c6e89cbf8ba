// The play services over HTTP against the leaderboard service run in-process, as a game runs it:
// sign-in by trust on first use, scores and ranks seen by two players, refused sign-ins and no
// network leaving the player signed out, ranks out of range, and the service's screens.
#include "backends/local_play/http_play_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "backends/local_play/embedded_play_service.h"
#include "backends/local_play/play_screens.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_sprite.h"
#include "support/loopback_server.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

class RecordingTrace : public Trace {
 public:
  void event(std::string_view name, std::string_view args) override {
    // Name and arguments are joined with a space, so an event "play" with "board" reads "play
    // board". Both arrive as views and are copied.
    lines.push_back(std::string(name) + " " + std::string(args));
  }
  std::vector<std::string> lines;
};

class Entries : public PlayServicesListener {
 public:
  void on_player_entry_loaded(const PlayLeaderboardEntry& e) override { got.push_back(e); }
  std::vector<PlayLeaderboardEntry> got;
};

// One game: an engine with the HTTP layer on the virtual clock, the overlay layer, the service
// answering the embedded origin from `storage`, and the bridge. The service's config is the shipped
// one with the best-score board widened from the match's 0 … 3 to 0 … 10^9, so that the boards
// here can hold a dozen distinct scores and ranks.
class Game {
 public:
  // Two games given the same storage file share one board, while "sqlite::memory:" gives a game a
  // database of its own. With offline set, requests fail with an error that says so.
  explicit Game(const std::string& storage, bool offline = false)
      : http_(w_.engine(), HttpLimits{}, 0.1, offline),
        overlays_(w_.engine()),
        service_(FLICK_TEST_DATA_DIR "/services/wide_board.json", storage) {
    Engine& e = w_.engine();
    // The bridge is attached once the trace, the HTTP layer and the overlay layer are in place,
    // and becomes the engine's PlayServices after that. The service's handlers are registered
    // before a request can be made.
    e.set_trace(&trace_);
    e.provide<Http>(&http_);
    e.provide<OverlayLayer>(&overlays_);
    service_.register_on(http_, e.log());
    play_.attach(e);
    e.provide<PlayServices>(&play_);
    w_.add_scene("Empty", R"({"objects": []})");
    w_.load("Empty");
  }
  ~Game() {
    // The engine belongs to w_, which is declared first and so destroyed last. Its pointers to the
    // other members are cleared here, the bridge first, because those members are gone before the
    // engine is.
    w_.engine().provide<PlayServices>(nullptr);
    play_.detach();
    w_.engine().provide<Http>(nullptr);
    w_.engine().provide<OverlayLayer>(nullptr);
    w_.engine().set_trace(nullptr);
  }
  TestWorld& world() { return w_; }
  Engine& engine() { return w_.engine(); }
  HttpPlayServices& play() { return play_; }
  Http& http() { return http_; }
  OverlayLayer& overlays() { return overlays_; }
  const std::vector<std::string>& trace() const { return trace_.lines; }

  void frames(int n = 12) {
    // The HTTP layer goes first in each turn, on the engine's own frame time, so that an answer
    // due by then can be used in the same frame. The default of 12 frames is enough for a call and
    // its answer; tests with a longer string of requests ask for 20.
    for (int i = 0; i < n; ++i) {
      http_.before_frame(engine().frame_start_micros());
      w_.run_frames(1);
    }
  }
  void sign_in() {
    play_.attempt_silent_sign_in();
    frames();
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const std::string& l : const_cast<TestWorld&>(w_).log())
      if (l.rfind("error: ", 0) == 0) out.push_back(l);
    return out;
  }

 private:
  TestWorld w_;
  RecordingTrace trace_;
  Http http_;
  OverlayLayer overlays_;
  EmbeddedPlayService service_;
  HttpPlayServices play_;
};

// Finds the index-th active child of that name, counting from 0. The countdown stands last in the
// condition, so it moves on a match alone: with index 1 the first match lowers it to 0 and the
// second is returned. A null parent gives null, so calls can be nested without checks between
// them.
GameObject* child(GameObject* parent, const std::string& name, int index = 0) {
  if (!parent) return nullptr;
  for (GameObject* c : parent->children())
    if (c->name() == name && c->active() && index-- == 0) return c;
  return nullptr;
}

std::string label_text(GameObject* o) {
  // A missing object and a missing label both give a text of their own, so a comparison with ""
  // still fails for them.
  UILabel* l = o ? o->get_component<UILabel>() : nullptr;
  return l ? l->text() : "<no label>";
}

int count_children(GameObject* parent, const std::string& name) {
  int n = 0;
  for (GameObject* c : parent->children()) n += c->name() == name && c->active();
  return n;
}

TEST(HttpPlayServices, TwoPlayersSignInSilentlyAndSeeEachOthersRanks) {
  TempDir dir;
  const std::string storage = "sqlite:" + dir.file("services.sqlite3");
  // One file behind both services puts the two players on the same board; each game keeps its own
  // preferences and clock.
  Game a(storage), b(storage);
  a.sign_in();
  ASSERT_TRUE(a.play().is_signed_in()) << ::testing::PrintToString(a.world().log());
  // The identity is made at the first sign-in, from the system's random source, and kept.
  const std::string id = a.world().prefs().get_string(HttpPlayServices::kPlayerIdKey);
  const std::string secret = a.world().prefs().get_string(HttpPlayServices::kInstallSecretKey);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
  EXPECT_EQ(secret.size(), 64u);
  // Without a USERID the name is built from the last 4 of the 16 characters of the identifier.
  EXPECT_EQ(a.play().local_player().display_name, "Player " + id.substr(12));
  EXPECT_EQ(a.play().local_player().player_id, id);
  // With the game's user identifier, the name ends with its last four characters.
  b.world().prefs().set_string("USERID", "ABCDEF-straße");
  b.sign_in();
  ASSERT_TRUE(b.play().is_signed_in());
  EXPECT_EQ(b.play().local_player().display_name, "Player raße");
  EXPECT_NE(b.world().prefs().get_string(HttpPlayServices::kPlayerIdKey), id);

  a.play().submit_score("best_score", 57, "");
  b.play().submit_score("best_score", 90, "");
  // Both scores have to be on the board before either entry is asked for, or the ranks could miss
  // the other player. Frames of one game do not move the other's requests.
  a.frames();
  b.frames();
  Entries ea, eb;
  a.play().subscribe(&ea);
  b.play().subscribe(&eb);
  a.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, false);
  b.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, false);
  a.frames();
  b.frames();
  ASSERT_EQ(ea.got.size(), 1u);
  ASSERT_EQ(eb.got.size(), 1u);
  EXPECT_EQ(ea.got[0].rank, 2);
  EXPECT_EQ(ea.got[0].score, 57);
  EXPECT_EQ(ea.got[0].leaderboard_id, "best_score");
  EXPECT_EQ(eb.got[0].rank, 1);
  // A lower score keeps the best.
  a.play().submit_score("best_score", 3, "");
  a.frames();
  a.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, false);
  a.frames();
  ASSERT_EQ(ea.got.size(), 2u);
  EXPECT_EQ(ea.got[1].score, 57);

  // Nothing in the log or the trace names the player.
  EXPECT_TRUE(a.errors().empty()) << a.errors().front();
  for (const std::string& line : a.trace()) {
    EXPECT_EQ(line.find(id), std::string::npos) << line;
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find(id.substr(12)), std::string::npos) << line;
  }
}

TEST(HttpPlayServices, ASignInWithAnotherSecretIsRefusedAndThePlayerStaysSignedOut) {
  TempDir dir;
  const std::string storage = "sqlite:" + dir.file("services.sqlite3");
  Game first(storage);
  first.sign_in();
  ASSERT_TRUE(first.play().is_signed_in());
  Game other(storage);
  // The identifier is one the service knows with the first game's secret. Both preferences are set
  // before the sign-in, which then uses them instead of making an identity.
  other.world().prefs().set_string(HttpPlayServices::kPlayerIdKey,
                                   first.world().prefs().get_string(HttpPlayServices::kPlayerIdKey));
  other.world().prefs().set_string(HttpPlayServices::kInstallSecretKey, std::string(40, 'x'));
  other.sign_in();
  EXPECT_FALSE(other.play().is_signed_in());
  ASSERT_EQ(other.errors().size(), 1u) << ::testing::PrintToString(other.errors());
  EXPECT_NE(other.errors()[0].find("403"), std::string::npos) << other.errors()[0];
  EXPECT_EQ(other.play().local_player().display_name, "");
  // Signed out, nothing is sent.
  other.play().submit_score("best_score", 57, "");
  other.play().show_achievements();
  // Checked without running a frame: a call that had queued something would show here as pending.
  EXPECT_EQ(other.play().pending(), 0u);
  EXPECT_EQ(other.http().pending(), 0u);
}

TEST(HttpPlayServices, ATokenTheServiceNoLongerTakesSignsThePlayerOutUntilTheNextSignIn) {
  TempDir dir;
  const std::string storage = "sqlite:" + dir.file("services.sqlite3");
  Game first(storage), copy(storage);
  first.sign_in();
  for (const char* key : {HttpPlayServices::kPlayerIdKey, HttpPlayServices::kInstallSecretKey})
    copy.world().prefs().set_string(key, first.world().prefs().get_string(key));
  copy.sign_in();  // the same player on another machine: the first token stops working
  ASSERT_TRUE(copy.play().is_signed_in());
  // The first game still believes it is signed in. The refusal of this call is what tells it, and
  // it drops to signed out; the score is sent again after the new sign-in.
  first.play().submit_score("best_score", 9, "");
  first.frames();
  EXPECT_FALSE(first.play().is_signed_in());
  first.sign_in();
  EXPECT_TRUE(first.play().is_signed_in());
  first.play().submit_score("best_score", 9, "");
  first.frames();
  EXPECT_TRUE(first.world().logged("play services: best on best_score is 9, rank 1"));
}

TEST(HttpPlayServices, OfflineTheSignInFailsWithOneLine) {
  Game g("sqlite::memory:", /*offline=*/true);
  g.sign_in();
  EXPECT_FALSE(g.play().is_signed_in());
  ASSERT_EQ(g.errors().size(), 1u) << ::testing::PrintToString(g.errors());
  EXPECT_NE(g.errors()[0].find("offline"), std::string::npos);
  // A later attempt is made again (and fails again), not stuck.
  g.sign_in();
  EXPECT_EQ(g.errors().size(), 2u);
}

TEST(HttpPlayServices, RanksOutsideOneToTwoToTheThirtyFirstAreIgnored) {
  struct Case {
    // Raw JSON text rather than a number, so that null and a quoted "7" can be put into the answer
    // as they are.
    std::string rank;
    bool delivered;
  } cases[] = {{"1", true},           {"2147483647", true}, {"0", false},    {"-3", false},
               {"2147483648", false}, {"null", false},      {"\"7\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    Game g("sqlite::memory:");
    g.sign_in();
    ASSERT_TRUE(g.play().is_signed_in());
    // Registered after the sign-in, so the service itself has handled that and the board's answers
    // alone are replaced. 2147483647 is the largest signed 32-bit value and still gets through;
    // one more does not.
    g.http().register_embedded_handler("/v1/boards/", [&](const EmbeddedRequest&) {
      return EmbeddedResponse{200, R"({"board": "best_score", "score": 5, "rank": )" + c.rank + "}"};
    });
    Entries e;
    g.play().subscribe(&e);
    g.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, false);
    g.frames();
    EXPECT_EQ(e.got.size(), c.delivered ? 1u : 0u);
  }
}

TEST(HttpPlayServices, AnEventReachesOnlyTheListenersSubscribedWhenItArrives) {
  Game g("sqlite::memory:");
  g.sign_in();
  g.play().submit_score("best_score", 4, "");
  Entries gone, stays, late;
  g.play().subscribe(&gone);
  g.play().subscribe(&stays);
  // The request is made while gone is subscribed and late is not. The answer comes while frames()
  // runs, and the two have changed places by then.
  g.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, false);
  g.play().unsubscribe(&gone);
  g.play().subscribe(&late);
  g.frames();
  EXPECT_TRUE(gone.got.empty());
  EXPECT_EQ(stays.got.size(), 1u);
  EXPECT_EQ(late.got.size(), 1u);
}

TEST(HttpPlayServices, UnusableIdentifiersAndScopesSendNothing) {
  Game g("sqlite::memory:");
  g.sign_in();
  const std::size_t before = g.errors().size();
  // Identifiers become part of the request path, as in /v1/boards/best_score/scores. There
  // "../sign-in" would point at another call, and a space cannot stand in a path.
  g.play().submit_score("../sign-in", 5, "");
  g.play().unlock_achievement("a b", true);
  // These two ask for a scope and a flag value the bridge does not serve. Each of the four calls
  // logs one error, hence before + 4.
  g.play().load_current_player_entry("best_score", PlayTimeScope::kDaily, false);
  g.play().load_current_player_entry("best_score", PlayTimeScope::kAllTime, true);
  EXPECT_EQ(g.http().pending(), 0u);
  EXPECT_EQ(g.errors().size(), before + 4);
}

// Twelve other players with the scores 21, 28, ... 98 on the board.
void seed_players(Game& g) {
  for (int i = 0; i < 12; ++i) {
    // The bridge has one local player, so the others sign in by direct posts. The loops step one
    // frame at a time because the downloads finish while frames run.
    nlohmann::json in = {{"player_id", "seeded_player_" + std::to_string(i)},
                         {"secret", "seeded-secret-" + std::to_string(i) + "-0123456789"},
                         {"display_name", "Seed " + std::to_string(i)}};
    HttpDownload d = g.http().post_json(std::string(kEmbeddedOrigin) + "/v1/sign-in", in.dump());
    while (!d.done()) g.frames(1);
    std::string token = nlohmann::json::parse(d.result().text())["token"];
    // The body holds just the score; the bearer token tells the service whose it is.
    HttpDownload s =
        g.http().post_json(std::string(kEmbeddedOrigin) + "/v1/boards/best_score/scores",
                           nlohmann::json{{"score", (i + 3) * 7}}.dump(), {{"Authorization", "Bearer " + token}});
    while (!s.done()) g.frames(1);
    ASSERT_TRUE(s.result().ok) << s.result().error;
  }
}

TEST(HttpPlayServices, TheBoardShowsTheTopTenAndThePlayersOwnRowBelowThem) {
  Game g("sqlite::memory:");
  seed_players(g);
  g.sign_in();
  // Lower than the 21 of the last seeded player, so twelve players are ahead and the rank is 13.
  // The screen then has 10 + 1 = 11 rows.
  g.play().submit_score("best_score", 2, "");
  g.frames();
  g.play().show_leaderboard("best_score");
  g.frames();
  GameObject* screen = child(g.engine().find("PlayServices"), "Screen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(std::count(g.trace().begin(), g.trace().end(), "play board"), 1);
  EXPECT_EQ(g.overlays().top_root(), screen);
  EXPECT_EQ(label_text(child(screen, "Title")), "Best score");
  ASSERT_EQ(count_children(screen, "Row"), 11);
  EXPECT_EQ(label_text(child(child(screen, "Row", 0), "Name")), "Seed 11");
  EXPECT_EQ(label_text(child(child(screen, "Row", 0), "Score")), "98");
  EXPECT_EQ(label_text(child(child(screen, "Row", 9), "Rank")), "10");
  // Rank 13: after the ten and a gap, highlighted.
  GameObject* own = child(screen, "Row", 10);
  EXPECT_EQ(label_text(child(own, "Rank")), "13");
  EXPECT_EQ(label_text(child(own, "Score")), "2");
  EXPECT_NE(child(screen, "Gap"), nullptr);
  EXPECT_EQ(label_text(child(screen, "Standing")).rfind("Rank 13", 0), 0u) << "the player's standing above the rows";
  Color own_color = own->get_component<UISprite>()->color();
  Color other_color = child(screen, "Row", 9)->get_component<UISprite>()->color();
  EXPECT_NE(own_color, other_color);

  // The back key closes it, and nothing under it saw the key.
  g.engine().input().press_back_key();
  // One frame takes the screen off the overlay layer; its object is looked for a frame later, when
  // it must be gone.
  g.frames(1);
  EXPECT_FALSE(g.overlays().up());
  g.frames(1);
  EXPECT_EQ(child(g.engine().find("PlayServices"), "Screen"), nullptr);
}

TEST(HttpPlayServices, TheOwnRowInTheTopTenIsHighlightedInPlace) {
  Game g("sqlite::memory:");
  seed_players(g);
  g.sign_in();
  g.play().submit_score("best_score", 60, "");  // between 56 and 63: rank 7
  g.frames();
  g.play().show_leaderboard("best_score");
  g.frames();
  GameObject* screen = child(g.engine().find("PlayServices"), "Screen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(count_children(screen, "Row"), 10);
  EXPECT_EQ(child(screen, "Gap"), nullptr);
  // Six scores are higher, 63 to 98 in steps of 7, so the player is seventh and its row has index
  // 6. No row or gap is added below.
  EXPECT_EQ(label_text(child(child(screen, "Row", 6), "Rank")), "7");
  EXPECT_EQ(child(child(screen, "Row", 6), "Name")->get_component<UILabel>()->color(),
            child(child(screen, "Row", 6), "Rank")->get_component<UILabel>()->color());
  EXPECT_NE(child(screen, "Row", 6)->get_component<UISprite>()->color(),
            child(screen, "Row", 5)->get_component<UISprite>()->color());
}

TEST(HttpPlayServices, ABoardAnswerLongerThanAskedForShowsTheRowsAskedFor) {
  Game g("sqlite::memory:");
  g.sign_in();
  std::string asked;
  g.http().register_embedded_handler("/v1/boards/best_score/top", [&](const EmbeddedRequest& r) {
    asked = r.query;
    nlohmann::json entries = nlohmann::json::array();
    // A hundred times what is asked for: the screen has to stop at its own limit instead of
    // relying on the service to keep to it.
    for (int i = 1; i <= 1000; ++i) entries.push_back({{"rank", i}, {"score", 9}, {"display_name", "P"}});
    return EmbeddedResponse{200, nlohmann::json{{"entries", entries}}.dump()};
  });
  g.play().show_leaderboard("best_score");
  g.frames();
  GameObject* screen = child(g.engine().find("PlayServices"), "Screen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(asked, "limit=10");
  EXPECT_EQ(count_children(screen, "Row"), 10);
}

TEST(HttpPlayServices, AnAnswerTooLargeOrTooDeepIsRefusedBeforeItIsParsed) {
  auto nested = [](int levels) {
    // The outer object is the first level, so levels - 1 arrays go inside it: nested(64) has 63 of
    // them and just fits, nested(65) is one too deep.
    return R"({"rank": 1, "score": 2, "deep": )" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // The size is checked before the depth: 1 MiB of brackets breaks both limits and is reported as
  // too large. 60,000 brackets stay under 65536 bytes and reach the depth check. They are not
  // valid JSON, since nothing closes them, yet the reported fault is the depth, not a parse error.
  struct Case {
    const char* what;
    std::string answer;
    std::string fault;  // empty: the board opens
  } cases[] = {
      {"64 levels", nested(64), ""},
      {"65 levels", nested(65), "is nested deeper than 64 levels"},
      {"60,000 [", std::string(60000, '['), "is nested deeper than 64 levels"},
      {"1 MiB of [", std::string(1 << 20, '['), "is larger than 65536 bytes"},
      {"over 64 KiB", R"({"rank": 1, "score": 2, "pad": ")" + std::string(65536, 'x') + "\"}",
       "is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g("sqlite::memory:");
    g.sign_in();
    // The top list still comes from the service. One unusable answer of the two is enough to keep
    // the board closed, with a single error.
    g.http().register_embedded_handler("/v1/boards/best_score/me", [&](const EmbeddedRequest&) {
      return EmbeddedResponse{200, c.answer};
    });
    g.play().show_leaderboard("best_score");
    g.frames();
    GameObject* screen = child(g.engine().find("PlayServices"), "Screen");
    if (c.fault.empty()) {
      EXPECT_NE(screen, nullptr);
      EXPECT_TRUE(g.errors().empty()) << g.errors().front();
      continue;
    }
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(g.errors(), std::vector<std::string>{"error: play services: the service's answer to best_score " +
                                                   c.fault + ": ignored"});
  }
}

TEST(HttpPlayServices, TheBoardsListOpensABoardAndTheCloseButtonCloses) {
  Game g("sqlite::memory:");
  g.sign_in();
  g.play().show_all_leaderboards();
  g.frames();
  GameObject* root = g.engine().find("PlayServices");
  GameObject* list = child(root, "Screen");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count_children(list, "Board"), 1);
  EXPECT_EQ(label_text(child(child(list, "Board"), "Name")), "Best score");
  child(list, "Board")->send_message("OnClick");
  g.frames();
  GameObject* board = child(root, "Screen");
  ASSERT_NE(board, nullptr);
  EXPECT_NE(board, list);
  EXPECT_NE(child(board, "Empty"), nullptr);  // nobody has a score yet
  EXPECT_EQ(g.overlays().top_root(), board);
  child(board, "Close")->send_message("OnClick");
  g.frames(1);
  EXPECT_FALSE(g.overlays().up());
  std::vector<std::string> opened;
  for (const std::string& t : g.trace())
    if (t.rfind("play ", 0) == 0) opened.push_back(t);
  EXPECT_EQ(opened, (std::vector<std::string>{"play boards", "play board"}));
}

TEST(HttpPlayServices, AnUnlockShowsAToastForTwoSecondsAndTheAchievementsShowWhichAreUnlocked) {
  Game g("sqlite::memory:");
  g.sign_in();
  g.play().unlock_achievement("ten_goals", true);
  g.frames(20);  // the unlock, then the list that names it
  GameObject* root = g.engine().find("PlayServices");
  GameObject* toast = child(root, "Toast");
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(label_text(child(toast, "Name")), "Ten goals in a match");
  EXPECT_FALSE(g.overlays().up());  // the toast takes no input
  g.world().run_seconds(2.1);
  EXPECT_EQ(child(root, "Toast"), nullptr);
  // Unlocked once: a second unlock shows nothing; an unlock without its notification neither.
  g.play().unlock_achievement("ten_goals", true);
  // Without the notification the unlock still counts: the list below shows this achievement as
  // unlocked.
  g.play().unlock_achievement("first_goal", false);
  g.frames(20);
  EXPECT_EQ(child(root, "Toast"), nullptr);

  g.play().show_achievements();
  g.frames();
  GameObject* screen = child(root, "Screen");
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(count_children(screen, "Achievement"), 3);
  std::vector<std::string> states, names;
  for (int i = 0; i < 3; ++i) {
    states.push_back(label_text(child(child(screen, "Achievement", i), "State")));
    names.push_back(label_text(child(child(screen, "Achievement", i), "Name")));
  }
  // The order is that of the service's config, not of unlocking: first_goal was unlocked last and
  // comes first.
  EXPECT_EQ(states, (std::vector<std::string>{"Unlocked", "Unlocked", "Locked"}));
  EXPECT_EQ(names, (std::vector<std::string>{"First goal", "Ten goals in a match", "Every ball a goal"}));
  EXPECT_EQ(label_text(child(child(screen, "Achievement", 2), "Description")), "");  // no language table here
}

// A service on loopback whose sign-in answer a test chooses; it keeps every request it gets.
class ScriptedService : public LoopbackServer {
 public:
  struct Seen {
    std::string method, path, body;
    httplib::Headers headers;
  };
  explicit ScriptedService(std::function<void(httplib::Response&)> sign_in) {
    ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);  // the HTTP client's module
    // Handlers run on the server's threads while the test reads from its own, so the list is
    // written and copied under the mutex. The lambda is copied into both handlers and holds this,
    // so the object has to stay where it is while the server runs.
    auto keep = [this](const httplib::Request& q) {
      std::lock_guard lock(mutex_);
      seen_.push_back({q.method, q.path, q.body, q.headers});
    };
    server().Post("/v1/sign-in", [keep, sign_in](const httplib::Request& q, httplib::Response& r) {
      keep(q);
      sign_in(r);
    });
    // Takes the other posts under /v1/. The pattern also matches the sign-in path, so it is
    // registered second: httplib uses the first handler that matches.
    server().Post(R"(/v1/.*)", [keep](const httplib::Request& q, httplib::Response& r) {
      keep(q);
      r.set_content(R"({"score": 1, "rank": 1})", "application/json");
    });
    start();
  }
  // Stopped here because mutex_ and seen_ are destroyed before the base class, and a handler still
  // running would use them.
  ~ScriptedService() { stop(); }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

TEST(HttpPlayServices, ASignInTokenThatCannotGoIntoAHeaderLineLeavesThePlayerSignedOut) {
  // The token goes out again in an Authorization header, where a line break would begin a header
  // of the service's choosing. Spaces, control bytes and bytes beyond ASCII are refused as well,
  // and the 1025 letters for their number alone.
  struct Case {
    const char* what;
    std::string token;
    bool signed_in;
  } cases[] = {
      {"a line break and a header of the service's own", "t\r\nX-Injected: yes", false},
      {"a bare line feed", "t\nX-Injected: yes", false},
      {"a space", "to ken", false},
      {"a control byte", "tok\x01en", false},
      {"UTF-8", "t\xc3\xb6ken", false},
      {"over 1024 bytes", std::string(1025, 'a'), false},
      {"visible ASCII", "Ab9-._~+/=!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedService service([&](httplib::Response& r) {
      r.set_content(nlohmann::json{{"token", c.token}, {"display_name", "P"}}.dump(), "application/json");
    });
    Game g("sqlite::memory:");
    // Moves the bridge from the embedded origin to the loopback server, so this has to come before
    // the sign-in.
    g.world().settings().set(HttpPlayServices::kBaseSetting, service.url(""));
    g.sign_in();
    EXPECT_EQ(g.play().is_signed_in(), c.signed_in);
    g.play().submit_score("best_score", 3, "");
    g.frames();
    std::vector<ScriptedService::Seen> seen = service.seen();
    if (!c.signed_in) {
      // One error for the token and one for the score that follows. The service has seen a single
      // request, so the score was stopped in the game.
      ASSERT_EQ(g.errors().size(), 2u) << ::testing::PrintToString(g.errors());
      EXPECT_NE(g.errors()[0].find("sign-in token holds bytes outside visible ASCII"), std::string::npos);
      EXPECT_NE(g.errors()[1].find("not signed in: the score 3 is not submitted"), std::string::npos);
      ASSERT_EQ(seen.size(), 1u);  // the sign-in alone
      continue;
    }
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/v1/boards/best_score/scores");
    EXPECT_EQ(seen[1].headers.find("Authorization")->second, "Bearer " + c.token);
    EXPECT_EQ(seen[1].headers.count("X-Injected"), 0u);
  }
}

TEST(HttpPlayServices, ASignInRedirectedElsewhereIsNotFollowedAndTheSecretGoesNowhereElse) {
  // 307 and 308 ask a client to repeat the post with its body, which here holds the secret.
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // Declared first because the other service's handler asks it for its address. It would hand
    // out a usable token, so a followed redirect could show as a sign-in.
    ScriptedService elsewhere(
        [](httplib::Response& r) { r.set_content(R"({"token": "stolen"})", "application/json"); });
    ScriptedService service([&](httplib::Response& r) {
      r.status = status;
      r.set_header("Location", elsewhere.url("/v1/sign-in"));
    });
    Game g("sqlite::memory:");
    g.world().settings().set(HttpPlayServices::kBaseSetting, service.url(""));
    g.sign_in();
    EXPECT_FALSE(g.play().is_signed_in());
    ASSERT_EQ(service.seen().size(), 1u);
    EXPECT_NE(service.seen()[0].body.find(g.world().prefs().get_string(HttpPlayServices::kInstallSecretKey)),
              std::string::npos);
    EXPECT_TRUE(elsewhere.seen().empty());
    ASSERT_EQ(g.errors().size(), 1u) << ::testing::PrintToString(g.errors());
    EXPECT_NE(g.errors()[0].find("HTTP status " + std::to_string(status)), std::string::npos) << g.errors()[0];
  }
}

TEST(HttpPlayServices, TheEmbeddedConfigIsTheServersAndNamesTheSettingsIdentifiers) {
  EXPECT_EQ(read_text_file(FLICK_ASSETS_DIR "/services.json"),
            read_text_file(FLICK_SOURCE_DIR "/server/services.json"));
  Settings settings;
  ASSERT_TRUE(settings.load_file(FLICK_ASSETS_DIR "/settings.json", nullptr));
  auto config = nlohmann::json::parse(read_text_file(FLICK_ASSETS_DIR "/services.json"));
  // The settings name identifiers by key and the config holds them by position, so moving an
  // achievement in the file means changing the indexes here.
  EXPECT_EQ(settings.get("play_board_best_score"), config["boards"][0]["id"]);
  EXPECT_EQ(settings.get("play_achievement_first_goal"), config["achievements"][0]["id"]);
  EXPECT_EQ(settings.get("play_achievement_ten_goals"), config["achievements"][1]["id"]);
  EXPECT_EQ(settings.get("play_achievement_perfect_match"), config["achievements"][2]["id"]);
  EXPECT_EQ(settings.get("play_services_base"), kEmbeddedOrigin);
}

TEST(HttpPlayServices, TheStandingCountsTheBoardsPlayersWhenTheServiceSaysAndTheBackArrowListsTheBoards) {
  Game g("sqlite::memory:");
  g.sign_in();
  std::string me = g.play().local_player().player_id;
  ASSERT_FALSE(me.empty());
  // The board's answers as a service that counts its players writes them: alone on the board.
  struct Answer {
    std::int64_t players;
    const char* standing;
  };
  // With 0 the players field is left out of both answers, and the standing then gives the rank
  // without "of".
  for (const Answer& a : {Answer{1, "Rank 1 of 1"}, Answer{0, "Rank 1"}}) {
    SCOPED_TRACE(a.standing);
    nlohmann::json entry = {{"player_id", me}, {"display_name", "Player"}, {"score", 2}, {"rank", 1}};
    // The inner braces make a list of one entry. It carries the player's own identifier, so the
    // own row is the one in the list and no second row is added.
    nlohmann::json top = {{"board", "best_score"}, {"entries", {entry}}}, own = entry;
    own["board"] = "best_score";
    if (a.players > 0) top["players"] = own["players"] = a.players;
    // The answers are captured by copy: the handlers stay registered after this pass of the loop
    // has ended, and the second pass puts its own in their place.
    g.http().register_embedded_handler("/v1/boards/best_score/top", [top](const EmbeddedRequest&) {
      return EmbeddedResponse{200, top.dump()};
    });
    g.http().register_embedded_handler("/v1/boards/best_score/me", [own](const EmbeddedRequest&) {
      return EmbeddedResponse{200, own.dump()};
    });
    g.play().show_leaderboard("best_score");
    g.frames();
    GameObject* screen = child(g.engine().find("PlayServices"), "Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(label_text(child(screen, "Standing")), a.standing);
    EXPECT_EQ(count_children(screen, "Row"), 1);
  }
  // The back arrow in the title band goes to the list of boards, which can open the board again.
  GameObject* board = child(g.engine().find("PlayServices"), "Screen");
  ASSERT_NE(child(board, "Back"), nullptr);
  EXPECT_EQ(label_text(child(child(board, "Back"), "Glyph")), "<");
  child(board, "Back")->send_message("OnClick");
  g.frames();
  GameObject* list = child(g.engine().find("PlayServices"), "Screen");
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list, board);
  EXPECT_EQ(count_children(list, "Board"), 1);
  EXPECT_EQ(g.overlays().top_root(), list);
  EXPECT_EQ(g.trace().back(), "play boards");
}

}  // namespace
}  // namespace flick::testing
