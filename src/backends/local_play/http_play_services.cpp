/*
 * Talks to the leaderboard service over HTTP: signs the install in, loads entries, submits scores,
 * unlocks achievements and fetches what the screens show. A call checks what it needs (engine,
 * sign-in, identifier) and queues its download in pending_; nothing waits for an answer. end_frame
 * takes the finished downloads and handle acts on each by its kind, which is where a sign-in takes
 * effect, listeners are called and screens open. A screen first gathers its one to three answers
 * in screen_. The engine must be attached before the calls, and those other than sign-in are
 * refused until a sign-in has succeeded.
 */
#include "backends/local_play/http_play_services.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "backends/local_play/play_screens.h"
#include "platform/core/json_document.h"
#include "platform/runtime/engine.h"
#include "platform/store/crypto.h"
#include "platform/ui/ui_label.h"

namespace flick {

namespace {

constexpr std::size_t kPlayerIdLength = 16;
constexpr std::size_t kSecretBytes = 32;
constexpr int kTopRows = 10;  // rows a board's screen asks for, and the most it shows
constexpr std::size_t kMaxReplyBytes = 64 << 10;
constexpr int kMaxReplyDepth = 64;
// Language rows of the screens' texts (assets/tables/language.csv): the captions, then the
// boards by their place in the service's list, then each achievement's name and description.
constexpr int kRowBoards = 200, kRowAchievements = 201, kRowClose = 4, kRowRank = 202, kRowScore = 203, kRowEmpty = 204,
              kRowLocked = 205, kRowUnlocked = 206, kRowToast = 207, kRowRankOf = 208, kRowRankAlone = 209,
              kRowFirstBoard = 210, kRowFirstAchievement = 220;

// Bytes of 248 and above are dropped, since 248 to 255 would give the first eight letters a fifth
// chance where the others have four; 247 % 62 = 61 is still the last character, '9'. The loop
// draws 32 more bytes if too many were dropped. Empty when the random source fails.
std::optional<std::string> random_player_id() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  while (id.size() < kPlayerIdLength) {
    unsigned char bytes[32];
    if (!crypto::random_bytes(bytes, sizeof bytes)) return std::nullopt;
    for (unsigned char b : bytes)
      if (b < 248 && id.size() < kPlayerIdLength) id += kAlphabet[b % 62];  // 248 = 4 * 62: no bias
  }
  return id;
}

// Two hex digits a byte, so 32 bytes give 64 characters (0xAF becomes "af"), well over the 16 that
// ensure_identity asks of a stored secret.
std::optional<std::string> random_secret() {
  unsigned char bytes[kSecretBytes];
  if (!crypto::random_bytes(bytes, sizeof bytes)) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// Identifiers are put into URL paths without escaping, so '/', '?', '%' and spaces must stay out
// of this set.
bool valid_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
  });
}

// An answer of the service's, read as the feed is: at most kMaxReplyBytes and kMaxReplyDepth
// levels (1 MiB of "[" would otherwise cost the parser a hundred times that); `fault` says why not.
std::optional<Json> parse(const HttpResult& r, std::string& fault) {
  // Checked before the body is copied into a string, and the depth before the parser runs, so that
  // neither cost is paid for an answer that will be refused.
  if (r.body.size() > kMaxReplyBytes) {
    fault = "is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
    return std::nullopt;
  }
  std::string text = r.text();
  if (json_nested_deeper_than(text, kMaxReplyDepth)) {
    fault = "is nested deeper than " + std::to_string(kMaxReplyDepth) + " levels";
    return std::nullopt;
  }
  // With the last argument false a syntax error gives a discarded value instead of an exception.
  // The object test matters to handle, whose lookups with [] and value() throw on other JSON
  // types.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    fault = "is not a JSON object";
    return std::nullopt;
  }
  return j;
}

// A missing key and a value that is not a string both read as empty, so callers test for empty
// alone.
std::string text_of(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only JSON integers count: 3 is read, while 3.0, "3" and a missing key give nothing.
std::optional<std::int64_t> int_of(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

// A bearer token: 1 to 1024 bytes of visible ASCII.
bool usable_token(std::string_view token) {
  return !token.empty() && token.size() <= 1024 &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Ranks start at 1 and must fit 32 bits: 0 and 2147483648 are both refused.
bool rank_in_range(std::int64_t rank) { return rank >= 1 && rank <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

// The one screen being fetched. Its answers arrive in any order over several frames and are kept
// here until the last one is in.
struct HttpPlayServices::Screen {
  // Carried by each of the screen's requests; an answer with another id belongs to a replaced
  // screen and is dropped.
  std::uint64_t id = 0;
  Kind kind = Kind::kBoards;
  std::string board;
  // Answers still to come. It must equal the number of requests open_screen makes, or the screen
  // opens too early or never.
  int waiting = 0;
  // A single board fills all three; the list of boards and the achievements use `list` alone.
  std::optional<Json> top, me, list;
  bool failed = false;
};

HttpPlayServices::HttpPlayServices(PlayTexts texts) : texts_(std::move(texts)) {}
HttpPlayServices::~HttpPlayServices() = default;

void HttpPlayServices::attach(Engine& engine) { engine_ = &engine; }

// The token, the signed-in state and the listeners are kept; only what is tied to the engine goes.
void HttpPlayServices::detach() {
  // Answers still on their way belong to the engine that ends; a sign-in in flight can be tried again.
  pending_.clear();
  screen_.reset();
  signing_in_ = false;
  engine_ = nullptr;
}

// Without an engine there is no log, and the line is dropped.
void HttpPlayServices::error(const std::string& text) {
  if (engine_) engine_->log().error("play services: " + text);
}

void HttpPlayServices::info(const std::string& text) {
  if (engine_) engine_->log().info("play services: " + text);
}

// `what` is the consequence for the caller and ends the error line, so callers only test the
// pointer and return.
Http* HttpPlayServices::http(const char* what) {
  Http* h = engine_ ? engine_->service<Http>() : nullptr;
  if (!h) error(std::string("this run has no downloads: ") + what);
  return h;
}

// Logs at most the first 64 bytes of a refused identifier, so an overlong one cannot flood the
// log.
bool HttpPlayServices::usable_id(std::string_view id, const char* what) {
  if (valid_id(id)) return true;
  error("\"" + std::string(id.substr(0, 64)) +
        "\" is not an identifier of the service (1 to 64 of A-Z a-z 0-9 _ . -): " + what);
  return false;
}

// The paths given here start with '/', so slashes at the end of the base are removed to avoid a
// doubled one. Reads the engine's settings without a test: callers check engine_ first.
std::string HttpPlayServices::url(std::string_view path) const {
  std::string base = engine_->settings().get(kBaseSetting, kEmbeddedOrigin);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

std::vector<HttpHeader> HttpPlayServices::auth() const { return {{"Authorization", "Bearer " + token_}}; }

// The identifier, the notify flag and the screen id travel with the download, because handle has
// nothing else to tell it what an answer was for.
void HttpPlayServices::request(Kind kind, HttpDownload download, std::string id, bool notify, std::uint64_t screen) {
  pending_.push_back({kind, std::move(download), std::move(id), notify, screen});
}

// Reads the stored player identifier and secret, making and storing whichever is missing or too
// short. The members are set only once both exist, so a false return leaves them as they were.
bool HttpPlayServices::ensure_identity() {
  PrefStore& prefs = engine_->prefs();
  std::string id = prefs.get_string(kPlayerIdKey);
  std::string secret = prefs.get_string(kInstallSecretKey);
  // A stored identifier must pass the service's rule and have at least 8 characters; new ones have
  // 16.
  if (!valid_id(id) || id.size() < 8) {
    auto made = random_player_id();
    if (!made) return error("the system's random source failed: not signed in"), false;
    id = *made;
    prefs.set_string(kPlayerIdKey, id);
    secret.clear();  // a new player needs a new secret
  }
  // Also reached with the secret cleared above, which is how a new identifier gets its new secret.
  if (secret.size() < 16) {
    auto made = random_secret();
    if (!made) return error("the system's random source failed: not signed in"), false;
    secret = *made;
    prefs.set_string(kInstallSecretKey, secret);
  }
  player_id_ = id;
  secret_ = secret;
  return true;
}

std::string HttpPlayServices::display_name_for_sign_in() const {
  // "Player " and the last four characters of the game's user identifier (the player identifier's
  // before the game has made one), whole UTF-8 characters counted.
  std::string user = engine_->prefs().get_string(kUserIdKey);
  const std::string& from = user.empty() ? player_id_ : user;
  std::size_t start = from.size();
  // Walks back from the end and counts only bytes that start a character; continuation bytes
  // (10xxxxxx) are passed over. For "Zoë12" it counts 2, 1, ë (two bytes) and o, and the name is
  // "Player oë12". A shorter text is used whole.
  for (int n = 0; n < 4 && start > 0;) {
    --start;
    if ((static_cast<unsigned char>(from[start]) & 0xC0) != 0x80) ++n;
  }
  return "Player " + from.substr(start);
}

// Does nothing while signed in or while a sign-in is on its way, so it can be called repeatedly.
void HttpPlayServices::attempt_silent_sign_in() {
  if (signed_in_ || signing_in_ || !engine_) return;
  Http* h = http("not signed in");
  // The HTTP service is tested first: a run without one stores no identity.
  if (!h || !ensure_identity()) return;
  Json body = {{"player_id", player_id_}, {"secret", secret_}, {"display_name", display_name_for_sign_in()}};
  // Set only when a request really goes out. The answer, good or bad, or detach clears it; set any
  // earlier, a failed check would block every later attempt.
  signing_in_ = true;
  request(Kind::kSignIn, h->post_json(url("/v1/sign-in"), body.dump()));
}

void HttpPlayServices::load_current_player_entry(std::string_view leaderboard_id, PlayTimeScope scope,
                                                 bool friends_only) {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: the entry is not loaded");
  // Refused with an error line, as answering with the all-time public entry would pass it off as
  // another scope's.
  if (scope != PlayTimeScope::kAllTime || friends_only)
    return error(std::string("the service keeps all-time public boards only: no ") + play_time_scope_name(scope) +
                 (friends_only ? " friends" : "") + " entry is loaded");
  if (!usable_id(leaderboard_id, "the entry is not loaded")) return;
  if (Http* h = http("the entry is not loaded"))
    request(Kind::kEntry, h->get_text(url("/v1/boards/" + std::string(leaderboard_id) + "/me"), auth()),
            std::string(leaderboard_id));
}

// The answer is only logged; listeners are not told of a submitted score.
void HttpPlayServices::submit_score(std::string_view leaderboard_id, std::int64_t score, std::string_view tag) {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: the score " + std::to_string(score) + " is not submitted");
  if (!usable_id(leaderboard_id, "the score is not submitted")) return;
  Json body = {{"score", score}, {"tag", std::string(tag)}};
  if (Http* h = http("the score is not submitted"))
    request(Kind::kSubmit,
            h->post_json(url("/v1/boards/" + std::string(leaderboard_id) + "/scores"), body.dump(), auth()),
            std::string(leaderboard_id));
}

// Whether a toast follows is settled in handle: the flag is kept with the request until the
// service says if the unlock is new.
void HttpPlayServices::unlock_achievement(std::string_view achievement_id, bool show_notification) {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: the achievement is not unlocked");
  if (!usable_id(achievement_id, "the achievement is not unlocked")) return;
  if (Http* h = http("the achievement is not unlocked"))
    request(Kind::kUnlock,
            h->post_json(url("/v1/achievements/" + std::string(achievement_id) + "/unlock"), "{}", auth()),
            std::string(achievement_id), show_notification);
}

void HttpPlayServices::open_screen(Kind first, std::string board) {
  // Fetched before screen_ is touched, so a run without HTTP keeps the state it had.
  Http* h = http("no screen is opened");
  if (!h) return;
  // A newer screen request replaces one still being fetched.
  screen_ = std::make_unique<Screen>();
  // Requests of a replaced screen stay in pending_ and still finish; the new id is what makes
  // handle pass over them.
  screen_->id = next_screen_++;
  screen_->kind = first;
  screen_->board = board;
  std::uint64_t id = screen_->id;
  if (first == Kind::kBoardTop) {
    // Three requests: the top rows, the player's own entry (which needs the token) and the list of
    // boards, used for the title.
    screen_->waiting = 3;
    request(Kind::kBoardTop, h->get_text(url("/v1/boards/" + board + "/top?limit=" + std::to_string(kTopRows))), board,
            false, id);
    request(Kind::kBoardMe, h->get_text(url("/v1/boards/" + board + "/me"), auth()), board, false, id);
    request(Kind::kBoards, h->get_text(url("/v1/boards")), board, false, id);
  } else if (first == Kind::kBoards) {
    screen_->waiting = 1;
    request(Kind::kBoards, h->get_text(url("/v1/boards")), {}, false, id);
  } else {
    screen_->waiting = 1;
    request(Kind::kAchievements, h->get_text(url("/v1/achievements/me"), auth()), {}, false, id);
  }
}

void HttpPlayServices::show_all_leaderboards() {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: no leaderboards are shown");
  open_screen(Kind::kBoards, {});
}

void HttpPlayServices::show_leaderboard(std::string_view leaderboard_id) {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: no leaderboard is shown");
  if (!usable_id(leaderboard_id, "no leaderboard is shown")) return;
  open_screen(Kind::kBoardTop, std::string(leaderboard_id));
}

void HttpPlayServices::show_achievements() {
  if (!engine_) return;
  if (!signed_in_) return error("not signed in: no achievements are shown");
  open_screen(Kind::kAchievements, {});
}

// Empty while signed out, even though player_id_ may still be set from an earlier sign-in.
PlayPlayerInfo HttpPlayServices::local_player() const {
  if (!signed_in_) return {};
  return {player_id_, display_name_};
}

// A second subscription of the same listener is ignored, so it is called once per entry. The
// pointer is not owned: a listener must unsubscribe before it ends.
void HttpPlayServices::subscribe(PlayServicesListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void HttpPlayServices::unsubscribe(PlayServicesListener* listener) { std::erase(listeners_, listener); }

void HttpPlayServices::deliver(const PlayLeaderboardEntry& entry) {
  // A listener that a delivery before it unsubscribed (its component ended) receives nothing.
  std::vector<PlayServicesListener*> now = listeners_;
  // Runs over a copy, since a callback may change listeners_ and invalidate its iterators. A
  // listener added during the delivery does not get this entry.
  for (PlayServicesListener* l : now)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->on_player_entry_loaded(entry);
}

void HttpPlayServices::end_frame() {
  if (!engine_) return;
  // Handling an answer may make new requests (a screen's second fetch): take the finished ones first.
  std::vector<Pending> done;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->download.done()) {
      done.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Answers finished in the same frame are handled in the order their requests were made.
  for (Pending& p : done) handle(p);
}

// Finds the engine's screens and fits them out. Callbacks are set only where none is there yet,
// while the captions are looked up anew at each call.
PlayScreens* HttpPlayServices::screens() {
  PlayScreens& s = PlayScreens::in(*engine_);
  if (!s.on_pick) s.on_pick = [this](const std::string& board) { show_leaderboard(board); };
  if (!s.on_back) s.on_back = [this] { show_all_leaderboards(); };
  if (!s.localise && texts_.localise) s.localise = texts_.localise;
  // The fallback is used when no text source is set, the row is missing or the row is empty.
  auto text = [&](int row, const std::string& fallback) {
    std::optional<std::string> t = texts_.text ? texts_.text(row) : std::nullopt;
    return t && !t->empty() ? *t : fallback;
  };
  PlayScreenCaptions d;
  // Filled by position: the order must follow that of PlayScreenCaptions.
  s.captions = {text(kRowBoards, d.boards),        text(kRowAchievements, d.achievements),
                text(kRowClose, d.close),          text(kRowRank, d.rank),
                text(kRowScore, d.score),          text(kRowEmpty, d.empty),
                text(kRowLocked, d.locked),        text(kRowUnlocked, d.unlocked),
                text(kRowToast, d.unlocked_toast), text(kRowRankOf, d.rank_of),
                text(kRowRankAlone, d.rank_alone)};
  return &s;
}

// Acts on one finished download. The first switch deals fully with sign-ins, entries, scores,
// unlocks and the toast's lookup; a screen's parts leave it and are gathered below.
void HttpPlayServices::handle(Pending& p) {
  const HttpResult& r = p.download.result();
  // A refused sign-in says nothing about the current token and is left out. The signed_in_ test
  // keeps several 401 answers in a row to one log line.
  if (!r.ok && r.status == 401 && p.kind != Kind::kSignIn && signed_in_) {
    // The token is no longer live (the same player signed in elsewhere): signed out, so that the
    // next sign-in attempt makes a fresh one.
    signed_in_ = false;
    token_.clear();
    info("signed out: the service no longer takes this sign-in");
  }
  // A failed transfer already wrote its line (the HTTP layer's "error: http: ..."); it changes nothing.
  std::string fault;
  // No value from here on means a failed transfer or an unreadable answer; only the second gets a
  // line here.
  std::optional<Json> j = r.ok ? parse(r, fault) : std::nullopt;
  if (r.ok && !j)
    error("the service's answer to " + std::string(p.kind == Kind::kSignIn ? "sign-in" : p.id) + " " + fault +
          ": ignored");
  auto text = [&](int row, const std::string& fallback) {
    std::optional<std::string> t = texts_.text ? texts_.text(row) : std::nullopt;
    return t && !t->empty() ? *t : fallback;
  };
  switch (p.kind) {
    case Kind::kSignIn: {
      // Cleared before the answer is looked at, so a failed sign-in can be tried again.
      signing_in_ = false;
      std::string token = j ? text_of(*j, "token") : std::string();
      if (!j) return;
      if (token.empty()) return error("the service's sign-in answer has no token: not signed in");
      // The token goes into every later request's Authorization header: a line break in it
      // would add headers of the service's choosing.
      if (!usable_token(token))
        return error("the service's sign-in token holds bytes outside visible ASCII or is too long: not signed in");
      token_ = token;
      display_name_ = text_of(*j, "display_name");
      signed_in_ = true;
      return info("signed in");
    }
    case Kind::kEntry: {
      if (!j) return;
      auto rank = int_of(*j, "rank");
      auto score = int_of(*j, "score");
      // An answer without a rank or score is the normal case of a player not yet on the board,
      // hence no error.
      if (!rank || !score) return info("no score on " + p.id + " yet");
      if (!rank_in_range(*rank)) return error("the service sent the rank " + std::to_string(*rank) + ": ignored");
      return deliver({p.id, *rank, *score, text_of(*j, "display_name"), PlayTimeScope::kAllTime});
    }
    case Kind::kSubmit: {
      if (!j) return;
      auto rank = int_of(*j, "rank");
      auto score = int_of(*j, "score");
      return info("best on " + p.id + " is " + (score ? std::to_string(*score) : "?") + ", rank " +
                  (rank ? std::to_string(*rank) : "?"));
    }
    case Kind::kUnlock: {
      if (!j) return;
      // Without the field the unlock counts as an old one, and no toast is shown.
      bool fresh = j->value("newly_unlocked", false);
      info("achievement " + p.id + (fresh ? " unlocked" : " was unlocked already"));
      if (!fresh || !p.notify) return;
      // The toast names the achievement by its language row (its place in the service's list,
      // fetched for the purpose).
      if (Http* h = http("no notification is shown"))
        request(Kind::kAchievements, h->get_text(url("/v1/achievements")), p.id, true, 0);
      return;
    }
    case Kind::kAchievements:
      // The name starts as the identifier, so a failed lookup or an achievement not in the list
      // still gives a toast.
      if (p.screen == 0) {  // the toast's lookup
        std::string name = p.id;
        if (j && (*j)["achievements"].is_array()) {
          int i = 0;
          // Each achievement has two language rows, name then description: the third in the list
          // (i = 2) has its name in row 220 + 4 = 224.
          for (const Json& a : (*j)["achievements"]) {
            if (a.is_object() && text_of(a, "id") == p.id)
              name = text(kRowFirstAchievement + 2 * i, text_of(a, "name").empty() ? p.id : text_of(a, "name"));
            ++i;
          }
        }
        screens()->show_toast(name);
        return;
      }
      [[fallthrough]];
    case Kind::kBoards:
    case Kind::kBoardTop:
    case Kind::kBoardMe:
      break;
  }
  // The parts of a screen: it opens once every part has come, and not at all when one failed.
  if (!screen_ || screen_->id != p.screen) return;
  Screen& s = *screen_;
  // A failed part still counts down, so the screen is dropped once the others have come instead of
  // waiting for good.
  if (!j) s.failed = true;
  if (p.kind == Kind::kBoardTop) s.top = j;
  if (p.kind == Kind::kBoardMe) s.me = j;
  if (p.kind == Kind::kBoards || p.kind == Kind::kAchievements) s.list = j;
  if (--s.waiting > 0) return;
  // Taken out of screen_ before the UI is called or the failure is acted on, so the slot is free
  // in either case.
  std::unique_ptr<Screen> done = std::move(screen_);
  if (done->failed) return;
  PlayScreens* ui = screens();
  // Stands in for a list the answer lacks: the screen then opens without rows. `list` refers to
  // it, so it must outlive the loops.
  const Json empty = Json::array();
  if (done->kind == Kind::kBoards) {
    std::vector<PlayBoardChoice> boards;
    // With no part failed, each optional this kind of screen waited for holds an object and needs
    // no test.
    const Json& list = done->list->contains("boards") ? (*done->list)["boards"] : empty;
    int i = 0;
    // The language row wins over the service's name: the second board takes row 211 if it has
    // text.
    for (const Json& b : list)
      if (b.is_object()) boards.push_back({text_of(b, "id"), text(kRowFirstBoard + i++, text_of(b, "name"))});
    return ui->show_boards(boards);
  }
  if (done->kind == Kind::kAchievements) {
    std::vector<PlayAchievementRow> rows;
    const Json& list = done->list->contains("achievements") ? (*done->list)["achievements"] : empty;
    int i = 0;
    for (const Json& a : list) {
      if (!a.is_object()) continue;
      // Rows 222 and 223 are the second achievement's name and description. A description has no
      // fallback from the service and may be empty.
      rows.push_back({text(kRowFirstAchievement + 2 * i, text_of(a, "name")),
                      text(kRowFirstAchievement + 2 * i + 1, ""), a.value("unlocked", false)});
      ++i;
    }
    return ui->show_achievements(rows);
  }
  // The identifier is the title of a board that the service's list does not name.
  std::string title = done->board;
  const Json& list = done->list->contains("boards") ? (*done->list)["boards"] : empty;
  int i = 0;
  for (const Json& b : list) {
    if (b.is_object() && text_of(b, "id") == done->board) title = text(kRowFirstBoard + i, text_of(b, "name"));
    ++i;
  }
  std::vector<PlayBoardRow> top;
  const Json& entries = done->top->contains("entries") ? (*done->top)["entries"] : empty;
  for (const Json& e : entries) {
    // The limit counts the rows kept, so entries skipped below as malformed do not use up a place.
    if (top.size() == static_cast<std::size_t>(kTopRows)) break;  // a longer answer than asked for
    auto rank = e.is_object() ? int_of(e, "rank") : std::nullopt;
    auto score = e.is_object() ? int_of(e, "score") : std::nullopt;
    if (!rank || !score || !rank_in_range(*rank)) continue;
    top.push_back({*rank, *score, text_of(e, "display_name"), text_of(e, "player_id") == player_id_});
  }
  // The player's own entry comes from its own request, so it is there even when the rank is below
  // the top rows.
  std::optional<PlayBoardRow> own;
  auto rank = int_of(*done->me, "rank");
  auto score = int_of(*done->me, "score");
  if (rank && score && rank_in_range(*rank))
    own = PlayBoardRow{*rank, *score, text_of(*done->me, "display_name"), true};
  // How many players the board has: the service's board answers carry it as "players".
  std::int64_t players = 0;
  // The later answer wins: a positive count in the player's entry replaces the one from the top
  // rows.
  for (const std::optional<Json>& answer : {done->top, done->me})
    if (auto n = answer ? int_of(*answer, "players") : std::nullopt; n && *n > 0) players = *n;
  // An own rank of 5 among 3 players, for example, sets the count to 0.
  if (own && players < own->rank) players = 0;  // a count that cannot be right is not shown
  // The own row is passed as a pointer to a local, good only during this call; null means the
  // player has no entry.
  ui->show_board(title, top, own ? &*own : nullptr, players);
}

}  // namespace flick
