// settings.h — what the game calls settings: the store's key string, ad-unit identifiers, service
// base addresses, links, the download limits. Every value is a text; everything else stays
// authored in scenes.
//
// The settings file of the assets folder names every setting there is and gives its default; a
// later layer (a publisher's or a user's file, the command line's --set; the app decides which,
// see load_settings in src/app/services.cpp) may only set settings it named, and the last one wins.
// A setting declared in setting_rules() with a kind other than text is checked every time it is
// set, so a bad value is refused when the settings load, with one line naming its place, key and
// the allowed values, and a reader asks for the checked value (number(), flag()) with no parsing
// and no error path of its own.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace flick {

enum class SettingKind { kText, kFlag, kDecimal, kWhole };

// One declared setting: its kind and, for numbers, the range allowed (both ends included).
struct SettingRule {
  std::string_view name;
  SettingKind kind = SettingKind::kText;
  double low = 0, high = 0;
  // What the rule allows, for an error line: "a number from 0.001 to 3600", "true or false".
  std::string allowed() const;
};

// The settings that are read as other than text, each with its kind and range: the one place
// they are declared. A setting not listed is a text.
std::span<const SettingRule> setting_rules();
const SettingRule* setting_rule(std::string_view name);

class Settings {
 public:
  // How a file's entries are taken: the first file names the settings; a later one may set only
  // settings already named.
  enum class Layer { kFirst, kLater };

  // Loads a JSON object of text values; false with one error line's text, naming the file, when
  // the file is unusable or an entry is refused, and then nothing of the file is taken.
  bool load_file(const std::string& path, std::string* error, Layer layer = Layer::kFirst);
  // The same for a later layer that may be absent: a file that does not exist is no layer.
  bool load_optional_file(const std::string& path, std::string* error);
  // The same on the file's text; `file` names it in the error text.
  bool load_text(const std::string& file, std::string_view text, std::string* error, Layer layer = Layer::kFirst);
  // "NAME=VALUE" as the command line's --set writes it: a later layer of one entry.
  bool set_assignment(std::string_view assignment, std::string* error);

  // Sets one entry after checking it against its rule; false with the reason ("KEY: \"VALUE\" is
  // not ...") when refused, and the entry keeps its value.
  bool set(std::string key, std::string value, std::string* error = nullptr);
  std::string get(std::string_view key, std::string_view fallback = {}) const;
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

  // A declared number (decimal or whole) as it was checked when set; `fallback` when nothing set it.
  double number(std::string_view key, double fallback) const;
  // A declared flag ("true" or "false"); `fallback` when nothing set it.
  bool flag(std::string_view key, bool fallback) const;

 private:
  std::string named_by() const { return named_by_.empty() ? "the settings file" : named_by_; }
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, double, std::less<>> numbers_;  // declared numbers and flags (1 or 0), parsed once
  std::string named_by_;                                // the first file, which names the settings
};

}  // namespace flick
