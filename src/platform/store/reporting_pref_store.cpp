/*
 * Forwards each store operation through guarded, which turns a std::exception into a fallback
 * value and an error line. The set failing_ remembers which operation and key have failed, so
 * repeats stay quiet. A later success removes that mark, and the next failure is reported again.
 */
#include "platform/store/reporting_pref_store.h"

#include <exception>

#include "platform/core/log.h"

namespace flick {

namespace {

// Counts bytes of the key, not characters shown: each byte may become four, so a cut key can take
// 800 characters plus quotes and dots.
constexpr std::size_t kShownKeyBytes = 200;

// A key as an error line shows it: in quotes, bytes outside printable ASCII as \xNN (the save
// record's entry name holds NUL and U+FFFD), cut when long.
std::string shown_key(std::string_view key) {
  std::string out = "\"";
  const char* hex = "0123456789abcdef";
  for (std::size_t i = 0; i < key.size() && i < kShownKeyBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // Quotes and backslashes are escaped too, so the closing quote and each \x are unambiguous. A
    // line feed, 0x0a, gives the digits 0 and a.
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (key.size() > kShownKeyBytes) out += "...";
  return out + "\"";
}

// The operation names hold no NUL, so the first one ends the operation even when the key contains
// NULs itself.
std::string slot(const char* what, std::string_view key) { return std::string(what) + '\0' + std::string(key); }

}  // namespace

void ReportingPrefStore::failed(const char* what, std::string_view key, const char* outcome,
                                const std::exception& e) const {
  if (!failing_.insert(slot(what, key)).second) return;  // already said
  if (log_)
    log_->error("the preference store cannot " + std::string(what) + (key.empty() ? "" : " " + shown_key(key)) + ": " +
                e.what() + "; " + outcome);
}

void ReportingPrefStore::worked(const char* what, std::string_view key) const {
  // The empty check spares building a slot string on every successful call while nothing is
  // failing.
  if (!failing_.empty()) failing_.erase(slot(what, key));
}

// The operation must return a value, since its type is also that of the fallback. Exceptions not
// derived from std::exception pass through.
template <class Op>
auto ReportingPrefStore::guarded(const char* what, std::string_view key, const char* outcome, Op op,
                                 decltype(op()) fallback) const -> decltype(op()) {
  try {
    auto result = op();
    worked(what, key);
    return result;
  } catch (const std::exception& e) {
    failed(what, key, outcome, e);
    return fallback;
  }
}

std::optional<std::int32_t> ReportingPrefStore::find_int(std::string_view key) const {
  return guarded(
      "read", key, "the default is used", [&] { return store_.find_int(key); }, std::nullopt);
}

std::optional<std::string> ReportingPrefStore::find_string(std::string_view key) const {
  return guarded(
      "read", key, "the default is used", [&] { return store_.find_string(key); }, std::nullopt);
}

bool ReportingPrefStore::has_key(std::string_view key) const {
  // Shares the "read" slot with find_int and find_string, so for one key a failure in any of them
  // silences the others until one succeeds.
  return guarded(
      "read", key, "it counts as absent", [&] { return store_.has_key(key); }, false);
}

std::vector<PrefEntry> ReportingPrefStore::entries() const {
  return guarded(
      "list", "", "no entry is listed", [&] { return store_.entries(); }, std::vector<PrefEntry>{});
}

void ReportingPrefStore::set_int(std::string_view key, std::int32_t value) {
  // The comma expression gives the void call a bool result, which guarded needs and this method
  // ignores.
  guarded(
      "write", key, "the value is not stored", [&] { return (store_.set_int(key, value), true); }, false);
}

void ReportingPrefStore::set_string(std::string_view key, std::string_view value) {
  guarded(
      "write", key, "the value is not stored", [&] { return (store_.set_string(key, value), true); }, false);
}

void ReportingPrefStore::delete_key(std::string_view key) {
  guarded(
      "remove", key, "the entry stays", [&] { return (store_.delete_key(key), true); }, false);
}

void ReportingPrefStore::delete_all() {
  // With an empty key the error line names only the operation.
  guarded(
      "remove", "", "every entry stays", [&] { return (store_.delete_all(), true); }, false);
}

}  // namespace flick
