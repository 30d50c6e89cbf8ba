#include "platform/runtime/link_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/desktop/xdg_open_link_handler.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

const std::string kStore = "https://play.google.com/store/apps/details?id=";

TEST(LinkOpener, AcceptsOnlyPlainWebAddressesAndTurnsStoreAddressesIntoTheStorePage) {
  struct Case {
    std::string address;
    const char* reason;  // nullptr: accepted
    // What LinkDecision::address must hold, empty for a refusal.
    std::string opened;
  } cases[] = {
      {"https://example.com/a?b=1&c=2#top", nullptr, "https://example.com/a?b=1&c=2#top"},
      {"HTTP://Example.com", nullptr, "HTTP://Example.com"},
      {"market://details?id=com.example.game_2", nullptr, kStore + "com.example.game_2"},
      {"https://x.test/" + std::string(2048 - 15, 'a'), nullptr, "https://x.test/" + std::string(2048 - 15, 'a')},
      {"https://x.test/" + std::string(2048 - 14, 'a'), "length", ""},
      {"file:///etc/passwd", "scheme", ""},
      {"javascript:alert(1)", "scheme", ""},
      {"intent://x#Intent;end", "scheme", ""},
      {"", "scheme", ""},
      {"-https://x.test", "dash", ""},
      {"--help", "dash", ""},
      {"https://x.test/a b", "character", ""},
      {"https://x.test/\ta", "character", ""},
      {"https://x.test/\n--new-window", "character", ""},
      {std::string("https://x.test/\0", 16), "character", ""},
      {"https://x.test/\x7f", "character", ""},
      {"https://x.test/\xc2\x85", "character", ""},
      {"https:///path", "host", ""},
      {"http://services.embedded.invalid/v1/board", "embedded", ""},
      {"market://details?id=", "store_id", ""},
      {"market://details?id=com.x;rm", "store_id", ""},
      {"market://details?id=a/../b", "store_id", ""},
      {"market://details?id=a&b=c", "store_id", ""},
  };
  for (const Case& c : cases) {
    LinkDecision d = check_link(c.address, kStore);
    EXPECT_EQ(d.accepted, c.reason == nullptr) << c.address;
    EXPECT_EQ(d.reason, c.reason ? c.reason : "") << c.address;
    EXPECT_EQ(d.address, c.opened) << c.address;
  }
  // The store base goes through a check of its own: a well-formed store id is still refused when
  // the base is empty or is not a web address.
  EXPECT_EQ(check_link("market://details?id=com.x", "").reason, "store_base");
  EXPECT_EQ(check_link("market://details?id=com.x", "file:///tmp/").reason, "store_base");
}

// Every trace event as "EVENT ARGS".
class ListTrace : public Trace {
 public:
  // The arguments are views, so they are copied into a string that outlives the call.
  void event(std::string_view name, std::string_view args) override {
    lines.push_back(std::string(name) + " " + std::string(args));
  }
  std::vector<std::string> lines;
};

// A stand-in xdg-open first on PATH that writes the arguments of each call, one per line, to a file
// of its own (the calls run side by side, so one shared file could interleave them).
class StandInXdgOpen {
 public:
  StandInXdgOpen() {
    std::string script = dir_.file("xdg-open");
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // before it is made executable. In the script, $$ is the shell's process id, which gives each
    // call its own file name, and the closing mv makes the record appear under that name only when
    // it is whole.
    std::ofstream(script) << "#!/bin/sh\n"
                             "out='"
                          << dir_.path() << "/call.'$$\n"
                          << "echo \"argc=$#\" > \"$out.tmp\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                             "mv \"$out.tmp\" \"$out\"\n";
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned. An unset PATH is
    // kept as empty text.
    old_path_ = path ? path : "";
    ::setenv("PATH", (dir_.path() + ":" + old_path_).c_str(), 1);
  }
  ~StandInXdgOpen() { ::setenv("PATH", old_path_.c_str(), 1); }
  // What each call received, sorted.
  std::vector<std::string> recorded() const {
    std::vector<std::string> calls;
    // The directory also holds the script itself, and a call still being written ends in .tmp;
    // both are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      if (entry.path().filename().string().rfind("call.", 0) == 0 && entry.path().extension() != ".tmp")
        calls.push_back(read_text_file(entry.path().string()));
    // Directory order is unspecified, so the caller sorts its expected calls in the same way.
    std::sort(calls.begin(), calls.end());
    return calls;
  }

 private:
  TempDir dir_;
  std::string old_path_;
};

TEST(LinkOpener, AnAcceptedAddressReachesXdgOpenAsOneArgumentAndARefusedOneReachesNothing) {
  StandInXdgOpen stand_in;
  TestWorld world;
  world.settings().set("store_web_base", kStore);
  ListTrace trace;
  XdgOpenLinkHandler xdg;
  Engine& e = world.engine();
  e.set_trace(&trace);
  e.provide<SystemLinkHandler>(&xdg);
  // Shell syntax in an address is only text to a program started with an argument vector.
  std::string tricky = "https://x.test/?q=$(touch${IFS}/tmp/owned)&r=`id`;ls|cat>y'\"";
  e.open_url(tricky);
  world.run_seconds(1);  // at most one address opens per second
  e.open_url("market://details?id=com.example.game");
  // These come in the same second as the store page, yet are traced with their own reasons and not
  // as repeats: the gate is asked before the time limit.
  e.open_url("--version");
  e.open_url("https://x.test/ --new-window");
  e.open_url("file:///etc/passwd");
  // 306 characters, so that the cut to 200 in both the trace and the log shows.
  std::string long_one = "ftp://" + std::string(300, 'z');
  e.open_url(long_one);
  e.open_url("https://x.test/\r\nSet: 1");
  // The started programs run beside the test; their records can be compared only after they have
  // ended.
  xdg.wait_for_all();
  // Without a handler (a headless run) an accepted address is traced and nothing is started.
  e.provide<SystemLinkHandler>(nullptr);
  world.run_seconds(1);
  e.open_url("https://x.test/headless");
  // The trace is destroyed before the world, so the engine has to let go of it here.
  e.set_trace(nullptr);

  // The count line shows that the address arrived whole: had a shell split it, argc would differ
  // from 1.
  std::vector<std::string> calls = {"argc=1\n" + tricky + "\n", "argc=1\n" + kStore + "com.example.game\n"};
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(stand_in.recorded(), calls);
  std::string cut = long_one.substr(0, 200);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "url " + tricky,
                             "url " + kStore + "com.example.game",
                             "url_refused dash --version",
                             "url_refused character https://x.test/ --new-window",
                             "url_refused scheme file:///etc/passwd",
                             "url_refused scheme " + cut,
                             "url_refused character https://x.test/\\x0d\\x0aSet: 1",
                             "url https://x.test/headless",
                         }));
  // Each refusal by the gate is also an error line in the log, with control bytes written as
  // \x0d\x0a so that it stays one line.
  std::vector<std::string> errors;
  for (const std::string& l : world.log())
    if (l.rfind("error: ", 0) == 0) errors.push_back(l);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "error: open_url: refused (dash): --version",
                        "error: open_url: refused (character): https://x.test/ --new-window",
                        "error: open_url: refused (scheme): file:///etc/passwd",
                        "error: open_url: refused (scheme): " + cut,
                        "error: open_url: refused (character): https://x.test/\\x0d\\x0aSet: 1",
                    }));
}

TEST(LinkOpener, OneAddressOpensPerSecondAndARepeatIsAPlainLine) {
  TestWorld world;
  ListTrace trace;
  Engine& e = world.engine();
  e.set_trace(&trace);
  e.open_url("https://x.test/a");
  world.run_seconds(0.5);
  e.open_url("https://x.test/a");  // a second tap on the same picture
  e.open_url("ftp://x.test/");     // refused by the gate, as before
  // One second after the first address but only half a second after the repeat: the limit counts
  // from the last address opened, so a refused one does not prolong it.
  world.run_seconds(0.5);
  e.open_url("https://x.test/b");
  e.set_trace(nullptr);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"url https://x.test/a", "url_refused repeat https://x.test/a",
                                                   "url_refused scheme ftp://x.test/", "url https://x.test/b"}));
  EXPECT_TRUE(world.logged("open_url: an address opened less than a second ago: https://x.test/a is not opened"));
  EXPECT_EQ(std::count_if(world.log().begin(), world.log().end(),
                          [](const std::string& l) { return l.rfind("error: ", 0) == 0; }),
            1)
      << "only the refused scheme";
}

TEST(LinkOpener, AMissingXdgOpenIsOneErrorLine) {
  // With an empty directory as the whole of PATH, the search for xdg-open finds nothing.
  TempDir empty;
  const char* path = std::getenv("PATH");
  std::string old = path ? path : "";
  ::setenv("PATH", empty.path().c_str(), 1);
  TestWorld world;
  XdgOpenLinkHandler xdg;
  world.engine().provide<SystemLinkHandler>(&xdg);
  // No frame is run and nothing is waited for after this, so the failed start has to be in the log
  // when open_url returns.
  world.engine().open_url("https://x.test/");
  ::setenv("PATH", old.c_str(), 1);
  // The handler is destroyed before the world, so it is withdrawn first.
  world.engine().provide<SystemLinkHandler>(nullptr);
  // Fatal, since back() on an empty log is undefined.
  ASSERT_FALSE(world.log().empty());
  EXPECT_EQ(world.log().back(), "error: open_url: cannot start xdg-open: No such file or directory");
}

}  // namespace
}  // namespace flick::testing
