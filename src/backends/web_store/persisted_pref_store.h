// persisted_pref_store.h — the browser's preference store: the same SQLite store as the desktop's,
// in the page's data folder (/data/flickgame), which web_store.js keeps in IndexedDB.
//
// A page's files live in memory; IndexedDB keeps them across reloads, closed tabs and browser
// restarts, but only what was handed to it, asynchronously. So every write that committed is
// followed at once by a sync of the folder: the files that changed since the last sync are copied,
// and the whole folder is put in one IndexedDB transaction, so IndexedDB holds one copy of the
// folder or the next, never a mix. The store uses a rollback journal (sqlite_pref_store.h): at
// rest the database is one file, and even a copy taken in the middle of a write would roll back.
// A write is durable once its sync has finished; the page tells when none is pending
// (Module.flickStore.pending, Module.flickStore.idle()).
//
// Under Node there is no page: the store is the plain SQLite file on the host's disk.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/prefs.h"

namespace flick {

class SqlitePrefStore;

// Whether a page keeps the data folder (web_store.js is in the build): false under Node.
bool page_keeps_data_folder();
// Hands the data folder to IndexedDB if any of its files changed since the last sync (the
// in-process leaderboard's store and the device id live there too); nothing under Node.
void sync_data_folder();

class PersistedPrefStore final : public PrefStore {
 public:
  // The store at `path` (in the data folder), with a rollback journal; nullptr with the error.
  static std::unique_ptr<PersistedPrefStore> open(const std::string& path, std::string* error);
  ~PersistedPrefStore() override;

  std::optional<std::int32_t> find_int(std::string_view key) const override;
  std::optional<std::string> find_string(std::string_view key) const override;
  bool has_key(std::string_view key) const override;
  std::vector<PrefEntry> entries() const override;
  std::string location() const override;
  // Each write is synced as soon as it has committed; one that throws changed nothing.
  void set_int(std::string_view key, std::int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void delete_key(std::string_view key) override;
  void delete_all() override;

 private:
  explicit PersistedPrefStore(std::unique_ptr<SqlitePrefStore> store);
  std::unique_ptr<SqlitePrefStore> store_;
};

}  // namespace flick
