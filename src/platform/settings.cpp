#include "platform/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace flick {

bool Settings::load_file(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read the settings file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = path + ": the settings file must be a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string()) {
      if (error) *error = path + ": " + it.key() + ": every setting is a text";
      return false;
    }
    values_[it.key()] = it.value().get<std::string>();
  }
  return true;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace flick
