/*
 * Pins down the stored form of a record: its JSON text is padded, enciphered with triple DES,
 * written as base64 and kept under a name derived from a digest. Small record types with a
 * describe() function supply the exact sizes and missing members that the cases need. The key
 * string is static state shared by all tests, so Init() must come before a record is written or
 * read, and a test that changes the key affects what follows until the next Init().
 */
#include "persistence/SecurePrefsPro2.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "persistence/GameData.h"
#include "platform/core/text_utf.h"
#include "support/test_world.h"

namespace flick {
namespace {

// A record whose JSON text is exactly 16 bytes: {"abcdefghij":1}
struct Sixteen {
  std::int32_t abcdefghij = 1;
  static void describe(RecordFields<Sixteen>& d) { d.member("abcdefghij", &Sixteen::abcdefghij); }
};

// The smallest record there is; its JSON has braces and nothing between them.
struct NoMembers {
  static void describe(RecordFields<NoMembers>&) {}
};

// The record as it was before "bonus" was added, and after.
struct Before {
  std::int32_t level = 4;
  static void describe(RecordFields<Before>& d) { d.member("level", &Before::level); }
};
struct After {
  // Differs from the 7 that the test stores, so a level that was read can be told from one left at
  // its default.
  std::int32_t level = 1;
  std::int32_t bonus = 42;
  // Ten flags by default against three in FewFlags, which shows whether a stored array replaces
  // the default or is merged into it.
  std::optional<std::vector<bool>> flags = std::vector<bool>(10, true);
  static void describe(RecordFields<After>& d) {
    d.member("level", &After::level).member("bonus", &After::bonus).member("flags", &After::flags);
  }
};
struct FewFlags {
  std::optional<std::vector<bool>> flags = std::vector<bool>{false, true, false};
  static void describe(RecordFields<FewFlags>& d) { d.member("flags", &FewFlags::flags); }
};

class SecurePrefsTest : public ::testing::Test {
 protected:
  // Runs before each test, so a key changed or cleared by an earlier test doesn't carry over.
  void SetUp() override { SecurePrefsPro2::Init("ZQ8P"); }
  testing::TestWorld world;
  PrefStore& prefs() { return world.prefs(); }
};

// Digest bytes that form no valid UTF-8 become U+FFFD, so a name can't be turned back into its
// digest. For "gameData" eleven units take one byte each and five replacements take three, 11 + 15
// = 26 bytes in the store.
TEST_F(SecurePrefsTest, EntryNamesAreTheDigestDecodedWithReplacement) {
  EXPECT_EQ(SecurePrefsPro2::entry_name_units("gameData"),
            (std::u16string{0x003E, 0x0040, 0xFFFD, 0x004F, 0x0065, 0x004B, 0x005D, 0xFFFD, 0x0013, 0x0054, 0x0049,
                            0x0000, 0xFFFD, 0x0053, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(SecurePrefsPro2::entry_name_units(""),
            (std::u16string{0xFFFD, 0x001D, 0xFFFD, 0x064F, 0x0000, 0xFFFD, 0x0004, 0xFFFD, 0xFFFD, 0x0009, 0xFFFD,
                            0xFFFD, 0xFFFD, 0x0042, 0x007E}));
  // In the store the name lies as its UTF-8 bytes, NUL included.
  SecurePrefsPro2::SetClass("gameData", Sixteen{});
  const auto entries = prefs().entries();
  // Must stop the test on failure, because entries[0] is read next.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, utf16_to_utf8(SecurePrefsPro2::entry_name_units("gameData")));
  EXPECT_EQ(entries[0].key.size(), 16u + 5 * 2);  // five U+FFFD take three bytes each
}

// Padding is added even when the text already fills whole 8-byte blocks: 16 bytes of JSON plus 8
// of padding make 24, and base64 turns 24 bytes into 32 characters with no "=" at the end.
TEST_F(SecurePrefsTest, SixteenBytesOfJsonTakeAWholeBlockOfPadding) {
  SecurePrefsPro2::SetClass("r", Sixteen{});
  const std::string value = prefs().get_string(SecurePrefsPro2::entry_name("r"));
  EXPECT_EQ(value.size(), 32u);
  auto cipher = crypto::base64_decode(value);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->size(), 24u);
  EXPECT_EQ(SecurePrefsPro2::decipher(value), R"({"abcdefghij":1})");
  // The key is the MD5 of the key string, the cipher the two-key bundle, ECB.
  EXPECT_EQ(*crypto::triple_des_ecb_decrypt(crypto::md5("ZQ8P"), *cipher), R"({"abcdefghij":1})");
}

TEST_F(SecurePrefsTest, RoundTripsARecordMemberByMember) {
  GameData g;
  g.gold = 999;
  g.cash = -5;
  // Quotes, a non-Latin letter and "<" check that the JSON text escapes and restores the name
  // exactly.
  g.playerName = "Player_0.0166667 \"한\" <";
  g.playerLevel = 29;
  // Has an exact float value, so comparing with == after the trip through text is fair.
  g.playerExp = 94999.5f;
  g.MAX_SCORE = 12;
  g.Inven = std::vector<Item_Array>{{1, 2, 3, 4}};
  g.stageClear = std::vector<std::int32_t>{3, 0};
  (*g.Skin_Bool)[7] = true;
  g.Equiped_Skin = 8;
  SecurePrefsPro2::SetClass("gameData", g);
  EXPECT_TRUE(SecurePrefsPro2::HasKey("gameData"));
  EXPECT_EQ(SecurePrefsPro2::GetClass<GameData>("gameData"), g);
}

// The game-data entry as a player's store holds it after the reference match, written by a build
// on another crypto library: this build writes the same bytes and reads them back.
TEST_F(SecurePrefsTest, WritesAndReadsTheStoredReferenceRecordByteForByte) {
  // The whole file is compared, so it must hold the base64 text alone, without a newline at the
  // end.
  std::ifstream in(std::string(FLICK_TEST_DATA_DIR) + "/persistence_assets/reference_game_data.b64");
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(stored.empty());
  GameData g;
  g.playerName = "D4335040437C";
  g.MAX_SCORE = 2;
  SecurePrefsPro2::SetClass("gameData", g);
  EXPECT_EQ(prefs().get_string(SecurePrefsPro2::entry_name("gameData")), stored);
  // Puts the file's own text in place, so the read below tests those bytes even if the comparison
  // above has failed.
  prefs().set_string(SecurePrefsPro2::entry_name("gameData"), stored);
  EXPECT_EQ(SecurePrefsPro2::GetClass<GameData>("gameData"), g);
}

TEST_F(SecurePrefsTest, AnotherKeyStringCannotReadTheRecord) {
  SecurePrefsPro2::SetClass("gameData", GameData{});
  // Only the key string changes; the stored entry stays as it was. The wrong key yields bytes
  // whose end isn't valid padding, and that is the error expected here.
  SecurePrefsPro2::Init("ZQ8Q");
  try {
    SecurePrefsPro2::GetClass<GameData>("gameData");
    // FAIL() returns from the test instead of throwing, so the catch below can't swallow it.
    FAIL() << "read under another key";
  } catch (const SecurePrefsError& e) {
    EXPECT_NE(std::string(e.what()).find("bad padding"), std::string::npos) << e.what();
  }
  SecurePrefsPro2::Init("ZQ8P");
  EXPECT_NO_THROW(SecurePrefsPro2::GetClass<GameData>("gameData"));
}

TEST_F(SecurePrefsTest, MissingMembersKeepConstructorValuesAndArraysKeepTheirStoredLength) {
  SecurePrefsPro2::SetClass("r", Before{7});
  // The entry holds only "level": 7 is read from it, while bonus and flags stay as the constructor
  // of After set them.
  const After after = SecurePrefsPro2::GetClass<After>("r");
  EXPECT_EQ(after.level, 7);
  EXPECT_EQ(after.bonus, 42);
  EXPECT_EQ(after.flags->size(), 10u);
  // Overwrites the same entry, so the level of 7 is gone and the next read falls back to 1.
  SecurePrefsPro2::SetClass("r", FewFlags{});
  const After fewer = SecurePrefsPro2::GetClass<After>("r");
  EXPECT_EQ(*fewer.flags, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(fewer.level, 1);
}

TEST_F(SecurePrefsTest, ARecordWithNoMembersIsStoredAsAnEmptyObject) {
  SecurePrefsPro2::SetClass("nothing", NoMembers{});
  EXPECT_EQ(SecurePrefsPro2::decipher(prefs().get_string(SecurePrefsPro2::entry_name("nothing"))), "{}");
}

TEST_F(SecurePrefsTest, DeleteKeyAndDeleteAll) {
  prefs().set_int("Language", 3);
  prefs().set_string("VERSION", "1.0.0");
  SecurePrefsPro2::SetClass("gameData", GameData{});
  SecurePrefsPro2::SetClass("other", Sixteen{});
  SecurePrefsPro2::DeleteKey("gameData");
  EXPECT_FALSE(SecurePrefsPro2::HasKey("gameData"));
  EXPECT_TRUE(SecurePrefsPro2::HasKey("other"));
  EXPECT_TRUE(prefs().has_key("Language"));
  // Stored again so that DeleteAll() has this record to remove as well as "other".
  SecurePrefsPro2::SetClass("gameData", GameData{});
  SecurePrefsPro2::DeleteAll();
  EXPECT_FALSE(SecurePrefsPro2::HasKey("gameData"));
  EXPECT_FALSE(SecurePrefsPro2::HasKey("other"));
  EXPECT_TRUE(prefs().entries().empty());  // the plain entries are gone too
}

TEST_F(SecurePrefsTest, FailuresLeaveTheStoreAsItWas) {
  // With no key set both calls must throw, and SetClass() must do so before it writes, as the
  // empty store shows.
  SecurePrefsPro2::secret.reset();
  EXPECT_THROW(SecurePrefsPro2::SetClass("gameData", GameData{}), SecurePrefsError);
  EXPECT_THROW(SecurePrefsPro2::GetClass<GameData>("gameData"), SecurePrefsError);
  EXPECT_TRUE(prefs().entries().empty());
  SecurePrefsPro2::Init("ZQ8P");
  EXPECT_THROW(SecurePrefsPro2::GetClass<GameData>("absent"), SecurePrefsError);  // reads as ""
  const std::string name = SecurePrefsPro2::entry_name("gameData");
  // "%" is not a base64 character, so the read fails at decoding; the text must still be there
  // afterwards.
  prefs().set_string(name, "%%%%");
  EXPECT_THROW(SecurePrefsPro2::GetClass<GameData>("gameData"), SecurePrefsError);
  EXPECT_EQ(prefs().get_string(name), "%%%%");
}

}  // namespace
}  // namespace flick
