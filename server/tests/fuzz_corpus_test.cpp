// Replays the service dispatcher's fuzz corpus as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services_request_check.h"

// The fuzz target's checks are built into this test directly, so the fuzz folder needs no library of its own in
// the main build.
#include "../../fuzz/services_request_check.cpp"

namespace flick::services::testing {
namespace {

TEST(ServicesFuzzCorpus, EverySeedKeepsTheDispatchersProperties) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::is_directory(FLICK_SERVICES_CORPUS));
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(FLICK_SERVICES_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(fuzz::check_services_requests(bytes.str()), "") << entry.path();
    ++replayed;
  }
  EXPECT_GE(replayed, 6);
}

}  // namespace
}  // namespace flick::services::testing
