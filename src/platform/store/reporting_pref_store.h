// reporting_pref_store.h — the preference store as the game reaches it: a failure of the store
// underneath (a damaged file, a full disk, a file that became read-only, another process holding
// the write lock) never stops the game.
//
// A read that fails gives the caller's default and a write that fails changes nothing; each writes
// one error line naming the operation and the key. A key whose reads keep failing (one read every
// frame) gets one line until a read of it works again, and the same for writes.
// Callers with a rule of their own for failures (the save record) reach the store underneath,
// which throws, through raising().
#pragma once

#include <set>
#include <string>

#include "platform/runtime/prefs.h"

namespace flick {

class Log;

class ReportingPrefStore final : public PrefStore {
 public:
  explicit ReportingPrefStore(PrefStore& store) : store_(store) {}
  // Where the error lines go; until then they are dropped.
  void report_to(Log* log) { log_ = log; }

  std::optional<std::int32_t> find_int(std::string_view key) const override;
  std::optional<std::string> find_string(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_key(std::string_view key) override;
  void delete_all() override;
  std::vector<PrefEntry> entries() const override;
  std::string location() const override { return store_.location(); }
  PrefStore& raising() override { return store_.raising(); }

 private:
  template <class Op>
  auto guarded(const char* what, std::string_view key, const char* outcome, Op op, decltype(op()) fallback) const
      -> decltype(op());
  void failed(const char* what, std::string_view key, const char* outcome, const std::exception& e) const;
  void worked(const char* what, std::string_view key) const;

  PrefStore& store_;
  Log* log_ = nullptr;
  mutable std::set<std::string, std::less<>> failing_;  // operation and key of failures already reported
};

}  // namespace flick
