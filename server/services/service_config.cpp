#include "services/service_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "services/storage.h"

namespace flick::services {

namespace {

using nlohmann::json;

void only_members(const json& object, std::initializer_list<const char*> allowed, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) throw ConfigError(where + ": unknown member \"" + key + "\"");
  }
}

std::string text_member(const json& object, const char* name, const std::string& where, bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) throw ConfigError(where + ": missing \"" + name + "\"");
    return {};
  }
  if (!it->is_string()) throw ConfigError(where + ": \"" + name + "\" must be a text");
  return it->get<std::string>();
}

std::int64_t integer_member(const json& object, const char* name, std::int64_t fallback, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) throw ConfigError(where + ": \"" + name + "\" must be a whole number");
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    throw ConfigError(where + ": \"" + name + "\" is too large");
  return it->get<std::int64_t>();
}

int ranged_member(const json& object, const char* name, int fallback, int least, int most) {
  std::int64_t value = integer_member(object, name, fallback, "config");
  if (value < least || value > most)
    throw ConfigError("config: \"" + std::string(name) + "\" must be " + std::to_string(least) + " … " +
                      std::to_string(most));
  return static_cast<int>(value);
}

std::string checked_id(const json& object, const std::string& where, std::set<std::string>& seen) {
  std::string id = text_member(object, "id", where, true);
  if (!is_valid_id(id)) throw ConfigError(where + ": id \"" + id + "\" is not 1 to 64 of [A-Za-z0-9_.-]");
  if (!seen.insert(id).second) throw ConfigError(where + ": id \"" + id + "\" appears twice");
  return id;
}

}  // namespace

bool is_valid_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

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
  json doc = json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) throw ConfigError("the config is not valid JSON");
  if (!doc.is_object()) throw ConfigError("the config must be a JSON object");
  only_members(doc,
               {"boards", "achievements", "submissions_per_minute", "sign_ins_per_minute", "new_players_per_hour",
                "token_lifetime_days"},
               "config");
  ServiceConfig config;
  config.submissions_per_minute =
      ranged_member(doc, "submissions_per_minute", config.submissions_per_minute, 0, 1'000'000);
  config.sign_ins_per_minute = ranged_member(doc, "sign_ins_per_minute", config.sign_ins_per_minute, 0, 1'000'000);
  config.new_players_per_hour = ranged_member(doc, "new_players_per_hour", config.new_players_per_hour, 0, 1'000'000);
  config.token_lifetime_days = ranged_member(doc, "token_lifetime_days", config.token_lifetime_days, 1, 3650);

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
  text << in.rdbuf();
  try {
    return parse_config(text.str());
  } catch (const ConfigError& e) {
    throw ConfigError(path + ": " + e.what());
  }
}

}  // namespace flick::services
