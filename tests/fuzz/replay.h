// replay.h — replays a fuzz target's seed corpus as an ordinary test: every regular file of the
// given folders goes through the target's check, which must find nothing wrong.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/process.h"

namespace flick::testing {

inline const std::string kFuzzCorpus = FLICK_TEST_DATA_DIR "/../../fuzz/corpus";

// The number of files replayed.
inline int replay_corpus(const std::vector<std::string>& dirs,
                         const std::function<std::string(std::string_view)>& check) {
  namespace fs = std::filesystem;
  int replayed = 0;
  for (const std::string& dir : dirs) {
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(check(read_text_file(entry.path().string())), "") << entry.path();
      ++replayed;
    }
  }
  return replayed;
}

}  // namespace flick::testing
