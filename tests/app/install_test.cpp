// The installed game: `cmake --install` into a temporary prefix, then the menu entry's command run
// as a desktop would run it. The installed game must find everything it needs in the prefix — its
// assets with no --assets, the window and HTTP modules in lib/flickgame — and nothing in the source
// or build tree. The Debian package's check packs the build with CPack and reads the control file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/process.h"
#include "support/screenshot.h"

#ifndef FLICK_BUILD_DIR
#error "FLICK_BUILD_DIR names the build folder to install"
#endif

namespace flick::testing {
namespace {

namespace fs = std::filesystem;

// The command line of the environment a desktop session gives the game: the prefix's bin first on
// PATH, and none of the variables the build tree's tests use to point the game at the build.
std::string desktop_env(const std::string& prefix, const std::string& home) {
  return "env -u FLICK_MODULE_DIR PATH='" + prefix + "/bin:/usr/bin:/bin' HOME='" + home + "' XDG_DATA_HOME='" + home +
         "/data' XDG_STATE_HOME='" + home + "/state' LC_ALL=C.UTF-8 ";
}

// The Exec line of the [Desktop Entry] group, with its field codes (%f, %U, ...) dropped.
std::string desktop_exec(const std::string& text) {
  std::istringstream in(text);
  std::string line, group, exec;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') group = line;
    if (group == "[Desktop Entry]" && line.rfind("Exec=", 0) == 0) exec = line.substr(5);
  }
  std::string out;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '%' && i + 1 < exec.size()) {
      if (exec[i + 1] == '%') out += '%';
      ++i;
      continue;
    }
    out += exec[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string desktop_key(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// Width and height from a PNG file's header, or 0 × 0.
std::pair<int, int> png_size(const std::string& path) {
  std::string b = read_text_file(path);
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be = [&](std::size_t at) {
    return static_cast<int>((static_cast<unsigned char>(b[at]) << 24) | (static_cast<unsigned char>(b[at + 1]) << 16) |
                            (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]));
  };
  return {be(16), be(20)};
}

class FeedServer : public LoopbackServer {
 public:
  FeedServer() {
    server().Get("/feed.json", [this](const httplib::Request&, httplib::Response& r) {
      ++requests;
      r.set_content(R"({"entities": []})", "application/json");
    });
    start();
  }
  ~FeedServer() { stop(); }
  std::atomic<int> requests{0};
};

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    prefix_ = dir_->file("usr");
    install_ = run_process("'" FLICK_CMAKE_COMMAND "' --install '" FLICK_BUILD_DIR "' --prefix '" + prefix_ + "'");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_.exit_code, 0) << install_.output; }

  // The menu entry's command with ARGS appended, run from a folder outside both trees.
  ProcessResult run_entry(const std::string& args, const std::string& extra_env = {}) {
    std::string entry = read_text_file(prefix_ + "/share/applications/flickgame.desktop");
    std::string exec = desktop_exec(entry);
    EXPECT_FALSE(exec.empty()) << entry;
    fs::create_directories(dir_->file("home"));
    return run_process("cd '" + dir_->path() + "' && " + desktop_env(prefix_, dir_->file("home")) + extra_env + " " +
                       exec + " " + args);
  }

  static TempDir* dir_;
  static std::string prefix_;
  static ProcessResult install_;
};
TempDir* Installed::dir_ = nullptr;
std::string Installed::prefix_;
ProcessResult Installed::install_;

TEST_F(Installed, PutsTheGameWhereADesktopFindsIt) {
  for (const char* file :
       {"bin/flickgame", "bin/flickgame-services", "lib/flickgame/libflick_window.so", "lib/flickgame/libflick_curl.so",
        "share/flickgame/assets/settings.json", "share/flickgame/assets/scenes/Opening.scene",
        "share/flickgame-services/services.json", "share/applications/flickgame.desktop"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + file)) << file;
  EXPECT_EQ(::access((prefix_ + "/bin/flickgame").c_str(), X_OK), 0);
  EXPECT_EQ(::access((prefix_ + "/bin/flickgame-services").c_str(), X_OK), 0);

  std::string entry = read_text_file(prefix_ + "/share/applications/flickgame.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  EXPECT_EQ(desktop_key(entry, "Type"), "Application");
  EXPECT_FALSE(desktop_key(entry, "Name").empty());
  EXPECT_NE(desktop_key(entry, "Categories").find("Game;"), std::string::npos);
  // The icon is named by theme name and found in every size of the hicolor theme.
  std::string icon = desktop_key(entry, "Icon");
  ASSERT_EQ(icon, "flickgame");
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::string n = std::to_string(size);
    std::string path = prefix_ + "/share/icons/hicolor/" + n + "x" + n + "/apps/" + icon + ".png";
    EXPECT_EQ(png_size(path), std::make_pair(size, size)) << path;
  }
}

TEST_F(Installed, TheMenuEntryStartsTheGameOnTheInstalledAssets) {
  ProcessResult run = run_entry("--headless --seconds 1 --prefs :memory: --network-country us");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;

  // The assets it read are the prefix's: a fault put into them alone is what --validate reports.
  ProcessResult clean = run_entry("--validate");
  EXPECT_EQ(clean.exit_code, 0) << clean.output;
  std::string broken = prefix_ + "/share/flickgame/assets/scenes/Broken.scene";
  { std::ofstream(broken) << "{\"objects\": [{\"name\": \"X\", \"components\": [{\"type\": \"NoSuchType\"}]}]}\n"; }
  ProcessResult faulty = run_entry("--validate");
  fs::remove(broken);
  EXPECT_NE(faulty.exit_code, 0) << faulty.output;
  EXPECT_NE(faulty.output.find("Broken"), std::string::npos) << faulty.output;
}

TEST_F(Installed, TheInstalledGameOpensItsModulesFromThePrefix) {
  // The window module: a screenshot opens it. The executable's own folder (bin/) holds none, and
  // no FLICK_MODULE_DIR points at the build: only lib/flickgame can serve it.
  std::string shot = dir_->file("shot.png");
  ProcessResult window = run_entry("--seconds 0.5 --prefs :memory: --network-country us --screenshot '" + shot + "'",
                                   windowed_env(dir_->file("home/state")));
  EXPECT_EQ(window.exit_code, 0) << window.output;
  EXPECT_GT(png_size(shot).first, 0) << window.output;

  // The HTTP module: a download from a loopback server, on test assets with the feed screen.
  FeedServer server;
  std::string trace = dir_->file("feed.txt");
  ProcessResult feed = run_entry("--headless --frames 30 --prefs :memory: --assets '" FLICK_TEST_DATA_DIR
                                 "/install' --scene Feed --set feed_base=" +
                                 server.url("/") + " --trace '" + trace + "'");
  EXPECT_EQ(feed.output.find("no HTTP client"), std::string::npos) << feed.output;
  EXPECT_EQ(server.requests.load(), 1) << feed.output;
  EXPECT_NE(read_text_file(trace).find("http_done " + server.url("/feed.json") + " 200"), std::string::npos)
      << read_text_file(trace);
}

// The Debian packages: built with CPack from this build, their control files declare what the
// game and its modules link, and the game unpacked from its package starts.
TEST(DebianPackage, DeclaresTheLibrariesOfTheGameAndItsModules) {
  // CPack reads the binaries' dependencies with dpkg-shlibdeps, which it finds ELF files for with file.
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0 || ::access("/usr/bin/dpkg-shlibdeps", X_OK) != 0 ||
      ::access("/usr/bin/file", X_OK) != 0)
    GTEST_SKIP() << "dpkg-deb, dpkg-shlibdeps or file is not installed: the Debian package is not built";
  TempDir dir;
  ProcessResult pack = run_process(
      "cd '" + dir.path() +
      "' && '" FLICK_CPACK_COMMAND "' -G DEB --config '" FLICK_BUILD_DIR "/CPackConfig.cmake' -B '" + dir.path() + "'");
  ASSERT_EQ(pack.exit_code, 0) << pack.output;
  std::string game_deb, services_deb;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    if (name.rfind("flickgame_", 0) == 0 && e.path().extension() == ".deb") game_deb = e.path().string();
    if (name.rfind("flickgame-services_", 0) == 0 && e.path().extension() == ".deb") services_deb = e.path().string();
  }
  ASSERT_FALSE(game_deb.empty()) << pack.output;
  ASSERT_FALSE(services_deb.empty()) << pack.output;

  ProcessResult depends = run_process("dpkg-deb -f '" + game_deb + "' Depends");
  ASSERT_EQ(depends.exit_code, 0) << depends.output;
  // The game itself and each module (window, HTTP, fonts, pictures) bring their own.
  for (const char* package : {"libc6", "libsqlite3", "libssl3", "libpng16", "libjpeg62-turbo", "libfontconfig1",
                              "libsdl2-2.0-0", "libcurl4", "fonts-noto-core", "fonts-noto-cjk"})
    EXPECT_NE(depends.output.find(package), std::string::npos) << package << " not in: " << depends.output;
  ProcessResult services = run_process("dpkg-deb -f '" + services_deb + "' Depends");
  EXPECT_NE(services.output.find("libhiredis"), std::string::npos) << services.output;
  EXPECT_EQ(services.output.find("libsdl2"), std::string::npos) << services.output;

  // Unpacked where dpkg would put it (under a root of its own), the game runs from /usr.
  std::string root = dir.file("root");
  ProcessResult unpack = run_process("dpkg-deb -x '" + game_deb + "' '" + root + "'");
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  EXPECT_TRUE(fs::is_regular_file(root + "/usr/share/applications/flickgame.desktop"));
  for (const char* module : {"window", "curl", "fontconfig", "png"})
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/lib/flickgame/libflick_" + module + ".so")) << module;
  fs::create_directories(dir.file("home"));
  std::string run_packed = "cd '" + dir.path() + "' && " + desktop_env(root + "/usr", dir.file("home"));
  ProcessResult run =
      run_process(run_packed + "flickgame --headless --seconds 1 --prefs :memory: --network-country us");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The packed game is stripped: the window module must still find the game's code in it.
  std::string shot = dir.file("shot.png");
  ProcessResult window =
      run_process(run_packed + windowed_env(dir.file("home/state")) +
                  " flickgame --seconds 0.5 --prefs :memory: --network-country us --screenshot '" + shot + "'");
  EXPECT_EQ(window.exit_code, 0) << window.output;
  EXPECT_GT(png_size(shot).first, 0) << window.output;
}

}  // namespace
}  // namespace flick::testing
