/*
 * Parses a text into one shared nlohmann document and hands out values that point into it. Each
 * successful lookup copies `root_`, so the document lives as long as some value from it does. A
 * failed lookup gives an empty value, which further lookups pass on.
 */
#include "platform/core/json_document.h"

#include <nlohmann/json.hpp>

namespace flick {

namespace {

const nlohmann::json& as_json(const void* n) { return *static_cast<const nlohmann::json*>(n); }

}  // namespace

// Counts brackets without parsing. Those inside strings are skipped, and a backslash shields the
// next character, so \" does not end a string. With a limit of 2, "[[[" returns true at the third
// bracket. Mismatched brackets are left for the parser to refuse.
bool json_nested_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    }
    if (c == ']' || c == '}') --depth;
  }
  return false;
}

JsonValue JsonValue::parse(std::string_view text, std::string* error) {
  if (json_nested_deeper_than(text, 64)) {
    if (error) *error = "nested deeper than 64 levels";
    return {};
  }
  auto doc = std::make_shared<nlohmann::json>();
  try {
    *doc = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return {};
  }
  const void* root = doc.get();
  return JsonValue(std::shared_ptr<const void>(doc), root);
}

bool JsonValue::is_object() const { return node_ && as_json(node_).is_object(); }
bool JsonValue::is_array() const { return node_ && as_json(node_).is_array(); }

std::size_t JsonValue::size() const {
  if (!node_) return 0;
  const auto& j = as_json(node_);
  // nlohmann counts a string or number as size 1, so other kinds are forced to 0 here.
  return j.is_array() || j.is_object() ? j.size() : 0;
}

JsonValue JsonValue::operator[](std::string_view member) const {
  if (!is_object()) return {};
  const auto& j = as_json(node_);
  auto it = j.find(member);
  if (it == j.end()) return {};
  return JsonValue(root_, &*it);
}

JsonValue JsonValue::operator[](std::size_t index) const {
  if (!is_array() || index >= as_json(node_).size()) return {};
  return JsonValue(root_, &as_json(node_)[index]);
}

std::optional<std::string> JsonValue::text() const {
  if (!node_ || !as_json(node_).is_string()) return std::nullopt;
  return as_json(node_).get<std::string>();
}

}  // namespace flick
