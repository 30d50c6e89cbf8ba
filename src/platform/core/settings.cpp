#include "platform/core/settings.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/number_text.h"

namespace flick {

namespace {

using Kind = SettingKind;

// Every setting read as other than text. Limits: a zero time would make every download fail at
// once; the byte counts stop below 1 GiB; the live-object cap must leave room for a scene (the
// run checks the cap against its scenes when it starts, Engine::check_live_object_cap).
constexpr SettingRule kRules[] = {
    {"max_live_objects", Kind::kWhole, 1, 1e9},
    {"http_connect_timeout", Kind::kDecimal, 0.001, 3600},
    {"http_request_timeout", Kind::kDecimal, 0.001, 3600},
    {"http_low_speed_limit", Kind::kDecimal, 0, 1e12},
    {"http_low_speed_time", Kind::kDecimal, 0.001, 3600},
    {"http_max_text_bytes", Kind::kWhole, 0, 1 << 30},
    {"http_max_image_bytes", Kind::kWhole, 0, 1 << 30},
    {"http_max_redirects", Kind::kWhole, 0, 20},
    {"ads_latency", Kind::kDecimal, 0, 3600},
    {"ads_fill", Kind::kDecimal, 0, 1},
    {"ads_free_pass", Kind::kFlag},
};

// A bound as the player reads it: whole numbers in digits, others in the shortest form.
std::string bound(double v) {
  char text[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The value as the rule reads it (flags as 1 or 0); nothing when the rule refuses it.
std::optional<double> checked(const SettingRule& rule, std::string_view text) {
  std::optional<double> v;
  switch (rule.kind) {
    case Kind::kText:
      return 0;
    case Kind::kFlag:
      if (text == "true") return 1;
      if (text == "false") return 0;
      return std::nullopt;
    case Kind::kDecimal:
      v = parse_decimal(text);
      break;
    case Kind::kWhole:
      if (auto w = parse_whole(text)) v = static_cast<double>(*w);
      break;
  }
  if (!v || *v < rule.low || *v > rule.high) return std::nullopt;
  return v;
}

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::string SettingRule::allowed() const {
  switch (kind) {
    case Kind::kText:
      return "a text";
    case Kind::kFlag:
      return "true or false";
    case Kind::kDecimal:
      return "a number from " + bound(low) + " to " + bound(high);
    case Kind::kWhole:
      return "a whole number from " + bound(low) + " to " + bound(high);
  }
  return {};
}

std::span<const SettingRule> setting_rules() { return kRules; }

const SettingRule* setting_rule(std::string_view name) {
  for (const SettingRule& r : kRules)
    if (r.name == name) return &r;
  return nullptr;
}

bool Settings::load_file(const std::string& path, std::string* error, Layer layer) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, ec) || !in) return fail(error, path + ": cannot read the settings file");
  std::stringstream ss;
  ss << in.rdbuf();
  return load_text(path, ss.str(), error, layer);
}

bool Settings::load_optional_file(const std::string& path, std::string* error) {
  // Only a file that is not there at all is no layer: one that cannot be read is a fault.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
  return load_file(path, error, Layer::kLater);
}

bool Settings::load_text(const std::string& path, std::string_view text, std::string* error, Layer layer) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The parser's reason: a number out of range is not the same fault as a file that is no object.
    return fail(error, path + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) return fail(error, path + ": the settings file must be a JSON object");
  // Every entry is checked before any is taken, so a refused file leaves the settings as they were.
  std::vector<std::pair<std::string, std::string>> entries;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (!it.value().is_string()) return fail(error, path + ": " + quoted_text(key) + ": every setting is a text");
    if (layer == Layer::kLater && !has(key))
      return fail(error, path + ": " + quoted_text(key) + " is not a setting of " + named_by());
    std::string value = it.value().get<std::string>();
    if (const SettingRule* rule = setting_rule(key); rule && !checked(*rule, value))
      return fail(error, path + ": " + key + ": " + quoted_text(value) + " is not " + rule->allowed());
    entries.emplace_back(key, std::move(value));
  }
  for (auto& [key, value] : entries) set(std::move(key), std::move(value));
  if (layer == Layer::kFirst && named_by_.empty()) named_by_ = path;
  return true;
}

bool Settings::set_assignment(std::string_view assignment, std::string* error) {
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) return fail(error, "--set: expected NAME=VALUE, got " + quoted_text(assignment));
  std::string name(assignment.substr(0, eq));
  if (!has(name)) return fail(error, "--set: " + quoted_text(name) + " is not a setting of " + named_by());
  std::string why;
  if (!set(name, std::string(assignment.substr(eq + 1)), &why)) return fail(error, "--set: " + why);
  return true;
}

bool Settings::set(std::string key, std::string value, std::string* error) {
  if (const SettingRule* rule = setting_rule(key); rule && rule->kind != Kind::kText) {
    auto v = checked(*rule, value);
    if (!v) return fail(error, key + ": " + quoted_text(value) + " is not " + rule->allowed());
    numbers_[key] = *v;
  }
  values_[std::move(key)] = std::move(value);
  return true;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

double Settings::number(std::string_view key, double fallback) const {
  [[maybe_unused]] const SettingRule* rule = setting_rule(key);
  assert(rule && (rule->kind == Kind::kDecimal || rule->kind == Kind::kWhole) && "number() of an undeclared number");
  auto it = numbers_.find(key);
  return it == numbers_.end() ? fallback : it->second;
}

bool Settings::flag(std::string_view key, bool fallback) const {
  [[maybe_unused]] const SettingRule* rule = setting_rule(key);
  assert(rule && rule->kind == Kind::kFlag && "flag() of an undeclared flag");
  auto it = numbers_.find(key);
  return it == numbers_.end() ? fallback : it->second != 0;
}

}  // namespace flick
