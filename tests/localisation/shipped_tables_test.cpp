/*
 * Loads the shipped language and character tables through a DataTableManager and checks their
 * content. The fixture builds that scene afresh for each test, under language 0 with all language
 * flags on, and the tests then read the manager's row maps. They compare row counts with the raw
 * files, look for empty or badly spaced texts, and follow each skin's NAME_INT from its character
 * row to the language row that names it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "localisation/localisation_world.h"

namespace flick::testing {
namespace {

// Rows whose English text is empty on purpose: the rank suffix after the rank number.
const std::set<int> kEmptyInEnglish = {43};

class ShippedTables : public ::testing::Test {
 protected:
  void SetUp() override {
    w.run_scene(R"({"name": "Tables", "components": [{"type": "DataTableManager",
      "csv_Language": "tables/language.csv", "csv_Character": "tables/character.csv", )" +
                    std::string(kAllFlags) + "}]}",
                0);
  }
  static std::size_t data_lines(const std::string& path) {
    std::ifstream in(std::string(FLICK_ASSETS_DIR) + "/" + path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Counting line feeds gives the number of data lines as long as the file has no final one:
    // "H\n1\n2" has two feeds and two data lines. A final line feed would make the count one too
    // high.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));  // lines after the header
  }
  LocalisationWorld w;
};

TEST_F(ShippedTables, LoadWithoutAnError) {
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(w.errors().empty()) << w.errors().front();
  EXPECT_EQ(w.tables().refLanguage.size(), data_lines("tables/language.csv"));
  EXPECT_EQ(w.tables().refCharacter.size(), data_lines("tables/character.csv"));
}

TEST_F(ShippedTables, EveryRowHasATextInEveryLanguage) {
  for (const auto& [key, row] : w.tables().refLanguage) {
    for (int k = 0; k <= 9; ++k) {
      const std::string& text = row.column(k);
      // A listed row must really be empty in English; its other nine languages still go through
      // the checks below.
      if (k == 0 && kEmptyInEnglish.count(key)) {
        EXPECT_EQ(text, "") << "row " << key;
        continue;
      }
      EXPECT_FALSE(text.empty()) << "row " << key << " language " << k;
      // Cells are never trimmed, so stray blanks or line ends would show on screen.
      EXPECT_EQ(text.find_first_of("\r\n\t"), std::string::npos) << "row " << key << " language " << k;
      // The EXPECT above does not end the test, and front() and back() are undefined on an empty
      // string.
      if (!text.empty()) {
        EXPECT_NE(text.front(), ' ') << "row " << key << " language " << k;
        EXPECT_NE(text.back(), ' ') << "row " << key << " language " << k;
      }
    }
  }
  // The rank suffix reads as a counter word in the CJK languages.
  const RefLanguage& rank = w.tables().refLanguage.at(43);
  EXPECT_EQ((std::vector<std::string>{rank.KO, rank.JP, rank.CN, rank.LANG5}),
            (std::vector<std::string>{"위", "位", "名", "名"}));
}

TEST_F(ShippedTables, EverySkinHasACharacterRowNamedInTheLanguageTable) {
  const auto& chars = w.tables().refCharacter;
  for (int skin = 1; skin <= 23; ++skin) {
    // The ASSERTs on the counts come before the at() calls, which would throw on a missing key and
    // hide which skin is at fault.
    ASSERT_EQ(chars.count(skin), 1u) << "skin " << skin;
    const RefCharacter& c = chars.at(skin);
    EXPECT_GE(c.BUY_PRICE, 0) << "skin " << skin;
    ASSERT_EQ(w.tables().refLanguage.count(c.NAME_INT), 1u) << "skin " << skin;
    EXPECT_EQ(w.tables().refLanguage.at(c.NAME_INT).EN, c.NAME) << "skin " << skin;
  }
}

}  // namespace
}  // namespace flick::testing
