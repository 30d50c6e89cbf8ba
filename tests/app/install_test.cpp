// The installed game: `cmake --install` into a temporary prefix, then the menu entry's command run
// as a desktop would run it. The installed game must find everything it needs in the prefix — its
// assets with no --assets, the window and HTTP modules in lib/flickgame — and nothing in the source
// or build tree. The Debian packages' checks pack the build with CPack (once per test), check them
// with lintian, the desktop and AppStream validators and man, and run the game unpacked from its
// package, as Debian lays games out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/version.h"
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

bool installed(const char* program) { return ::access((std::string("/usr/bin/") + program).c_str(), X_OK) == 0; }

// The desktop's and AppStream's own validators on the menu entry and the metainfo file under ROOT/share.
void expect_desktop_files_validate(const std::string& share) {
  if (installed("desktop-file-validate")) {
    ProcessResult desktop = run_process("desktop-file-validate '" + share + "/applications/flickgame.desktop'");
    EXPECT_EQ(desktop.exit_code, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "");
  }
  if (installed("appstreamcli")) {
    ProcessResult metainfo =
        run_process("appstreamcli validate --no-net '" + share + "/metainfo/com.marlwoods.qvt.metainfo.xml'");
    EXPECT_EQ(metainfo.exit_code, 0) << metainfo.output;
  }
}

TEST_F(Installed, PutsTheGameWhereADesktopFindsIt) {
  for (const char* file :
       {"bin/flickgame", "bin/flickgame-services", "lib/flickgame/libflick_window.so", "lib/flickgame/libflick_curl.so",
        "share/games/flickgame/assets/settings.json", "share/games/flickgame/assets/scenes/Opening.scene",
        "share/flickgame-services/services.json", "share/flickgame-services/redis.conf",
        "share/applications/flickgame.desktop", "share/metainfo/com.marlwoods.qvt.metainfo.xml",
        "share/man/man6/flickgame.6.gz", "share/man/man1/flickgame-services.1.gz", "share/doc/flickgame/copyright",
        "share/doc/flickgame/changelog.gz", "share/icons/hicolor/scalable/apps/flickgame.svg",
        "share/doc/flickgame-services/examples/services.json",
        "share/doc/flickgame-services/examples/flickgame-services.service"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + file)) << file;
  EXPECT_EQ(::access((prefix_ + "/bin/flickgame").c_str(), X_OK), 0);
  EXPECT_EQ(::access((prefix_ + "/bin/flickgame-services").c_str(), X_OK), 0);

  std::string entry = read_text_file(prefix_ + "/share/applications/flickgame.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  EXPECT_EQ(desktop_key(entry, "Type"), "Application");
  EXPECT_EQ(desktop_key(entry, "Name"), "TOP BINS");
  EXPECT_NE(desktop_key(entry, "Categories").find("Game;"), std::string::npos);
  // The icon is named by theme name and found in every size of the hicolor theme.
  std::string icon = desktop_key(entry, "Icon");
  ASSERT_EQ(icon, "flickgame");
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::string n = std::to_string(size);
    std::string path = prefix_ + "/share/icons/hicolor/" + n + "x" + n + "/apps/" + icon + ".png";
    EXPECT_EQ(png_size(path), std::make_pair(size, size)) << path;
  }
  expect_desktop_files_validate(prefix_ + "/share");
}

TEST_F(Installed, TheMenuEntryStartsTheGameOnTheInstalledAssets) {
  ProcessResult run = run_entry("--headless --seconds 1 --prefs :memory: --network-country us");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;

  // The assets it read are the prefix's: a fault put into them alone is what --validate reports.
  ProcessResult clean = run_entry("--validate");
  EXPECT_EQ(clean.exit_code, 0) << clean.output;
  std::string broken = prefix_ + "/share/games/flickgame/assets/scenes/Broken.scene";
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

TEST_F(Installed, WithoutItsAssetsTheGameSaysWhereItLookedAndNeverFallsBackOnTheBuild) {
  ProcessResult version = run_entry("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, "flickgame " + std::string(game_version()) + "\n");

  const std::string assets = prefix_ + "/share/games/flickgame/assets";
  fs::rename(assets, assets + ".away");
  ProcessResult run = run_entry("--headless --seconds 1 --prefs :memory: --network-country us");
  fs::rename(assets + ".away", assets);
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_EQ(run.output, "error: assets folder " + assets + " not found; pass --assets DIR\n");
  EXPECT_EQ(run.output.find(FLICK_SOURCE_DIR), std::string::npos) << "the build's tree is never named";
}

TEST_F(Installed, ThePlayersSaveIsNeverInsideTheInstalledFolders) {
  // Installed into ~/.local, the prefix's share is the player's XDG_DATA_HOME: the save must still
  // be outside every folder the install wrote, so that removing or reinstalling the game keeps it.
  std::set<std::string> folders;
  for (const auto& e : fs::recursive_directory_iterator(prefix_ + "/share"))
    if (!e.is_directory()) folders.insert(e.path().parent_path().string());
  ProcessResult run = run_entry("--headless --seconds 1 --network-country us", "XDG_DATA_HOME='" + prefix_ + "/share'");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string save = prefix_ + "/share/flickgame/prefs.sqlite3";
  ASSERT_TRUE(fs::is_regular_file(save)) << run.output;
  for (const std::string& folder : folders)
    EXPECT_NE(save.rfind(folder + "/", 0), 0u) << save << " is inside " << folder << ", which the install wrote";
}

// A program run in the background for one test, its standard output read line by line; stopped
// (SIGTERM, then waited for) with the object.
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~Background() { stop(); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The next line it writes, without its line feed; empty at its end.
  std::string read_line() {
    char buffer[512];
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return {};
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_) std::fclose(out_);
    out_ = nullptr;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
};

TEST_F(Installed, APublishersServiceServesTheWholePromotionContentFromItsFolder) {
  // flickgame-services --content on the installed sample content: the sheet, the feed and every
  // picture they name come from it, none from the game's embedded origin.
  Background server({prefix_ + "/bin/flickgame-services", "--listen", "127.0.0.1:0", "--config",
                     prefix_ + "/share/flickgame-services/services.json", "--content",
                     prefix_ + "/share/games/flickgame/assets/promotion"});
  const std::string line = server.read_line();
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  const std::string origin = "http://" + line.substr(std::string("listening on ").size());
  const std::string trace = dir_->file("promotion.txt");
  ProcessResult run =
      run_entry("--headless --prefs :memory: --network-country us --seconds 30 --set sheets_base=" + origin +
                " --set feed_base=" + origin + "/files/ --trace '" + trace + "'");
  server.stop();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("SHOW ADS_IMG"), std::string::npos) << run.output;
  std::istringstream events(read_text_file(trace));
  std::string event;
  int pictures = 0;
  while (std::getline(events, event)) {
    if (event.find(" http_") == std::string::npos || event.find("/v1/") != std::string::npos) continue;
    EXPECT_EQ(event.find(" http_fail "), std::string::npos) << event;
    EXPECT_NE(event.find(" " + origin + "/"), std::string::npos) << event;
    if (event.find(" http_done " + origin + "/files/") != std::string::npos &&
        event.find("/data 200 ") != std::string::npos)
      ++pictures;
  }
  EXPECT_GE(pictures, 2) << "the house ad's picture and the feed's: " << read_text_file(trace);
}

// Every option a program's --help lists is in its manual page (packaging/man/), so that the page
// keeps up with the command line.
TEST(ManualPages, NameEveryOptionTheirProgramTakes) {
  struct Page {
    std::string program, page;
  };
  const Page pages[] = {{FLICKGAME_BINARY, "flickgame.6"},
                        {FLICK_BUILD_DIR "/server/flickgame-services", "flickgame-services.1"}};
  for (const Page& p : pages) {
    ProcessResult help = run_process("'" + p.program + "' --help");
    ASSERT_EQ(help.exit_code, 0) << help.output;
    std::string page = read_text_file(FLICK_SOURCE_DIR "/packaging/man/" + p.page);
    ASSERT_FALSE(page.empty()) << p.page;
    // The page writes each "-" of an option as "\-".
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    std::istringstream lines(help.output);
    std::string line;
    int options = 0;
    while (std::getline(lines, line)) {
      std::size_t start = line.find("--");
      if (start == std::string::npos || line.find_first_not_of(" -h,") < start) continue;
      std::size_t end = line.find_first_of(" =", start);
      std::string option = line.substr(start, end - start);
      ++options;
      EXPECT_NE(page.find(option), std::string::npos) << option << " is not in packaging/man/" << p.page;
    }
    EXPECT_GT(options, 3) << help.output;
  }
}

// The Debian packages, built with CPack from this build into a folder of their own.
struct Packages {
  std::string game, services, output;
};

Packages build_packages(TempDir& dir) {
  Packages p;
  ProcessResult pack = run_process(
      "cd '" + dir.path() +
      "' && '" FLICK_CPACK_COMMAND "' -G DEB --config '" FLICK_BUILD_DIR "/CPackConfig.cmake' -B '" + dir.path() + "'");
  p.output = pack.output;
  if (pack.exit_code != 0) return p;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string name = e.path().filename().string();
    if (name.rfind("flickgame_", 0) == 0 && e.path().extension() == ".deb") p.game = e.path().string();
    if (name.rfind("flickgame-services_", 0) == 0 && e.path().extension() == ".deb") p.services = e.path().string();
  }
  return p;
}

// CPack reads the binaries' dependencies with dpkg-shlibdeps and runs file on every file it packs.
bool can_build_packages() { return installed("dpkg-deb") && installed("dpkg-shlibdeps") && installed("file"); }

std::string control_field(const std::string& deb, const std::string& field) {
  ProcessResult r = run_process("dpkg-deb -f '" + deb + "' " + field);
  return r.exit_code == 0 ? r.output : "";
}

// Both packages, from one pack of this build: lintian finds no error or warning; each declares
// what its binaries link and carries the one version; the game, unpacked where dpkg would put it,
// is laid out as Debian lays out games and runs from /usr/games and from its menu entry; both
// manual pages open by name.
TEST(DebianPackage, IsLaidOutAsADebianGameAndRunsFromItsMenuEntry) {
  if (!can_build_packages()) GTEST_SKIP() << "dpkg-deb, dpkg-shlibdeps or file is not installed: no package is built";
  TempDir dir;
  Packages p = build_packages(dir);
  ASSERT_FALSE(p.game.empty()) << p.output;
  ASSERT_FALSE(p.services.empty()) << p.output;

  if (installed("lintian")) {
    ProcessResult lint = run_process("lintian --fail-on error,warning '" + p.game + "' '" + p.services + "'");
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
    EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
    EXPECT_EQ(lint.output.find("\nW: "), std::string::npos) << lint.output;
  }

  // The control files: the version, the Homepage, a synopsis of its own each, what they link.
  for (const std::string& deb : {p.game, p.services}) {
    EXPECT_EQ(control_field(deb, "Version"), std::string(game_version()) + "\n") << deb;
    EXPECT_EQ(control_field(deb, "Homepage").rfind("https://", 0), 0u) << deb;
  }
  std::string game_synopsis = control_field(p.game, "Description");
  std::string services_synopsis = control_field(p.services, "Description");
  game_synopsis = game_synopsis.substr(0, game_synopsis.find('\n'));
  services_synopsis = services_synopsis.substr(0, services_synopsis.find('\n'));
  EXPECT_NE(game_synopsis, services_synopsis);
  EXPECT_NE(services_synopsis.find("leaderboard"), std::string::npos) << services_synopsis;
  std::string description = control_field(p.game, "Description");
  EXPECT_NE(description.find("three balls"), std::string::npos) << description;
  EXPECT_EQ(description.find("keeper"), std::string::npos) << description;
  std::string depends = control_field(p.game, "Depends");
  // The game itself and each module (window, HTTP, fonts, pictures) bring their own.
  for (const char* package :
       {"libc6", "libsqlite3", "libnettle8", "libpng16", "libjpeg62-turbo", "libsdl2-2.0-0", "libsdl2-image",
        "libcurl4", "libfontconfig1", "libstb0", "fonts-noto-core", "fonts-noto-cjk", "libgl1"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " not in: " << depends;
  EXPECT_EQ(depends.find("libhiredis"), std::string::npos) << "only the service talks to Redis: " << depends;
  std::string services_depends = control_field(p.services, "Depends");
  EXPECT_NE(services_depends.find("libsqlite3"), std::string::npos) << services_depends;
  EXPECT_NE(services_depends.find("libhiredis"), std::string::npos) << services_depends;
  EXPECT_EQ(services_depends.find("libsdl2"), std::string::npos) << services_depends;
  // The record's cipher and the service's hashes are nettle's: neither package asks for libcrypto.
  EXPECT_EQ(depends.find("libssl"), std::string::npos) << depends;
  EXPECT_EQ(services_depends.find("libssl"), std::string::npos) << services_depends;
  // Private modules need no ldconfig: the game has no maintainer scripts.
  ProcessResult control = run_process("dpkg-deb -I '" + p.game + "'");
  EXPECT_EQ(control.output.find("postinst"), std::string::npos) << control.output;
  EXPECT_EQ(control.output.find("postrm"), std::string::npos) << control.output;
  // The publisher's settings and the service's config are conffiles, so that an upgrade keeps an edit.
  ProcessResult conffiles = run_process("dpkg-deb -I '" + p.game + "' conffiles");
  EXPECT_EQ(conffiles.output, "/etc/flickgame/settings.json\n/etc/flickgame/settings.json.example\n");
  ProcessResult services_conffiles = run_process("dpkg-deb -I '" + p.services + "' conffiles");
  EXPECT_EQ(services_conffiles.output, "/etc/flickgame-services/services.json\n");

  // Unpacked where dpkg would put them, under a root of their own.
  std::string root = dir.file("root");
  for (const std::string& deb : {p.game, p.services}) {
    ProcessResult unpack = run_process("dpkg-deb -x '" + deb + "' '" + root + "'");
    ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  }
  for (const char* file :
       {"usr/games/flickgame", "usr/lib/flickgame/libflick_window.so", "usr/lib/flickgame/libflick_curl.so",
        "usr/lib/flickgame/libflick_fontconfig.so", "usr/lib/flickgame/libflick_png.so",
        "usr/share/games/flickgame/assets/settings.json", "usr/share/applications/flickgame.desktop",
        "usr/share/icons/hicolor/48x48/apps/flickgame.png", "usr/share/icons/hicolor/scalable/apps/flickgame.svg",
        "usr/share/metainfo/com.marlwoods.qvt.metainfo.xml", "usr/share/doc/flickgame/copyright",
        "usr/bin/flickgame-services", "usr/share/doc/flickgame-services/copyright",
        "lib/systemd/system/flickgame-services.service", "etc/flickgame-services/services.json",
        "usr/share/doc/flickgame-services/examples/nginx-flickgame-services.conf"})
    EXPECT_TRUE(fs::is_regular_file(root + "/" + file)) << file;
  EXPECT_EQ(read_text_file(root + "/etc/flickgame/settings.json"), "{}\n");
  EXPECT_NE(read_text_file(root + "/etc/flickgame/settings.json.example").find("\"store_key\""), std::string::npos);
  EXPECT_FALSE(fs::exists(root + "/usr/bin/flickgame")) << "a game lives in /usr/games";
  EXPECT_FALSE(fs::exists(root + "/usr/share/flickgame")) << "its data in /usr/share/games/flickgame";
  expect_desktop_files_validate(root + "/usr/share");
  if (installed("man")) {
    for (const char* page : {"flickgame", "flickgame-services"}) {
      ProcessResult man = run_process("MANPATH='" + root + "/usr/share/man' MANWIDTH=80 man -P cat " + page);
      EXPECT_EQ(man.exit_code, 0) << man.output;
      EXPECT_NE(man.output.find(std::string(page) + " - "), std::string::npos) << man.output;
    }
  }

  // The game answers --version from /usr/games, and its menu entry starts it there.
  fs::create_directories(dir.file("home"));
  std::string env = "cd '" + dir.path() + "' && " + desktop_env(root + "/usr", dir.file("home")) + "PATH='" + root +
                    "/usr/games:/usr/bin:/bin' ";
  ProcessResult version = run_process(env + "flickgame --version");
  EXPECT_EQ(version.output, "flickgame " + std::string(game_version()) + "\n");
  ProcessResult services_version = run_process(root + "/usr/bin/flickgame-services --version");
  EXPECT_EQ(services_version.output, "flickgame-services " + std::string(game_version()) + "\n");
  std::string exec = desktop_exec(read_text_file(root + "/usr/share/applications/flickgame.desktop"));
  ProcessResult run = run_process(env + exec + " --headless --seconds 1 --prefs :memory: --network-country us");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;
  // The packed game is stripped: the window module must still find the game's code in it.
  std::string shot = dir.file("shot.png");
  ProcessResult window =
      run_process(env + windowed_env(dir.file("home/state")) + " " + exec +
                  " --seconds 0.5 --prefs :memory: --network-country us --screenshot '" + shot + "'");
  EXPECT_EQ(window.exit_code, 0) << window.output;
  EXPECT_GT(png_size(shot).first, 0) << window.output;
}

// A scratch dpkg database and root of its own, for installing packages as a system would.
class ScratchDpkg {
 public:
  explicit ScratchDpkg(const std::string& root) : root_(root) {
    fs::create_directories(root + "/var/lib/dpkg/updates");
    fs::create_directories(root + "/var/lib/dpkg/info");
    std::ofstream(root + "/var/lib/dpkg/status").flush();
    std::ofstream(root + "/var/lib/dpkg/available").flush();
  }
  // The packages' dependencies are not in the scratch database: they are the host's.
  ProcessResult install(const std::string& deb) {
    return run_process("dpkg --instdir='" + root_ + "' --admindir='" + root_ + "/var/lib/dpkg' --log=/dev/null " +
                       "--force-depends --force-not-root -i '" + deb + "'");
  }
  std::string installed_version(const std::string& package) {
    ProcessResult r = run_process("dpkg-query --admindir='" + root_ + "/var/lib/dpkg' -W -f='${Version}' " + package);
    return r.exit_code == 0 ? r.output : "";
  }

 private:
  std::string root_;
};

// The next version of a package: the same files, one shipped file changed (EDIT on the unpacked
// tree), a higher version in its control file.
std::string next_version(TempDir& dir, const std::string& deb, const std::string& version,
                         const std::function<void(const std::string&)>& edit) {
  std::string raw = dir.file("next");
  EXPECT_EQ(run_process("dpkg-deb -R '" + deb + "' '" + raw + "'").exit_code, 0);
  std::string control = read_text_file(raw + "/DEBIAN/control");
  const std::string old_line = "Version: " + std::string(game_version()) + "\n";
  EXPECT_NE(control.find(old_line), std::string::npos) << control;
  control.replace(control.find(old_line), old_line.size(), "Version: " + version + "\n");
  std::ofstream(raw + "/DEBIAN/control") << control;
  edit(raw);
  EXPECT_EQ(run_process("cd '" + raw + "' && find usr -type f -exec md5sum {} + > DEBIAN/md5sums").exit_code, 0);
  std::string next = dir.file("next.deb");
  ProcessResult built = run_process("dpkg-deb --root-owner-group -b '" + raw + "' '" + next + "'");
  EXPECT_EQ(built.exit_code, 0) << built.output;
  return next;
}

// A publisher's /etc/flickgame/settings.json survives an upgrade and still wins over the shipped
// settings, which the upgrade replaced: version N installed into a scratch dpkg root, the file
// edited, N+1 installed over it.
TEST(DebianPackage, AnUpgradeKeepsThePublishersSettingsAndTheyStayInEffect) {
  if (!can_build_packages()) GTEST_SKIP() << "dpkg-deb, dpkg-shlibdeps or file is not installed: no package is built";
  TempDir dir;
  Packages p = build_packages(dir);
  ASSERT_FALSE(p.game.empty()) << p.output;
  const std::string next = std::string(game_version()) + "+1";
  // N+1 ships another default for the setting the publisher sets.
  std::string upgrade = next_version(dir, p.game, next, [](const std::string& raw) {
    const std::string shipped = raw + "/usr/share/games/flickgame/assets/settings.json";
    std::string text = read_text_file(shipped);
    const std::string from = "\"https://flickgame.example/privacy\"";
    ASSERT_NE(text.find(from), std::string::npos) << text;
    text.replace(text.find(from), from.size(), "\"https://next.example/privacy\"");
    std::ofstream(shipped) << text;
  });

  const std::string root = dir.file("root");
  ScratchDpkg dpkg(root);
  ProcessResult first = dpkg.install(p.game);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const std::string conffile = root + "/etc/flickgame/settings.json";
  EXPECT_EQ(read_text_file(conffile), "{}\n");
  EXPECT_TRUE(fs::is_regular_file(root + "/etc/flickgame/settings.json.example"));
  const std::string edit = "{\"url_privacy_page\": \"https://publisher.example/privacy\"}\n";
  std::ofstream(conffile) << edit;

  ProcessResult second = dpkg.install(upgrade);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(dpkg.installed_version("flickgame"), next);
  EXPECT_EQ(read_text_file(conffile), edit) << second.output;
  EXPECT_NE(read_text_file(root + "/usr/share/games/flickgame/assets/settings.json").find("next.example"),
            std::string::npos)
      << "the shipped settings are N+1's";

  // The upgraded game, reading that root's /etc: the consent screen's Privacy Policy opens the
  // publisher's page, not N+1's default.
  fs::create_directories(dir.file("home"));
  const std::string input = dir.file("links.input"), trace = dir.file("trace.txt");
  std::ofstream(input) << "5 click UI_0_ALL/UI_CHECKING_GDPR/Privacy\n";
  ProcessResult run = run_process("cd '" + dir.path() + "' && " + desktop_env(root + "/usr", dir.file("home")) +
                                  "FLICK_SYSTEM_CONFIG_DIR='" + root + "/etc/flickgame' '" + root +
                                  "/usr/games/flickgame' --headless --prefs :memory: --network-country de --seconds 6 "
                                  "--input '" +
                                  input + "' --trace '" + trace + "'");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string events = read_text_file(trace);
  EXPECT_NE(events.find(" url https://publisher.example/privacy\n"), std::string::npos) << events;
  EXPECT_EQ(events.find("next.example"), std::string::npos) << events;
}

}  // namespace
}  // namespace flick::testing
