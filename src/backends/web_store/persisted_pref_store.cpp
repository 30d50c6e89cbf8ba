/*
 * Wraps a SqlitePrefStore so that each change is followed by a sync of the data folder. Reads go
 * straight to the wrapped store; writes go there first and then call sync_data_folder, which does
 * nothing when Module.flickStore is absent.
 */
#include "backends/web_store/persisted_pref_store.h"

#include <emscripten.h>

#include "backends/sqlite/sqlite_pref_store.h"

namespace flick {

namespace {

EM_JS(int, flick_store_kept, (), { return Module["flickStore"] ? 1 : 0; });
EM_JS(void, flick_store_sync, (), {
  if (Module["flickStore"]) Module["flickStore"].sync();
});

}  // namespace

bool page_keeps_data_folder() { return flick_store_kept() != 0; }
void sync_data_folder() { flick_store_sync(); }

std::unique_ptr<PersistedPrefStore> PersistedPrefStore::open(const std::string& path, std::string* error) {
  std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::open(path, error, SqliteJournal::kRollback);
  if (!store) return nullptr;
  // Opening may have made the file.
  sync_data_folder();
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<PersistedPrefStore>(new PersistedPrefStore(std::move(store)));
}

PersistedPrefStore::PersistedPrefStore(std::unique_ptr<SqlitePrefStore> store) : store_(std::move(store)) {}
// Defined here because the header only declares SqlitePrefStore, and unique_ptr needs the complete
// type to delete it.
PersistedPrefStore::~PersistedPrefStore() = default;

std::optional<std::int32_t> PersistedPrefStore::find_int(std::string_view key) const { return store_->find_int(key); }
std::optional<std::string> PersistedPrefStore::find_string(std::string_view key) const {
  return store_->find_string(key);
}
bool PersistedPrefStore::has_key(std::string_view key) const { return store_->has_key(key); }
std::vector<PrefEntry> PersistedPrefStore::entries() const { return store_->entries(); }
std::string PersistedPrefStore::location() const { return store_->location(); }

void PersistedPrefStore::set_int(std::string_view key, std::int32_t value) {
  // The write comes before the sync, so the folder handed over already holds the new value. If the
  // write throws, the sync is skipped; the other writers below keep the same order.
  store_->set_int(key, value);
  sync_data_folder();
}

void PersistedPrefStore::set_string(std::string_view key, std::string_view value) {
  store_->set_string(key, value);
  sync_data_folder();
}

void PersistedPrefStore::delete_key(std::string_view key) {
  store_->delete_key(key);
  sync_data_folder();
}

void PersistedPrefStore::delete_all() {
  store_->delete_all();
  sync_data_folder();
}

}  // namespace flick
