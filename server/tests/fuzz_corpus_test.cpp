// Replays the service dispatcher's fuzz corpus as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_head_check.h"
#include "services_request_check.h"

// The fuzz targets' checks are built into this test directly, so the fuzz folder needs no library of its own in
// the main build.
#include "../../fuzz/http_head_check.cpp"
#include "../../fuzz/services_request_check.cpp"

namespace flick::services::testing {
namespace {

// Calls CHECK on every file of FOLDER; how many there were.
template <typename Check>
int replay(const char* folder, Check check) {
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
  if (!fs::is_directory(folder)) return 0;
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(check(bytes.str()), "") << entry.path();
    ++replayed;
  }
  return replayed;
}

TEST(ServicesFuzzCorpus, EverySeedKeepsTheDispatchersProperties) {
  EXPECT_GE(replay(FLICK_SERVICES_CORPUS, fuzz::check_services_requests), 6);
}

TEST(ServicesFuzzCorpus, EverySeedKeepsTheRequestHeadReadersProperties) {
  EXPECT_GE(replay(FLICK_HTTP_HEAD_CORPUS, fuzz::check_http_head), 10);
  // Every way of cutting the seeds into pieces, too.
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(FLICK_HTTP_HEAD_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string input = bytes.str();
    for (int piece = 0; piece < 32 && !input.empty(); ++piece) {
      input[0] = static_cast<char>(piece);
      EXPECT_EQ(fuzz::check_http_head(input), "") << entry.path() << " in pieces of " << piece + 1;
    }
  }
}

}  // namespace
}  // namespace flick::services::testing
