// memory_pref_store.cpp — the preference store that keeps its entries in the process only (a
// stand-in for `--prefs :memory:`, checks made before a run, and tests).
#include <map>

#include "platform/runtime/prefs.h"

namespace flick {
namespace {

class MemoryPrefStore final : public PrefStore {
 public:
  std::optional<std::int32_t> find_int(std::string_view key) const override {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
    return std::nullopt;
  }

  std::optional<std::string> find_string(std::string_view key) const override {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    return std::nullopt;
  }

  void set_int(std::string_view key, std::int32_t value) override { put(key, value); }

  void set_string(std::string_view key, std::string_view value) override { put(key, std::string(value)); }

  bool has_key(std::string_view key) const override { return entries_.find(key) != entries_.end(); }

  void delete_key(std::string_view key) override {
    auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
  }

  void delete_all() override { entries_.clear(); }

  std::vector<PrefEntry> entries() const override {
    // std::string orders by char_traits<char>, which compares as unsigned bytes: the order we want.
    std::vector<PrefEntry> out;
    out.reserve(entries_.size());
    for (const auto& [key, value] : entries_) out.push_back(PrefEntry{key, value});
    return out;
  }

 private:
  using Value = std::variant<std::int32_t, std::string>;

  void put(std::string_view key, Value value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      entries_.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  std::map<std::string, Value, std::less<>> entries_;
};

}  // namespace

std::unique_ptr<PrefStore> make_memory_pref_store() { return std::make_unique<MemoryPrefStore>(); }

}  // namespace flick
