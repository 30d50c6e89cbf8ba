/*
 * Fills a map of text settings from JSON and answers lookups from it. load_file reads the whole
 * file and hands its text to load_text, which parses it and copies the members into the map that
 * get searches.
 */
#include "platform/settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace flick {

bool Settings::load_file(const std::string& path, std::string* error) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // A directory may open as a stream on some platforms, so the path must also be a regular file;
  // ec keeps that check from throwing.
  if (!std::filesystem::is_regular_file(path, ec) || !in) {
    if (error) *error = path + ": cannot read the settings file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return load_text(path, ss.str(), error);
}

bool Settings::load_text(const std::string& path, std::string_view text, std::string* error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The parser's reason: a number out of range is not the same fault as a file that is no object.
    if (error) *error = path + ": not valid JSON: " + e.what();
    return false;
  }
  if (!j.is_object()) {
    if (error) *error = path + ": the settings file must be a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string()) {
      if (error) *error = path + ": " + it.key() + ": every setting is a text";
      return false;
    }
    // Replaces a value already stored under the key, so the latest load or set wins.
    values_[it.key()] = it.value().get<std::string>();
  }
  return true;
}

// A key stored with an empty text returns that text, not the fallback.
std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace flick
