/*
 * Loads the bytes as settings, writes the values out as JSON and loads that into a second object
 * to compare.
 */
#include "settings_check.h"

#include <nlohmann/json.hpp>

#include "platform/core/settings.h"

namespace flick::fuzz {

std::string check_settings_bytes(std::string_view bytes) {
  const std::string file = "fuzz/settings.json";
  Settings settings;
  std::string error;
  if (!settings.load_text(file, bytes, &error)) {
    if (error.rfind(file + ": ", 0) != 0) return "a refusal does not name the file: " + error;
    // The prefix "fuzz/settings.json: " takes 20 characters, so a reason needs at least a 21st.
    if (error.size() <= file.size() + 2) return "a refusal does not say why";
    return {};
  }
  // Starts as an object because a default JSON value is null, and empty settings would then be
  // written as "null" instead of "{}".
  nlohmann::json back = nlohmann::json::object();
  for (const auto& [name, value] : settings.values()) back[name] = value;
  Settings again;
  // Texts that are not UTF-8 cannot be written back as JSON; the reader refused them already.
  std::string text;
  try {
    text = back.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::string("a loaded setting cannot be written back: ") + e.what();
  }
  if (!again.load_text(file, text, &error)) return "the settings written back do not load: " + error;
  if (again.values() != settings.values()) return "the settings written back read differently";
  return {};
}

}  // namespace flick::fuzz
