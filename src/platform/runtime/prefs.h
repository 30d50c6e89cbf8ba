// prefs.h — the preference store: integer and string entries by key that outlive the process.
//
// Keys are arbitrary byte strings (they may hold NUL and U+FFFD, as the save record's entry name does).
// A key holds one entry at a time: writing an integer under a key that held a string replaces it.
// Reading an absent entry, or an entry of the other type, gives the caller's default.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace flick {

struct PrefEntry {
  std::string key;
  std::variant<std::int32_t, std::string> value;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  virtual std::optional<std::int32_t> find_int(std::string_view key) const = 0;
  virtual std::optional<std::string> find_string(std::string_view key) const = 0;
  // Each write is durable and atomic once it returns.
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  // True when the key holds an entry of either type.
  virtual bool has_key(std::string_view key) const = 0;
  virtual void delete_key(std::string_view key) = 0;
  virtual void delete_all() = 0;
  // Every entry, sorted by key bytes (the snapshot lists them this way).
  virtual std::vector<PrefEntry> entries() const = 0;
  // The folder that holds the store on the device, where copies of damaged entries are kept
  // before they are overwritten; empty for a store that lives in memory only.
  virtual std::string location() const { return {}; }
  // The store whose failures are thrown (std::runtime_error), for callers with a rule of their own
  // for a store that cannot be read or written (the save record). A store that reports its
  // failures instead (ReportingPrefStore) gives the one underneath.
  virtual PrefStore& raising() { return *this; }

  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const {
    return find_int(key).value_or(fallback);
  }
  std::string get_string(std::string_view key, std::string_view fallback = {}) const {
    auto v = find_string(key);
    return v ? *v : std::string(fallback);
  }
};

// Entries whose values are secrets (the play services' install secret): snapshots and `prefs list`
// show kHiddenPrefValue in their place.
inline constexpr std::string_view kSecretPrefKeys[] = {"play_install_secret"};
inline constexpr std::string_view kHiddenPrefValue = "(hidden)";
inline bool pref_value_is_secret(std::string_view key) {
  for (std::string_view k : kSecretPrefKeys)
    if (key == k) return true;
  return false;
}

// A store that lives only as long as the object; for tests and `--prefs :memory:`
// (backends/headless/memory_pref_store.cpp).
std::unique_ptr<PrefStore> make_memory_pref_store();

}  // namespace flick
