/*
 * Tests the CSV reader, the integer parser and the row builders by direct calls, without a scene.
 * Text goes through CSVLoad_Text, which hands the fields of each data line to a callback; split
 * collects them so whole results can be compared. A TableRowError describes one bad line or cell,
 * and CSVLoad_Text passes it on as a TableLoadError that adds the line number. The row tests skip
 * the reader and give field lists straight to AddRefLanguage and AddRefCharacter.
 */
#include <gtest/gtest.h>

#include "localisation/MADUtils.h"
#include "localisation/TableRows.h"

namespace flick {
namespace {

using Lines = std::vector<std::vector<std::string>>;

// A load error passes through to the caller, so the lines gathered up to then are lost here; the
// test on bad lines uses its own callback to keep them.
Lines split(std::string_view text) {
  Lines lines;
  MADUtils::CSVLoad_Text(text, [&](const std::vector<std::string>& f) { lines.push_back(f); });
  return lines;
}

TEST(TableFormat, CutsAtLineFeedsAndCommasOnlyAndSkipsTheHeader) {
  EXPECT_TRUE(split("KEY,EN").empty()) << "a header alone holds no data line";
  EXPECT_TRUE(split("").empty());
  // Every piece after the header is a data line, but a final line feed ends the file.
  EXPECT_EQ(split("H\n1,a\n"), (Lines{{"1", "a"}}));
  // Just one final line feed is taken as the end of the file. The second leaves an empty line,
  // which arrives as one empty field and not as no fields.
  EXPECT_EQ(split("H\n1,a\n\n"), (Lines{{"1", "a"}, {""}}));
  EXPECT_TRUE(split("H\n").empty());
  EXPECT_THROW(split("H\r1,a\r"), TableLoadError) << "carriage returns only";
  // A carriage return is an ordinary character: it stays at the end of the last field.
  EXPECT_EQ(split("H\r\n1,a,b\r\n2,c,d"), (Lines{{"1", "a", "b\r"}, {"2", "c", "d"}}));
  // Empty fields stay in place; nothing is trimmed; quotes are ordinary characters, so a comma
  // inside quotes still splits the cell.
  EXPECT_EQ(split("H\n,, x ,\"a,b\""), (Lines{{"", "", " x ", "\"a", "b\""}}));
}

TEST(TableFormat, ReportsTheLineNumberOfTheFirstBadLineAndKeepsEarlierRows) {
  Lines seen;
  try {
    // The third data line throws. The "4" after it does not reach the callback, while the rows
    // handed over before it stay with the caller.
    MADUtils::CSVLoad_Text("H\n1\n2\nbad\n4", [&](const std::vector<std::string>& f) {
      if (f[0] == "bad") throw TableRowError("bad line");
      seen.push_back(f);
    });
    FAIL() << "the bad line must stop the loading";
  } catch (const TableLoadError& e) {
    EXPECT_EQ(e.line(), 4);  // the header is line 1
    EXPECT_STREQ(e.what(), "bad line");
  }
  EXPECT_EQ(seen, (Lines{{"1"}, {"2"}}));
  // A null first argument must give the loader's own error type, so callers need a single catch
  // for it and for bad text.
  EXPECT_THROW(MADUtils::CSVLoad(nullptr, [](const std::vector<std::string>&) {}), TableLoadError);
}

TEST(TableFormat, ParsesKeysAndIntegersWithBlanksAndSign) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Blanks around the number, one sign and leading zeros are accepted, and "007" is read as
  // decimal. A trailing carriage return counts as a blank, so a number that ends a line in a CRLF
  // file still parses. Both ends of the 32-bit range are valid.
  for (Case c : {Case{"12", 12}, Case{" +12", 12}, Case{"12\r", 12}, Case{"\t-7 ", -7}, Case{"007", 7}, Case{"-0", 0},
                 Case{"2147483647", 2147483647}, Case{"-2147483648", INT32_MIN}}) {
    EXPECT_EQ(MADUtils::ParseInt(c.text, "the key"), c.value) << '"' << c.text << '"';
  }
  // The values 2147483648 and -2147483649 lie one step outside the range, and the twenty-digit one
  // exceeds 64 bits as well, so it must not wrap round to a valid number. The last entry uses
  // full-width digits, which are not ASCII digits.
  for (const char* bad : {"", " ", "+", "-", "1 2", "12a", "0x10", "1.5", "++1", "2147483648", "-2147483649",
                          "99999999999999999999", "１２"}) {
    EXPECT_THROW(MADUtils::ParseInt(bad, "the key"), TableRowError) << '"' << bad << '"';
  }
  auto message = [](const std::string& field, const char* what) -> std::string {
    try {
      MADUtils::ParseInt(field, what);
    } catch (const TableRowError& e) {
      return e.what();
    }
    // Returned when nothing was thrown, so that a missing error shows up as a plain mismatch in
    // the comparisons below.
    return "(no error)";
  };
  EXPECT_EQ(message("", "the key"), "the key \"\" is not a decimal integer");
  EXPECT_EQ(message("2147483648", "BUY_PRICE"), "BUY_PRICE \"2147483648\" lies outside the 32-bit range");
  // Error lines stay one readable line: control characters are escaped, long cells shortened.
  EXPECT_EQ(message("ten\r", "the key"), "the key \"ten\\r\" is not a decimal integer");
  EXPECT_EQ(message(std::string(50, 'x'), "the key"),
            "the key \"" + std::string(40, 'x') + "...\" is not a decimal integer");
  std::string accents = "x";
  // Each é is two bytes in UTF-8, so "x" and 19 of them fill 39 bytes. A cut at 40 would split the
  // twentieth, so the cell is shortened to 39.
  for (int i = 0; i < 30; ++i) accents += "\u00e9";
  EXPECT_EQ(message(accents, "the key"), "the key \"" + accents.substr(0, 39) + "...\" is not a decimal integer")
      << "cut between whole characters";
  // No byte here starts a character, so looking backwards for a boundary finds none and the cut
  // stays at 40 bytes.
  std::string stray(50, '\x84');  // continuation bytes with no character to belong to
  EXPECT_EQ(message(stray, "the key"), "the key \"" + stray.substr(0, 40) + "...\" is not a decimal integer");
}

TEST(TableRows, LanguageRowsNeedElevenFieldsAndUniqueKeys) {
  RefLanguageTable t;
  // Twelve fields are given and eleven are needed; the extra one is dropped. The key is parsed as
  // an integer, so " +12" becomes 12, while the text cells keep their characters, including the
  // carriage return.
  AddRefLanguage(t, {" +12", "en", "ko", "ja", "cn", "tw", "fr", "es", "de", "pt", "ru\r", "ignored"});
  ASSERT_EQ(t.count(12), 1u);
  EXPECT_EQ(t[12].EN, "en");
  EXPECT_EQ(t[12].LANG10, "ru\r");
  for (int k = 0; k <= 9; ++k) EXPECT_FALSE(t[12].column(k).empty());
  // Column 0 is EN, the field after the key, so column 7 is the ninth field of the line.
  EXPECT_EQ(t[12].column(7), "de");

  try {
    AddRefLanguage(t, {"12", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    FAIL();
  } catch (const TableRowError& e) {
    EXPECT_STREQ(e.what(), "the key 12 is already in the table");
  }
  EXPECT_EQ(t[12].EN, "en") << "a duplicate never replaces the first row";
  try {
    AddRefLanguage(t, {"13", "a", "b"});
    FAIL();
  } catch (const TableRowError& e) {
    EXPECT_STREQ(e.what(), "the line has 3 fields; a language row needs 11");
  }
  EXPECT_EQ(t.size(), 1u);
}

TEST(TableRows, CharacterRowsReadTheirIntegerFields) {
  RefCharacterTable t;
  // Integer cells allow blanks and a sign as keys do, so " 800" is 800 and "+3" is 3; NAME and ETC
  // are kept as written.
  AddRefCharacter(t, {"5", "Space Boom", "105", "2", "0", " 800", "-1", "+3", "note\r"});
  const RefCharacter& r = t.at(5);
  EXPECT_EQ(r.NAME, "Space Boom");
  EXPECT_EQ((std::vector<int>{r.NAME_INT, r.RARE, r.BUY_TYPE, r.BUY_PRICE, r.SP_INDEX, r.SP_VALUE}),
            (std::vector<int>{105, 2, 0, 800, -1, 3}));
  EXPECT_EQ(r.ETC, "note\r");
  // An empty integer cell is not a number.
  try {
    // The error names the column, so the bad cell can be found in a row of several integers.
    AddRefCharacter(t, {"6", "x", "1", "1", "0", "", "0", "0", ""});
    FAIL();
  } catch (const TableRowError& e) {
    EXPECT_STREQ(e.what(), "BUY_PRICE \"\" is not a decimal integer");
  }
  EXPECT_THROW(AddRefCharacter(t, {"7", "x", "1", "1", "0", "1", "0", "0"}), TableRowError) << "8 fields";
  // Neither the row with the empty cell nor the short one may leave a partly filled entry behind.
  EXPECT_EQ(t.size(), 1u);
}

}  // namespace
}  // namespace flick
