// Behaviour every preference store shares, run against the memory store and the SQLite store.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <limits>

#include "backends/sqlite/sqlite_pref_store.h"
#include "platform/runtime/prefs.h"
#include "support/scoped.h"

namespace flick {
namespace {

using Value = std::variant<std::int32_t, std::string>;

// Each kind of store offers a `store` member and a reopen(), which is all that PrefStoreTest uses.
struct MemoryStores {
  std::unique_ptr<PrefStore> store = make_memory_pref_store();
  // A memory store has nothing to reopen; it must simply still hold what it held.
  void reopen() {}
};

// The directory is declared before the store: open_store() needs its path during construction, and
// in destruction the store closes before the directory goes.
struct SqliteStores {
  testing::ScopedTempDir dir;
  std::unique_ptr<PrefStore> store = open_store();

  std::unique_ptr<PrefStore> open_store() {
    std::string error;
    auto opened = SqlitePrefStore::open((dir.path() / "prefs.sqlite3").string(), &error);
    // Thrown so that a failed open ends the test with the store's own message and not with a null
    // store.
    if (!opened) throw std::runtime_error(error);
    return opened;
  }
  void reopen() {
    // Closed before the new one opens. Assigning alone would open the second store while the first
    // was still open, and the test would no longer show what a closed store leaves behind.
    store.reset();
    store = open_store();
  }
};

template <typename Stores>
class PrefStoreTest : public ::testing::Test {
 protected:
  // Ask again after reopen(): the SQLite store is then a new object, and a reference taken earlier
  // dangles.
  PrefStore& store() { return *stores_.store; }
  void reopen() { stores_.reopen(); }

  Stores stores_;
};

struct StoreNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryStores> ? "Memory" : "Sqlite";
  }
};
using StoreKinds = ::testing::Types<MemoryStores, SqliteStores>;
TYPED_TEST_SUITE(PrefStoreTest, StoreKinds, StoreNames);

// The size is explicit because a string made from a bare literal ends at its first NUL:
// bytes("a\0b", 3) keeps three bytes where "a\0b" alone would give "a".
std::string bytes(const char* data, std::size_t size) { return std::string(data, size); }

// Keys that trip up stores treating keys as C strings or text, or comparing signed chars.
// Values mix both types, NUL bytes, an empty string and the 32-bit extremes.
std::vector<PrefEntry> awkward_entries() {
  // Deliberately not in byte order: "A" (0x41) follows "a" (0x61), and 0x7F and 0x80 follow the
  // keys starting with 0xEF, so a store that lists in order of writing fails. The bytes EF BF BD
  // are the UTF-8 replacement character. A store that turned the invalid keys 0x80 and 0xFF into
  // it would merge them with that key.
  return {
      {"", Value(std::int32_t{1})},
      {bytes("\0", 1), Value(std::string("nul key"))},
      {bytes("\0\0", 2), Value(std::numeric_limits<std::int32_t>::min())},
      {"a", Value(std::string())},
      {bytes("a\0", 2), Value(std::numeric_limits<std::int32_t>::max())},
      {bytes("a\0b", 3), Value(bytes("x\0y", 3))},
      {"A", Value(std::int32_t{-1})},
      {"b", Value(std::string("plain"))},
      {"\xEF\xBF\xBD", Value(std::string("\xEF\xBF\xBD replacement"))},
      {"\xEF\xBF\xBD\xEF\xBF\xBD", Value(std::int32_t{2})},
      {"\x7F", Value(std::int32_t{3})},
      {"\x80", Value(std::int32_t{4})},
      {"\xFF", Value(bytes("\xFF\0", 2))},
  };
}

// The order entries() must list in. Where char is signed, 0x80 is -128 and would sort before "a",
// hence the casts. A key that is a prefix of another comes first, so "a" precedes "a\0".
bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

void write(PrefStore& store, const PrefEntry& entry) {
  if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
    store.set_int(entry.key, *number);
  } else {
    store.set_string(entry.key, std::get<std::string>(entry.value));
  }
}

// Makes any key readable in a failure message: the two bytes of "a\0" print as "a\x00".
std::string printable(const std::string& key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  // Unsigned, so that c >> 4 stays within 0 to 15 as an index: 0x80 gives 8 and 0, printed as
  // \x80.
  for (unsigned char c : key) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  return out + "\"";
}

// Holds means exactly these entries: each key reads back with its own type and as nothing with the
// other, and the full listing has no extra key and is in byte order. The expected entries may come
// in any order but must have distinct keys.
void expect_holds(const PrefStore& store, const std::vector<PrefEntry>& expected) {
  for (const auto& entry : expected) {
    SCOPED_TRACE("key " + printable(entry.key));
    EXPECT_TRUE(store.has_key(entry.key));
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      EXPECT_EQ(store.find_int(entry.key), *number);
      EXPECT_EQ(store.find_string(entry.key), std::nullopt);
    } else {
      EXPECT_EQ(store.find_string(entry.key), std::get<std::string>(entry.value));
      EXPECT_EQ(store.find_int(entry.key), std::nullopt);
    }
  }
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end(),
            [](const PrefEntry& a, const PrefEntry& b) { return byte_less(a.key, b.key); });
  const auto listed = store.entries();
  // Fatal, because the loop below indexes both lists by the size of one.
  ASSERT_EQ(listed.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(listed[i].key, sorted[i].key) << "at " << i;
    EXPECT_EQ(listed[i].value, sorted[i].value) << "at " << i;
  }
}

TYPED_TEST(PrefStoreTest, AbsentEntriesReadAsTheDefault) {
  PrefStore& store = this->store();
  EXPECT_EQ(store.get_int("missing", 7), 7);
  EXPECT_EQ(store.get_string("missing", "fallback"), "fallback");
  EXPECT_EQ(store.get_string("missing"), "");
  EXPECT_FALSE(store.has_key("missing"));
  EXPECT_TRUE(store.entries().empty());
  store.delete_key("missing");  // deleting nothing is not an error
  EXPECT_TRUE(store.entries().empty());
}

TYPED_TEST(PrefStoreTest, WritingTheOtherTypeReplacesTheEntry) {
  PrefStore& store = this->store();
  store.set_int("volume", 5);
  store.set_string("volume", "loud");
  // A text entry is not converted for an integer read; the caller's default comes back.
  EXPECT_EQ(store.get_int("volume", -1), -1);
  EXPECT_EQ(store.get_string("volume"), "loud");
  this->reopen();
  expect_holds(this->store(), {{"volume", Value(std::string("loud"))}});

  // Back from text to integer, then a second write of the same type: the last value, 9, is the one
  // kept.
  this->store().set_int("volume", -7);
  this->store().set_int("volume", 9);
  EXPECT_EQ(this->store().get_string("volume", "none"), "none");
  this->reopen();
  expect_holds(this->store(), {{"volume", Value(std::int32_t{9})}});
}

TYPED_TEST(PrefStoreTest, ByteKeysAreDistinctSortedAndKept) {
  const auto entries = awkward_entries();
  for (const auto& entry : entries) write(this->store(), entry);
  // Checked before and after reopening, which tells a fault in the live store from one in what it
  // saves.
  expect_holds(this->store(), entries);
  this->reopen();
  expect_holds(this->store(), entries);
}

TYPED_TEST(PrefStoreTest, DeleteKeyRemovesOnlyThatKey) {
  auto entries = awkward_entries();
  for (const auto& entry : entries) write(this->store(), entry);
  // "a" is a prefix of "a\0": deleting it must leave the longer key alone, and the NUL key
  // must not be confused with the empty one.
  for (const std::string& key : {std::string("a"), bytes("\0", 1)}) {
    this->store().delete_key(key);
    EXPECT_FALSE(this->store().has_key(key));
    // The expected list shrinks in step with the store, so the check after reopening also proves
    // that every other key survived.
    std::erase_if(entries, [&](const PrefEntry& e) { return e.key == key; });
  }
  this->reopen();
  expect_holds(this->store(), entries);
  EXPECT_EQ(this->store().get_int("a", 42), 42);
}

TYPED_TEST(PrefStoreTest, DeleteAllEmptiesTheStoreAndItStaysUsable) {
  for (const auto& entry : awkward_entries()) write(this->store(), entry);
  this->store().delete_all();
  EXPECT_TRUE(this->store().entries().empty());
  // The empty key is a real entry in awkward_entries(), so it has to go as well.
  EXPECT_FALSE(this->store().has_key(""));
  // Written after the clearing and before the reopening: finding this entry alone shows that both
  // the clearing and the later write were kept.
  this->store().set_string("after", "yes");
  this->reopen();
  expect_holds(this->store(), {{"after", Value(std::string("yes"))}});
}

}  // namespace
}  // namespace flick
