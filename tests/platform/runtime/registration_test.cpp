// Every component written in the source tree is registered in the built game: a game folder the
// build did not pick up, or a file left out of it, fails here instead of as "unknown component
// type" when a scene names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/runtime/registry.h"

namespace flick {
namespace {

namespace fs = std::filesystem;

TEST(Registration, EveryFolderUnderSrcButTheShellIsAGameFolderOfTheBuild) {
  std::set<std::string> built;
  std::istringstream list(FLICK_GAME_FOLDERS);
  for (std::string folder; std::getline(list, folder, ',');) built.insert(folder);
  for (const auto& entry : fs::directory_iterator(FLICK_SOURCE_DIR "/src")) {
    std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name == "app" || name == "platform" || name == "backends") continue;
    EXPECT_TRUE(built.count(name)) << "src/" << name << " is not built as a game folder";
  }
  EXPECT_TRUE(built.count("match") && built.count("persistence")) << FLICK_GAME_FOLDERS;
}

TEST(Registration, EveryComponentInTheSourcesIsRegistered) {
  const std::string macro = "FLICK_COMPONENT(";
  int found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(FLICK_SOURCE_DIR "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos || line.compare(at, macro.size(), macro) != 0) continue;
      std::size_t begin = at + macro.size(), end = line.find(')', begin);
      if (end == std::string::npos) continue;
      std::string type = line.substr(begin, end - begin);
      ++found;
      EXPECT_NE(Registry::instance().find(type), nullptr)
          << type << " (" << fs::relative(entry.path(), FLICK_SOURCE_DIR).string() << ") is not registered";
    }
  }
  EXPECT_GT(found, 20) << "the sources' registrations were not found";
}

}  // namespace
}  // namespace flick
