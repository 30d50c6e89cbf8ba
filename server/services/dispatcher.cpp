/*
 * Turns one API request into one JSON response. handle() refuses an oversized body and calls
 * route(), which splits the path, tries the routes in turn and calls the leaderboard service.
 * Refusals travel as exceptions: route() itself turns WrongMethod into 405, while limit, service
 * and storage errors become replies in handle(). Other exception types pass on to the caller. The
 * time is taken from now() and handed down, so a clock set in the options replaces the system's
 * throughout these calls.
 */
#include "services/dispatcher.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>

namespace flick::services {

namespace {

using nlohmann::json;

// Window lengths in seconds, the unit of now(), for the per-address limits.
constexpr int kMinute = 60;
constexpr int kHour = 3600;

Response json_response(int status, const json& body) {
  Response r;
  r.status = status;
  // Invalid UTF-8 in a string is replaced by U+FFFD; with the library's default handler dump()
  // would throw instead.
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return r;
}

Response error_response(int status, const std::string& message) { return json_response(status, {{"error", message}}); }

// Ignores case for ASCII letters only, which suits header names and the authorization scheme and
// does not depend on the locale.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The token of "Authorization: Bearer TOKEN", or "" when there is none.
std::string bearer_token(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (!same_name(name, "authorization")) continue;
    constexpr std::string_view kScheme = "bearer ";
    // The first Authorization header decides: another scheme gives "" without a look at later
    // headers. The scheme's space is part of the match, so "Bearer" alone gives "", and "bearer
    // abc " gives "abc".
    if (value.size() <= kScheme.size() || !same_name(std::string_view(value).substr(0, kScheme.size()), kScheme))
      return "";
    std::string_view token = std::string_view(value).substr(kScheme.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    return std::string(token);
  }
  return "";
}

// The path's segments after "/v1", split at '/'; the query apart.
struct Target {
  std::vector<std::string> segments;
  std::string query;
  // Stays false, with no segments, for a path that does not begin with "/v1/"; "/v1" without the
  // slash is one of these.
  bool versioned = false;
};

Target parse_target(const std::string& path) {
  Target t;
  std::string_view p = path;
  std::size_t q = p.find('?');
  // The query is cut off first so that a '/' inside it cannot add segments.
  if (q != std::string_view::npos) {
    t.query = std::string(p.substr(q + 1));
    p = p.substr(0, q);
  }
  constexpr std::string_view kVersion = "/v1/";
  if (p.substr(0, kVersion.size()) != kVersion) return t;
  t.versioned = true;
  p.remove_prefix(kVersion.size());
  // "/v1/boards/x/top" gives "boards", "x", "top". Empty segments are kept, so "/v1/boards/" has
  // two and does not match the route for "/v1/boards". Percent escapes are left as they are.
  for (;;) {
    std::size_t slash = p.find('/');
    t.segments.emplace_back(p.substr(0, slash));
    if (slash == std::string_view::npos) break;
    p.remove_prefix(slash + 1);
  }
  return t;
}

// The value of NAME in "a=1&b=2", or nullopt.
std::optional<std::string> query_value(const std::string& query, std::string_view name) {
  std::string_view rest = query;
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    std::size_t eq = pair.find('=');
    // The first match wins. A name without '=' gives "", which the caller can tell from nullopt,
    // the answer for a name that is absent.
    if (pair.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

json body_object(const Request& request) {
  // The false turns off the parser's exceptions, so malformed text, an empty body included,
  // arrives as a discarded value and becomes a 400 here.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) throw ServiceError(400, "the body is not valid JSON");
  if (!body.is_object()) throw ServiceError(400, "the body must be a JSON object");
  return body;
}

std::string text_field(const json& body, const char* name, bool required) {
  auto it = body.find(name);
  // An explicit null counts as missing: an error for a required field, "" for an optional one.
  if (it == body.end() || it->is_null()) {
    if (required) throw ServiceError(400, std::string("\"") + name + "\" is missing");
    return "";
  }
  if (!it->is_string()) throw ServiceError(400, std::string("\"") + name + "\" must be a text");
  return it->get<std::string>();
}

json entry_json(const std::string& board, const Entry& e) {
  json j = {{"board", board}, {"player_id", e.player_id}, {"display_name", e.display_name}};
  // A score or rank that is not set is sent as null, so both keys are present in every entry.
  j["score"] = e.score ? json(*e.score) : json(nullptr);
  j["rank"] = e.rank ? json(*e.rank) : json(nullptr);
  j["players"] = e.players;
  return j;
}

json board_json(const BoardConfig& b) {
  return {{"id", b.id}, {"name", b.name}, {"min", b.min_score}, {"max", b.max_score}};
}

// The address the per-address limits count by: IPv4 as it is, IPv6 by its /64 (one subscriber's share, which a
// client can move about in at will), an IPv4-mapped IPv6 address as the IPv4 one; "" for none.
std::string address_group(const std::string& address) {
  in6_addr v6{};
  // Text that does not parse as IPv6, which includes plain IPv4, is returned unchanged as its own
  // group.
  if (address.empty() || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char text[INET6_ADDRSTRLEN] = {};
  // In a mapped address the last four bytes hold the IPv4 one. Returning that form gives a client
  // a single count whichever way its address is written.
  if (std::equal(kMapped, kMapped + 12, v6.s6_addr)) {
    ::inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
    return text;
  }
  // Clearing the lower 64 bits makes all addresses of one /64 produce the same text, and so share
  // one count.
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  ::inet_ntop(AF_INET6, &v6, text, sizeof text);
  return std::string(text) + "/64";
}

// Clients read a plain number in Retry-After as seconds, so the wait must be given in seconds.
Response too_many(const std::string& message, std::int64_t wait) {
  Response r = error_response(429, message);
  r.headers.emplace_back("Retry-After", std::to_string(wait));
  return r;
}

// Thrown when a route is known but answers another method.
struct WrongMethod {
  // Holds the pointer without copying the text, so it must be a string literal or something else
  // that outlives the throw.
  const char* allowed;
};

}  // namespace

Dispatcher::Dispatcher(const ServiceConfig& config, Storage& storage, DispatcherOptions options)
    : service_(config, storage), options_(std::move(options)) {}

std::int64_t Dispatcher::now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Response Dispatcher::handle(const Request& request) const {
  // Checked ahead of routing, so an oversized body is 413 even on an unknown path.
  if (request.body.size() > kMaxBody) return error_response(413, "the body is larger than 4096 bytes");
  try {
    return route(request);
  } catch (const LimitError& e) {
    return too_many(e.what(), e.retry_after());
  } catch (const ServiceError& e) {
    return error_response(e.status(), e.what());
  } catch (const StorageError& e) {
    // The detail goes to the log only, and is left out when the error is marked as already
    // reported; the client gets the general message below.
    if (options_.error_log && !e.reported()) options_.error_log(std::string("error: storage: ") + e.what());
    return error_response(503, "the service's storage is unavailable");
  }
}

Response Dispatcher::route(const Request& request) const {
  Target t = parse_target(request.path);
  const std::vector<std::string>& s = t.segments;
  const std::string& m = request.method;
  // Must stand last in a route's condition. It throws on a different method, so placed before the
  // path tests it would answer 405 for requests meant for a later route.
  auto only = [&](const char* method) {
    if (m == method) return true;
    throw WrongMethod{method};
  };
  // Evaluated only where a route calls it, so the public routes need no token.
  auto player = [&] { return service_.authenticate(bearer_token(request.headers), now()); };
  try {
    if (!t.versioned) throw ServiceError(404, "no such route (the API is under /v1/)");

    // POST /v1/sign-in
    if (s.size() == 1 && s[0] == "sign-in" && only("POST")) {
      json body = body_object(request);
      const std::string id = text_field(body, "player_id", true), secret = text_field(body, "secret", true),
                        name = text_field(body, "display_name", false);
      // Runs before the limits, so a sign-in it refuses uses up none of the address's allowance.
      LeaderboardService::check_sign_in(id, secret, name);
      // Well-formed sign-ins count against their address, refused ones (wrong secret) too.
      const std::string from = address_group(request.client_address);
      // An empty address or a limit of 0 skips the count. The "sign-in:" and "sign-up:" prefixes
      // keep the two counts of one address apart.
      if (!from.empty() && options_.sign_ins_per_minute > 0) {
        if (std::optional<std::int64_t> wait =
                service_.storage().admit("sign-in:" + from, now(), options_.sign_ins_per_minute, kMinute))
          return too_many(
              "at most " + std::to_string(options_.sign_ins_per_minute) + " sign-ins per minute from one address",
              *wait);
      }
      // Only an id with no stored player counts here, so returning players do not use up the
      // hourly allowance. The lookup follows the per-minute limit, which, when set, also bounds
      // how often one address can cause it.
      if (!from.empty() && options_.new_players_per_hour > 0 && !service_.storage().find_player(id)) {
        if (std::optional<std::int64_t> wait =
                service_.storage().admit("sign-up:" + from, now(), options_.new_players_per_hour, kHour))
          return too_many(
              "at most " + std::to_string(options_.new_players_per_hour) + " new players per hour from one address",
              *wait);
      }
      SignIn in = service_.sign_in(id, secret, name, now());
      return json_response(200, {{"player_id", in.player_id}, {"display_name", in.display_name}, {"token", in.token}});
    }
    // GET /v1/players/me
    if (s.size() == 2 && s[0] == "players" && s[1] == "me" && only("GET")) {
      std::string id = player();
      std::optional<PlayerRecord> p = service_.storage().find_player(id);
      // If the player's record is not found, the name is sent as "" and the reply is still 200.
      return json_response(200, {{"player_id", id}, {"display_name", p ? p->display_name : ""}});
    }
    // GET /v1/boards
    if (s.size() == 1 && s[0] == "boards" && only("GET")) {
      json list = json::array();
      for (const BoardConfig& b : service_.config().boards) list.push_back(board_json(b));
      return json_response(200, {{"boards", list}});
    }
    // A third segment that matches none of the routes inside falls through to the 404 at the end.
    if (s.size() == 3 && s[0] == "boards") {
      const std::string& board = s[1];
      // GET /v1/boards/BOARD/top?limit=N
      if (s[2] == "top" && only("GET")) {
        // The result is unused; the call comes first so that a refusal of the board is reported
        // ahead of a bad limit.
        service_.board(board);
        int limit = 10;
        if (std::optional<std::string> text = query_value(t.query, "limit")) {
          auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
          // The number must take up the whole text: "10x" stops early, "+5" does not parse and
          // 99999999999 overflows an int, so each is 400. Range is not judged here; service_.top()
          // receives the value as parsed.
          if (ec != std::errc() || end != text->data() + text->size() || text->empty())
            throw ServiceError(400, "limit must be a whole number");
        }
        json list = json::array();
        Top top = service_.top(board, limit);
        for (const Entry& e : top.entries) {
          json j = entry_json(board, e);
          // Both values appear once at the top level of the reply, so they are dropped from each
          // entry.
          j.erase("board");
          j.erase("players");
          list.push_back(j);
        }
        return json_response(200, {{"board", board}, {"players", top.players}, {"entries", list}});
      }
      // GET /v1/boards/BOARD/me
      if (s[2] == "me" && only("GET")) {
        return json_response(200,
                             entry_json(board, service_.entry_for_token(board, bearer_token(request.headers), now())));
      }
      // POST /v1/boards/BOARD/scores
      if (s[2] == "scores" && only("POST")) {
        // The body is checked first; then the token, the limit and the best are one step of the store.
        service_.board(board);
        json body = body_object(request);
        auto it = body.find("score");
        if (it == body.end()) throw ServiceError(400, "\"score\" is missing");
        // 5.0 is refused because the parser stores it as a floating-point number. Positive
        // integers are stored unsigned, so 9223372036854775808 passes the first test and is caught
        // by the second, before the conversion to int64 could turn it negative.
        if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX))
          throw ServiceError(400, "\"score\" must be a whole number");
        // The value is dropped; the call only makes sure that a tag, if sent, is a text or null.
        text_field(body, "tag", false);
        Entry e = service_.submit_for_token(board, bearer_token(request.headers), it->get<std::int64_t>(), now(),
                                            options_.submissions_per_minute);
        // Score and rank are dereferenced without a test, so submit_for_token() has to return an
        // entry with both set.
        return json_response(200, {{"board", board},
                                   {"player_id", e.player_id},
                                   {"score", *e.score},
                                   {"rank", *e.rank},
                                   {"players", e.players}});
      }
    }
    // GET /v1/achievements
    if (s.size() == 1 && s[0] == "achievements" && only("GET")) {
      json list = json::array();
      for (const AchievementConfig& a : service_.config().achievements)
        list.push_back({{"id", a.id}, {"name", a.name}});
      return json_response(200, {{"achievements", list}});
    }
    // GET /v1/achievements/me
    if (s.size() == 2 && s[0] == "achievements" && s[1] == "me" && only("GET")) {
      json list = json::array();
      for (const AchievementState& a : service_.achievements(player())) {
        // "unlocked" is derived from the presence of the time, so the two fields cannot disagree.
        json j = {{"id", a.achievement->id}, {"name", a.achievement->name}, {"unlocked", a.unlocked_at.has_value()}};
        j["unlocked_at"] = a.unlocked_at ? json(*a.unlocked_at) : json(nullptr);
        list.push_back(j);
      }
      return json_response(200, {{"achievements", list}});
    }
    // POST /v1/achievements/ACHIEVEMENT/unlock
    if (s.size() == 3 && s[0] == "achievements" && s[2] == "unlock" && only("POST")) {
      std::string id = player();
      service_.achievement(s[1]);
      // The body may be left out, but one that is sent must be a JSON object, although its fields
      // are not used. It is looked at after the token and the achievement, whose errors therefore
      // come first.
      if (!request.body.empty()) body_object(request);
      Unlocked u = service_.unlock(id, s[1], now());
      return json_response(200, {{"id", s[1]}, {"unlocked_at", u.unlocked_at}, {"newly_unlocked", u.newly}});
    }
    // Reached only when no path matched; a known path with another method has already thrown in
    // only().
    throw ServiceError(404, "no such route");
  } catch (const WrongMethod& w) {
    Response r = error_response(405, std::string("this route answers ") + w.allowed);
    // HTTP requires a 405 to name the methods the resource does accept.
    r.headers.emplace_back("Allow", w.allowed);
    return r;
  }
}

}  // namespace flick::services
