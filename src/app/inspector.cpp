/*
 * Answers the two store commands by reading the preference store and writing lines to the sink.
 * Settings load first, then the store is opened, then the store key is handed to SecurePrefsPro2,
 * and only then is the command matched. Setup errors and unknown commands go through fail(), which
 * writes one line and gives exit code 2.
 */
#include "app/inspector.h"

#include <filesystem>
#include <map>

#include "app/services.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "persistence/DataManager.h"
#include "persistence/SecurePrefsPro2.h"
#include "platform/core/json_record.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace flick {

namespace {

int fail(LogSink& out, const std::string& message) {
  out.write_line("error: " + one_line(message));
  return 2;
}

// A key as it is when it is plain printable text, else as an escaped JSON string.
std::string shown_key(const std::string& key) {
  // An empty key, or one holding a space, a quote or a byte outside ASCII, is escaped, so a bare
  // key never starts with a quote and cannot pass for an escaped one.
  bool plain = !key.empty();
  for (unsigned char c : key) plain = plain && c > 0x20 && c < 0x7F && c != '"';
  if (plain) return key;
  std::string out;
  json_text::write_string(out, key);
  return out;
}

std::string shown_text(const std::string& text) {
  std::string out;
  json_text::write_string(out, text);
  return out;
}

}  // namespace

int run_inspector(const Options& o, LogSink& out) {
  Settings settings;
  std::string error;
  if (!load_settings(o, settings, &error)) return fail(out, error);

  std::unique_ptr<PrefStore> store;
  if (o.prefs == ":memory:") {
    store = make_memory_pref_store();
  } else {
    const std::string path = o.prefs.empty() ? default_prefs_path() : o.prefs;
    // With an error code the file check returns false instead of throwing, which matters because
    // this runs before the try block.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
      return fail(out, "--prefs: there is no preference store at \"" + path + "\"");
    }
    store = SqlitePrefStore::open(path, &error);
    if (!store) return fail(out, "--prefs: " + error);
  }
  SecurePrefsPro2::Init(settings.get("store_key"));
  // Entry names of the records the game keeps enciphered, to their record names.
  const std::map<std::string, std::string> records = {
      {SecurePrefsPro2::entry_name(DataManager::kRecordName), DataManager::kRecordName}};

  try {
    if (o.command == "prefs list") {
      for (const PrefEntry& entry : store->entries()) {
        if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
          out.write_line(shown_key(entry.key) + ": " + std::to_string(*number));
          continue;
        }
        const std::string& text = std::get<std::string>(entry.value);
        // Tested before the record lookup, so a secret string stays hidden even if its key also
        // names a record.
        if (pref_value_is_secret(entry.key)) {
          out.write_line(shown_key(entry.key) + ": " + std::string(kHiddenPrefValue));
          continue;
        }
        auto record = records.find(entry.key);
        if (record == records.end()) {
          out.write_line(shown_key(entry.key) + ": " + shown_text(text));
          continue;
        }
        // Caught per entry: an unreadable record is listed with its reason and stored text, and
        // the listing goes on.
        try {
          out.write_line(record->second + " (record): " + SecurePrefsPro2::decipher(text));
        } catch (const SecurePrefsError& e) {
          out.write_line(record->second + " (record, unreadable: " + e.what() + "): " + shown_text(text));
        }
      }
      return 0;
    }
    if (o.command == "save show") {
      const std::string name = SecurePrefsPro2::entry_name(DataManager::kRecordName);
      auto text = store->find_string(name);
      if (!text) {
        out.write_line("error: the store holds no save record");
        return 1;
      }
      // Handled here so that a failed decipher returns 1, not the 2 of fail().
      try {
        out.write_line(SecurePrefsPro2::decipher(*text));
      } catch (const SecurePrefsError& e) {
        out.write_line(std::string("error: the save record cannot be read: ") + e.what());
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    return fail(out, e.what());
  }
  // Reached only when neither command matched, after the store was opened, so a missing store is
  // reported first.
  return fail(out, "unknown command \"" + o.command + "\"");
}

}  // namespace flick
