/*
 * Turns JSON config text into a ServiceConfig, or throws ConfigError at the first fault it meets.
 * load_config reads the file and hands its text to parse_config, which checks the top-level
 * limits, then the HTTP settings, then the boards and the achievements. The small member readers
 * check a value's type and range, and their "where" argument puts the faulty place at the front of
 * the message. Defaults come from the structs' own initializers: a setting's current value is
 * passed in as its fallback, so an absent member changes nothing. Validity checks on ids and
 * addresses are also exported for use elsewhere.
 */
#include "services/service_config.h"

#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "services/storage.h"

namespace flick::services {

namespace {

using nlohmann::json;

// Rejects unknown members so that a misspelt setting stops the load instead of silently leaving
// its default in force. The list must name every member the caller reads, so a new setting has to
// be added in both places.
void only_members(const json& object, std::initializer_list<const char*> allowed, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) throw ConfigError(where + ": unknown member \"" + key + "\"");
  }
}

// An absent optional member and one given as "" both come back empty, so callers cannot tell them
// apart.
std::string text_member(const json& object, const char* name, const std::string& where, bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) throw ConfigError(where + ": missing \"" + name + "\"");
    return {};
  }
  if (!it->is_string()) throw ConfigError(where + ": \"" + name + "\" must be a text");
  return it->get<std::string>();
}

// A number written with a fraction or exponent, such as 5.0, counts as floating point and is
// refused. The fallback is returned unchecked, and range limits are left to the caller.
std::int64_t integer_member(const json& object, const char* name, std::int64_t fallback, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) throw ConfigError(where + ": \"" + name + "\" must be a whole number");
  // The JSON library keeps non-negative integers as unsigned 64-bit. Without this test
  // 9223372036854775808, one above INT64_MAX, would turn negative in the conversion below.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    throw ConfigError(where + ": \"" + name + "\" is too large");
  return it->get<std::int64_t>();
}

// The range is tested on the 64-bit value before it is narrowed: 4294967297 cast to a 32-bit int
// first would become 1 and pass.
int ranged_member(const json& object, const char* name, int fallback, int least, int most) {
  std::int64_t value = integer_member(object, name, fallback, "config");
  if (value < least || value > most)
    throw ConfigError("config: \"" + std::string(name) + "\" must be " + std::to_string(least) + " … " +
                      std::to_string(most));
  return static_cast<int>(value);
}

// The caller owns the set and keeps one per list, so ids must be unique among boards and among
// achievements, but a board and an achievement may share one.
std::string checked_id(const json& object, const std::string& where, std::set<std::string>& seen) {
  std::string id = text_member(object, "id", where, true);
  if (!is_valid_id(id)) throw ConfigError(where + ": id \"" + id + "\" is not 1 to 64 of [A-Za-z0-9_.-]");
  if (!seen.insert(id).second) throw ConfigError(where + ": id \"" + id + "\" appears twice");
  return id;
}

// An absent member gives an empty list, while a single element that is not a text fails the whole
// config.
std::vector<std::string> text_list(const json& object, const char* name, const std::string& where) {
  std::vector<std::string> list;
  auto it = object.find(name);
  if (it == object.end()) return list;
  if (!it->is_array()) throw ConfigError(where + ": \"" + name + "\" must be an array of texts");
  for (const json& item : *it) {
    if (!item.is_string()) throw ConfigError(where + ": \"" + name + "\" must be an array of texts");
    list.push_back(item.get<std::string>());
  }
  return list;
}

// "https://host" or "http://host:port", lowercase, as a browser sends it in Origin.
bool is_origin(const std::string& text) {
  std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string::npos) return false;
  std::string scheme = text.substr(0, scheme_end);
  std::string host = text.substr(scheme_end + 3);
  if ((scheme != "http" && scheme != "https") || host.empty()) return false;
  for (char c : host) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

HttpConfig parse_http(const json& h) {
  const std::string where = "http";
  if (!h.is_object()) throw ConfigError("http: must be an object");
  only_members(
      h,
      {"workers", "header_timeout_seconds", "idle_timeout_seconds", "body_timeout_seconds", "write_timeout_seconds",
       "connections_per_address", "max_connections", "trusted_proxies", "cors_origins"},
      where);
  HttpConfig c;
  auto whole = [&](const char* name, int fallback, int low, int high) {
    std::int64_t v = integer_member(h, name, fallback, where);
    if (v < low || v > high)
      throw ConfigError(where + ": \"" + name + "\" must be " + std::to_string(low) + " … " + std::to_string(high));
    return static_cast<int>(v);
  };
  // Unlike the whole-number settings, a deadline may be an integer or a fraction, such as 0.5.
  auto seconds = [&](const char* name, double fallback) {
    auto it = h.find(name);
    if (it == h.end()) return fallback;
    if (!it->is_number() || !(it->get<double>() >= 0.01 && it->get<double>() <= 3600))
      throw ConfigError(where + ": \"" + name + "\" must be a number of seconds, 0.01 … 3600");
    return it->get<double>();
  };
  c.workers = whole("workers", c.workers, 1, 1024);
  c.header_timeout_seconds = seconds("header_timeout_seconds", c.header_timeout_seconds);
  c.idle_timeout_seconds = seconds("idle_timeout_seconds", c.idle_timeout_seconds);
  c.body_timeout_seconds = seconds("body_timeout_seconds", c.body_timeout_seconds);
  c.write_timeout_seconds = seconds("write_timeout_seconds", c.write_timeout_seconds);
  // Compared after both values are settled, defaults included: setting only the header deadline to
  // 4 fails, because the idle limit is still 5.
  if (c.idle_timeout_seconds >= c.header_timeout_seconds)
    throw ConfigError(where + ": \"idle_timeout_seconds\" must be shorter than \"header_timeout_seconds\"");
  c.max_connections = whole("max_connections", c.max_connections, 1, 1'000'000);
  // Read after max_connections, which is its upper bound. Lowering max_connections to 50 alone is
  // refused, since the default of 64 per address then lies outside 1 … 50.
  c.connections_per_address = whole("connections_per_address", c.connections_per_address, 1, c.max_connections);
  for (const std::string& text : text_list(h, "trusted_proxies", where)) {
    std::string address = canonical_address(text);
    if (address.empty()) throw ConfigError(where + ": trusted proxy \"" + text + "\" is not an IP address");
    c.trusted_proxies.push_back(address);
  }
  for (const std::string& origin : text_list(h, "cors_origins", where)) {
    if (!is_origin(origin))
      throw ConfigError(where + ": CORS origin \"" + origin + "\" is not SCHEME://HOST[:PORT] in lowercase");
    c.cors_origins.push_back(origin);
  }
  return c;
}

}  // namespace

std::string canonical_address(std::string_view text) {
  // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
  std::string s(text);
  char out[INET6_ADDRSTRLEN];
  in_addr v4;
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  in6_addr v6;
  if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return "";
  // A mapped address carries its IPv4 address in the last 4 of its 16 bytes, already in network
  // order, so they can be copied straight into v4.
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    std::memcpy(&v4, v6.s6_addr + 12, 4);
    return inet_ntop(AF_INET, &v4, out, sizeof out);
  }
  return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

bool is_valid_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  // Explicit ASCII ranges keep the result independent of the locale and refuse each byte of a
  // non-ASCII character.
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// The pointer leads into the boards vector, so it is valid only while this config lives and that
// vector is not changed.
const BoardConfig* ServiceConfig::board(std::string_view id) const {
  for (const BoardConfig& b : boards)
    if (b.id == id) return &b;
  return nullptr;
}

const AchievementConfig* ServiceConfig::achievement(std::string_view id) const {
  for (const AchievementConfig& a : achievements)
    if (a.id == id) return &a;
  return nullptr;
}

ServiceConfig parse_config(std::string_view json_text) {
  // The false argument turns the parser's exceptions off; bad syntax yields a discarded value
  // instead, which becomes a ConfigError like the other faults.
  json doc = json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) throw ConfigError("the config is not valid JSON");
  if (!doc.is_object()) throw ConfigError("the config must be a JSON object");
  only_members(doc,
               {"boards", "achievements", "submissions_per_minute", "sign_ins_per_minute", "new_players_per_hour",
                "token_lifetime_days", "http"},
               "config");
  ServiceConfig config;
  config.submissions_per_minute =
      ranged_member(doc, "submissions_per_minute", config.submissions_per_minute, 0, 1'000'000);
  config.sign_ins_per_minute = ranged_member(doc, "sign_ins_per_minute", config.sign_ins_per_minute, 0, 1'000'000);
  config.new_players_per_hour = ranged_member(doc, "new_players_per_hour", config.new_players_per_hour, 0, 1'000'000);
  config.token_lifetime_days = ranged_member(doc, "token_lifetime_days", config.token_lifetime_days, 1, 3650);
  // The contains test matters because operator[] on a non-const object inserts a null for a
  // missing key, which parse_http would refuse.
  if (doc.contains("http")) config.http = parse_http(doc["http"]);

  std::set<std::string> board_ids;
  if (doc.contains("boards")) {
    if (!doc["boards"].is_array()) throw ConfigError("config: \"boards\" must be an array");
    for (std::size_t i = 0; i < doc["boards"].size(); ++i) {
      const json& b = doc["boards"][i];
      std::string where = "boards[" + std::to_string(i) + "]";
      if (!b.is_object()) throw ConfigError(where + ": must be an object");
      only_members(b, {"id", "name", "min", "max"}, where);
      BoardConfig board;
      board.id = checked_id(b, where, board_ids);
      board.name = text_member(b, "name", where, false);
      if (board.name.empty()) board.name = board.id;
      board.min_score = integer_member(b, "min", board.min_score, where);
      board.max_score = integer_member(b, "max", board.max_score, where);
      // Only the outer ends are tested here; with the min-above-max test that follows, both bounds
      // are held in range. A max of -1 with min 0 passes this line and fails the next. Equal
      // bounds are allowed, and a min above the default max of 10^9 needs its own "max".
      if (board.min_score < 0 || board.max_score > kLargestScore)
        throw ConfigError(where + ": the score range must lie within 0 … 2^53");
      if (board.min_score > board.max_score) throw ConfigError(where + ": \"min\" is above \"max\"");
      config.boards.push_back(std::move(board));
    }
  }
  std::set<std::string> achievement_ids;
  if (doc.contains("achievements")) {
    if (!doc["achievements"].is_array()) throw ConfigError("config: \"achievements\" must be an array");
    for (std::size_t i = 0; i < doc["achievements"].size(); ++i) {
      const json& a = doc["achievements"][i];
      std::string where = "achievements[" + std::to_string(i) + "]";
      if (!a.is_object()) throw ConfigError(where + ": must be an object");
      only_members(a, {"id", "name"}, where);
      AchievementConfig achievement;
      achievement.id = checked_id(a, where, achievement_ids);
      achievement.name = text_member(a, "name", where, false);
      if (achievement.name.empty()) achievement.name = achievement.id;
      config.achievements.push_back(std::move(achievement));
    }
  }
  return config;
}

ServiceConfig load_config(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be read");
  std::stringstream text;
  // An empty file leaves the text empty, which parse_config reports as invalid JSON.
  text << in.rdbuf();
  try {
    return parse_config(text.str());
  } catch (const ConfigError& e) {
    // Puts the path before the place already named, giving for example PATH: boards[0]: missing
    // "id".
    throw ConfigError(path + ": " + e.what());
  }
}

}  // namespace flick::services
