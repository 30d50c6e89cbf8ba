// settings.h — what the game calls settings: the store's key string, ad-unit identifiers, service
// base addresses, links. Read from the settings file shipped in the assets and overridable on the
// command line; everything else stays authored in scenes.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace flick {

class Settings {
 public:
  // Loads a JSON object of text values; false with an error text when the file is unusable.
  bool load_file(const std::string& path, std::string* error);
  // The same on the file's text; `file` names it in the error text.
  bool load_text(const std::string& file, std::string_view text, std::string* error);
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  std::string get(std::string_view key, std::string_view fallback = {}) const;
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace flick
