// Replays the table loader's fuzz corpus (its seeds and the shipped tables) as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no
// library of its own in the main build.
#include "../../fuzz/table_loader_check.cpp"

namespace flick::testing {
namespace {

TEST(TableLoaderCorpus, EverySeedKeepsTheLoadersProperties) {
  namespace fs = std::filesystem;
  int replayed = 0;
  for (const std::string& dir :
       {std::string(FLICK_TEST_DATA_DIR "/../../fuzz/corpus/tables"), std::string(FLICK_ASSETS_DIR "/tables")}) {
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = read_text_file(entry.path().string());
      EXPECT_EQ(fuzz::check_table_bytes(bytes), "") << entry.path();
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 8);
}

}  // namespace
}  // namespace flick::testing
