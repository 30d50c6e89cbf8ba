// The whole game in a real X window (a private Xvfb), played with the pointer as a player plays
// it: from an empty store in an EU country, the splash, the privacy notice accepted, the house
// ad, the feed, the logo, the lobby's PLAY, a match of swipes, the game-over panel's Lobby
// button, the interstitial closed, the lobby again with the new best, the exit panel and Quit.
// Every press is the pointer going down and up where the scene's layout puts the button; a
// picture is kept at each screen (the `shot` verb) and checked for what must be on it. A second
// test presses PLAY with real X pointer events against a window on the real clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/scene_layout.h"
#include "support/screenshot.h"
#include "support/xvfb.h"

namespace flick {
namespace {

using namespace flick::testing;

constexpr float kWidth = 720, kHeight = 1280;  // the game's default logical screen

bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool gold(const std::uint8_t* c) { return c[0] > 200 && c[1] > 160 && c[1] < 230 && c[2] < 120; }
bool salmon(const std::uint8_t* c) { return c[0] > 210 && c[1] > 100 && c[1] < 170 && c[2] > 90 && c[2] < 160; }
bool green(const std::uint8_t* c) { return c[1] > 110 && c[1] > c[0] + 50 && c[1] > c[2] + 40; }
bool red(const std::uint8_t* c) { return c[0] > 130 && c[0] > c[1] + 60 && c[0] > c[2] + 60; }
bool blue(const std::uint8_t* c) { return c[2] > 150 && c[2] > c[0] + 80 && c[2] > c[1] + 30; }
bool light(const std::uint8_t* c) { return c[0] > 200 && c[1] > 205 && c[2] > 210; }
bool navy(const std::uint8_t* c) { return c[2] > c[0] + 15 && c[0] < 50 && c[2] < 110; }
bool dark(const std::uint8_t* c) { return c[0] < 90 && c[1] < 90 && c[2] < 110; }
bool bright(const std::uint8_t* c) { return std::max({c[0], c[1], c[2]}) >= 110; }

std::string scene_file(const std::string& name) { return std::string(FLICK_ASSETS_DIR) + "/scenes/" + name + ".scene"; }
std::string template_file(const std::string& name) {
  return std::string(FLICK_ASSETS_DIR) + "/templates/" + name + ".template";
}

// A widget's rectangle from its file, failing the test when the layout lost it.
LayoutRect widget(const std::string& file, const std::string& path) {
  auto r = SceneLayout(file, kWidth, kHeight).rect(path);
  EXPECT_TRUE(r.has_value()) << path << " in " << file;
  return r.value_or(LayoutRect{});
}

// Pixels of the picture inside `r` (shrunk by `inset` on each side) that pass `pred`, and the
// share of the area they make.
template <class Pred>
int count_in(const Picture& p, const LayoutRect& r, Pred pred, int inset = 0) {
  return p.count(r.left() + inset, r.top(kHeight) + inset, r.right() - inset, r.bottom(kHeight) - inset, pred);
}
template <class Pred>
double share_in(const Picture& p, const LayoutRect& r, Pred pred, int inset = 0) {
  double area = (r.width - 2 * inset) * (r.height - 2 * inset);
  return area > 0 ? count_in(p, r, pred, inset) / area : 0;
}

// An input script built as the player's hand moves: taps at a widget's centre (down, then up
// two frames later), swipes, the back key and pictures.
class Hand {
 public:
  void tap(double t, const LayoutRect& r) {
    line(t, "down " + xy(r.centre_x(), r.centre_y()));
    line(t + 0.04, "up " + xy(r.centre_x(), r.centre_y()));
  }
  void tap_at(double t, float x, float y) {
    line(t, "down " + xy(x, y));
    line(t + 0.04, "up " + xy(x, y));
  }
  void back(double t) { line(t, "key back"); }
  void shot(double t, const std::string& file) { line(t, "shot " + file); }
  // The reference swipes of one match (pointer down/move/up only), `start` seconds later.
  void reference_swipes(double start) {
    std::ifstream in(FLICK_TEST_DATA_DIR "/match/reference_swipes.input");
    for (std::string l; std::getline(in, l);) {
      std::istringstream words(l);
      double t;
      std::string verb;
      if (!(words >> t >> verb) || (verb != "down" && verb != "move" && verb != "up")) continue;
      std::string rest;
      std::getline(words, rest);
      line(start + t, verb + rest);
    }
  }
  std::string text() const { return out_.str(); }

 private:
  static std::string xy(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }
  void line(double t, const std::string& what) { out_ << std::to_string(t) << " " << what << "\n"; }
  std::ostringstream out_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The trace's events that begin with `prefix`, without their frame and time.
std::vector<std::string> events(const std::string& trace, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(trace)) {
    std::size_t first = l.find(' '), second = first == std::string::npos ? first : l.find(' ', first + 1);
    if (second == std::string::npos) continue;
    std::string e = l.substr(second + 1);
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

// The environment of a run in the private X server's window.
std::string x_env(const std::string& display, const std::string& state) {
  return "DISPLAY=" + display +
         " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true "
         "XDG_STATE_HOME='" +
         state + "' " + sanitizer_env();
}

class WindowedFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new Xvfb; }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (xvfb_->display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  }
  static inline Xvfb* xvfb_ = nullptr;
};

// When each screen is up on the virtual clock with this input (from a trace of this run): the
// notice at 4.0 s, "1_AD" 0.2 s after the accept, the feed 6.5 s later, the logo 15 s after
// that, the lobby 2 s after the logo; the match 1 s after PLAY; its game over 19 s in; the
// lobby again 1 s after the Lobby button, with the interstitial over it.
constexpr double kAccept = 5.0, kPlay = 30.3, kMatch = 31.42, kLobbyButton = kMatch + 20.9;
constexpr double kCloseAd = kLobbyButton + 1.6, kBack = kCloseAd + 2, kQuit = kBack + 1;

TEST_F(WindowedFlow, TheWholeGameIsPlayedWithThePointerAndEveryScreenShowsWhatMustBeThere) {
  TempDir dir;
  const std::string gdpr = scene_file("GDPR_MARLWOODS"), ad = scene_file("1_AD"), feed = scene_file("PROMO_FEED"),
                    logo = scene_file("PROMO_LOGO"), robby = scene_file("Robby"), match = scene_file("Match"),
                    opening = scene_file("Opening");
  auto png = [](const std::string& name) { return artefact_path("flow_" + name + ".png"); };

  Hand hand;
  hand.shot(3.5, png("01_opening"));
  hand.shot(kAccept - 0.1, png("02_notice"));
  hand.tap(kAccept, widget(gdpr, "UI_0_ALL/UI_CHECKING_GDPR/Accept"));
  hand.shot(8, png("03_house_ad"));
  hand.shot(14, png("04_feed"));
  hand.shot(27.5, png("05_logo"));
  hand.shot(kPlay - 0.3, png("06_lobby"));
  hand.tap(kPlay, widget(robby, "UI_NORMAL/Bottom/Play"));
  hand.reference_swipes(kMatch);
  hand.shot(kMatch + 3.8, png("07_match"));  // the first ball is in play, before its swipe
  hand.shot(kMatch + 5.5, png("08_goal"));
  hand.shot(kMatch + 11.7, png("09_miss"));  // the short ball at rest: its MISS
  hand.shot(kMatch + 19.8, png("10_game_over"));
  hand.tap(kLobbyButton, widget(match, "UI_OVER/Main"));
  hand.shot(kCloseAd - 0.1, png("11_interstitial"));
  // The interstitial's close button: 88 x 88, its centre 64 px in from the top-right corner
  // (the local ad network lays it out so: anchors (1, 1), offset (-64, -64)).
  hand.tap_at(kCloseAd, kWidth - 64, kHeight - 64);
  hand.shot(kBack - 0.2, png("12_lobby_again"));
  hand.back(kBack);
  hand.shot(kBack + 0.5, png("13_exit_panel"));
  hand.tap(kQuit, widget(robby, "UI_EXIT/Quit"));
  std::string script = dir.file("flow.input");
  std::ofstream(script) << hand.text();

  std::string trace_file = dir.file("trace");
  ProcessResult run =
      run_process(x_env(xvfb_->display(), dir.path()) + FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR " --prefs " +
                  dir.file("prefs.sqlite3") + " --network-country de --seed 3 --input " + script + " --trace " +
                  trace_file + " --seconds 90 --screenshot " + dir.file("last.png"));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("window: x11"), std::string::npos) << "a real X window: " << run.output;
  EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;

  // The path, every press made by the pointer where the layout puts the button.
  std::string trace = read_text_file(trace_file);
  EXPECT_EQ(events(trace, "scene "),
            (std::vector<std::string>{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD", "scene PROMO_FEED",
                                      "scene PROMO_LOGO", "scene Robby", "scene Loading_togame", "scene Match",
                                      "scene Loading_torobby", "scene Robby"}))
      << trace;
  EXPECT_EQ(
      events(trace, "ui_click "),
      (std::vector<std::string>{"ui_click UI_0_ALL/UI_CHECKING_GDPR/Accept", "ui_click UI_NORMAL/Bottom/Play",
                                "ui_click UI_OVER/Main", "ui_click Ads/Interstitial/Close", "ui_click UI_EXIT/Quit"}));
  EXPECT_EQ(events(trace, "ad shown interstitial").size(), 1u);
  EXPECT_EQ(events(trace, "ad dismissed interstitial").size(), 1u);
  EXPECT_EQ(events(trace, "log Goal").size(), 2u) << "the reference swipes score twice";
  EXPECT_EQ(events(trace, "quit"), std::vector<std::string>{"quit"});
  ProcessResult record =
      run_process(FLICKGAME_BINARY " save show --assets " FLICK_ASSETS_DIR " --prefs " + dir.file("prefs.sqlite3"));
  EXPECT_EQ(nlohmann::json::parse(record.output, nullptr, false).value("MAX_SCORE", -1), 2)
      << "the best is stored: " << record.output;

  auto picture = [&](const std::string& name) {
    Picture p;
    EXPECT_TRUE(read_picture(png(name), p)) << name;
    EXPECT_EQ(p.image.width, 720) << name;
    EXPECT_EQ(p.image.height, 1280) << name;
    if (p.image.rgba.size() != 720u * 1280 * 4) p.image.rgba.assign(720u * 1280 * 4, 0);
    return p;
  };
  {
    SCOPED_TRACE("the splash");
    Picture p = picture("01_opening");
    EXPECT_GT(count_in(p, widget(opening, "Splash/Logo"), gold), 10000) << "the badge's golden ring";
    EXPECT_GT(count_in(p, widget(opening, "Splash/Title"), white), 5000) << "the title";
  }
  const LayoutRect accept = widget(gdpr, "UI_0_ALL/UI_CHECKING_GDPR/Accept");
  {
    SCOPED_TRACE("the privacy notice");
    Picture p = picture("02_notice");
    EXPECT_GT(share_in(p, widget(gdpr, "UI_0_ALL/UI_CHECKING_GDPR"), navy, 20), 0.7) << "the notice's panel";
    EXPECT_GT(share_in(p, accept, green, 8), 0.6) << "the accept button";
    EXPECT_GT(count_in(p, widget(gdpr, "UI_0_ALL/UI_CHECKING_GDPR/Accept/Caption"), white), 1500) << "its caption";
    EXPECT_GT(count_in(p, widget(gdpr, "UI_0_ALL/UI_CHECKING_GDPR/Body1"), white), 2000) << "the first paragraph";
  }
  {
    SCOPED_TRACE("the house ad");
    Picture p = picture("03_house_ad");
    EXPECT_GT(share_in(p, widget(ad, "AD_OB/Picture"), bright, 4), 0.6) << "the promoted game's picture";
    EXPECT_GT(share_in(p, widget(ad, "AD_OB/Close"), red, 12), 0.5) << "the red close button";
    EXPECT_LT(share_in(p, widget(gdpr, "UI_0_ALL/MoreGames"), blue, 10), 0.1) << "the notice's screen is gone";
  }
  {
    SCOPED_TRACE("the feed");
    Picture p = picture("04_feed");
    EXPECT_GT(share_in(p, widget(feed, "Panel/Picture"), bright, 4), 0.6) << "the feed's picture";
    EXPECT_GT(share_in(p, widget(feed, "Panel/Skip"), blue, 12), 0.5) << "the Skip button";
    EXPECT_LT(share_in(p, widget(ad, "AD_OB/Close"), red, 12), 0.1) << "the house ad is gone";
  }
  {
    SCOPED_TRACE("the logo");
    Picture p = picture("05_logo");
    EXPECT_GT(count_in(p, widget(logo, "Logo"), gold), 5000) << "the badge";
    EXPECT_GT(count_in(p, widget(logo, "Title"), white), 4000) << "the title";
    EXPECT_LT(share_in(p, widget(feed, "Panel/Skip"), blue, 12), 0.1) << "the feed is gone";
  }
  const LayoutRect play = widget(robby, "UI_NORMAL/Bottom/Play"), best = widget(robby, "UI_NORMAL/Top/Score"),
                   leaderboard = widget(robby, "UI_NORMAL/Bottom/Leaderboard");
  int best_before = 0;
  {
    SCOPED_TRACE("the lobby");
    Picture p = picture("06_lobby");
    EXPECT_GT(share_in(p, play, green, 10), 0.6) << "the green PLAY button";
    EXPECT_GT(count_in(p, widget(robby, "UI_NORMAL/Bottom/Play/Caption"), white), 1000) << "its caption";
    EXPECT_GT(share_in(p, leaderboard, blue, 10), 0.5) << "the Leaderboard button";
    best_before = count_in(p, best, white);
    EXPECT_GT(best_before, 200) << "the best score, 0";
  }
  {
    SCOPED_TRACE("the match");
    Picture p = picture("07_match");
    const LayoutRect bar = widget(match, "UI_GAME/Bar");
    EXPECT_GT(share_in(p, bar, dark, 6), 0.5) << "the HUD's panel";
    for (const char* label : {"UI_GAME/Caption_SCORE", "UI_GAME/Caption_BALL", "UI_GAME/Caption_HIT"})
      EXPECT_GT(count_in(p, widget(match, label), white), 300) << label;
    EXPECT_GT(count_in(p, widget(match, "UI_GAME/Pause"), white), 150) << "the pause button's bars";
    EXPECT_LT(share_in(p, leaderboard, blue, 10), 0.1) << "the lobby is gone";
  }
  const LayoutRect banner = widget(template_file("EF_GOAL"), "EF_GOAL/Banner"),
                   miss_banner = widget(template_file("EF_MISS"), "EF_MISS/Banner");
  {
    SCOPED_TRACE("the goal");
    Picture p = picture("08_goal");
    EXPECT_GT(count_in(p, banner, gold), 4000) << "GOAL!";
    EXPECT_LT(count_in(p, banner, salmon), 300);
  }
  {
    SCOPED_TRACE("the miss");
    Picture p = picture("09_miss");
    EXPECT_GT(count_in(p, miss_banner, salmon), 3000) << "MISS";
    EXPECT_LT(count_in(p, miss_banner, gold), 300);
  }
  {
    SCOPED_TRACE("the game over");
    Picture p = picture("10_game_over");
    EXPECT_GT(share_in(p, widget(match, "UI_OVER/Panel"), navy, 20), 0.6) << "the panel";
    EXPECT_GT(count_in(p, widget(match, "UI_OVER/Title"), white), 3000) << "GAME OVER";
    EXPECT_GT(count_in(p, widget(match, "UI_OVER/Label_OVER_SCORE"), white), 1500) << "the score";
    EXPECT_GT(share_in(p, widget(match, "UI_OVER/NEWOB"), gold, 8), 0.6) << "NEW BEST!";
    EXPECT_GT(count_in(p, widget(match, "UI_OVER/Label_OVER_RESULT"), white), 600) << "Goals 2 / 3";
    EXPECT_GT(share_in(p, widget(match, "UI_OVER/Restart"), blue, 10), 0.5) << "Restart";
    EXPECT_GT(share_in(p, widget(match, "UI_OVER/Main"), light, 10), 0.5) << "Lobby, a clear light button";
  }
  {
    SCOPED_TRACE("the interstitial");
    Picture p = picture("11_interstitial");
    LayoutRect close{kWidth - 64 - 44, kHeight - 64 - 44, 88, 88};
    EXPECT_GT(share_in(p, close, dark), 0.4) << "the close button";
    EXPECT_GT(count_in(p, close, white), 100) << "its cross";
    EXPECT_LT(share_in(p, play, green, 10), 0.3) << "the lobby is under the ad";
    EXPECT_LT(share_in(p, leaderboard, blue, 10), 0.1) << "the lobby is under the ad";
  }
  {
    SCOPED_TRACE("the lobby again");
    Picture p = picture("12_lobby_again");
    EXPECT_GT(share_in(p, play, green, 10), 0.6) << "the ad is closed";
    EXPECT_GT(count_in(p, best, white), best_before * 2) << "the new best with its rank is wider than the 0";
  }
  {
    SCOPED_TRACE("the exit panel");
    Picture p = picture("13_exit_panel");
    EXPECT_GT(share_in(p, widget(robby, "UI_EXIT/Stay"), green, 10), 0.6) << "keep playing";
    EXPECT_GT(share_in(p, widget(robby, "UI_EXIT/Quit"), red, 10), 0.6) << "quit";
    EXPECT_LT(share_in(p, play, green, 10), 0.1) << "the lobby's buttons are hidden";
  }
}

// The `shot` verb in a screenshot run: the picture of the frame it applies in, the same as
// --screenshot of that frame, overlay included; one that cannot be written is an error line.
TEST(ShotVerb, APictureMidRunIsThatFramesScreenshotAndAFailedOneLetsTheRunGoOn) {
  TempDir dir;
  // 0.5 s applies in frame 30 (it starts at 500,010 µs); --seconds 0.51 ends with that frame.
  std::ofstream(dir.file("s.input")) << "0.2 click Button\n0.5 shot " << dir.file("mid.png") << "\n0.5 shot "
                                     << dir.file("no/such/dir/x.png") << "\n";
  const std::string game = windowed_env(dir.path()) + FLICKGAME_BINARY
                           " --assets " FLICK_TEST_DATA_DIR "/window_assets --scene Window --prefs :memory: ";
  ProcessResult shots =
      run_process(game + "--input " + dir.file("s.input") + " --seconds 1 --screenshot " + dir.file("end.png"));
  ASSERT_EQ(shots.exit_code, 0) << shots.output;
  EXPECT_NE(shots.output.find("shot: " + dir.file("mid.png")), std::string::npos) << shots.output;
  EXPECT_NE(shots.output.find("error: shot: cannot write " + dir.file("no/such/dir/x.png")), std::string::npos)
      << shots.output;
  ProcessResult same =
      run_process(game + "--input " + dir.file("s.input") + " --seconds 0.51 --screenshot " + dir.file("frame30.png"));
  ASSERT_EQ(same.exit_code, 0) << same.output;
  Picture mid, frame30, end;
  ASSERT_TRUE(read_picture(dir.file("mid.png"), mid));
  ASSERT_TRUE(read_picture(dir.file("frame30.png"), frame30));
  ASSERT_TRUE(read_picture(dir.file("end.png"), end));
  EXPECT_EQ(mid.image.width, 720);
  EXPECT_EQ(mid.image.height, 1280);
  EXPECT_TRUE(mid.image.rgba == frame30.image.rgba);
  EXPECT_FALSE(mid.image.rgba == end.image.rgba) << "the scene moves between 0.5 s and 1 s";
}

// A game started in the background; stopped (SIGTERM, as a desktop closes it) with the object.
class BackgroundGame {
 public:
  explicit BackgroundGame(const std::string& command, const std::string& output) {
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl("/bin/sh", "sh", "-c", ("exec env " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~BackgroundGame() { stop(); }
  // Asks the game to end and waits for it; its exit code, or -1.
  int stop() {
    if (pid_ <= 0) return code_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code_;
  }

 private:
  pid_t pid_ = -1;
  int code_ = -1;
};

// Waits at most `seconds` for `file` to hold `text`.
bool wait_for(const std::string& file, const std::string& text, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (read_text_file(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(WindowedFlow, RealPointerEventsPressPlayInAWindowOnTheRealClock) {
  if (!on_path("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;
  // Half the logical size: a window pixel is two logical pixels, rows counted from the top.
  const float scale = 0.5f;
  const std::string trace = dir.file("trace"), output = dir.file("output");
  // The first frame's picture, drawn again at the logical size for the shot.
  std::ofstream(dir.file("shot.input")) << "0 shot " << dir.file("first.png") << "\n";
  BackgroundGame game(x_env(xvfb_->display(), dir.path()) +
                          FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR
                                           " --scene Robby --prefs :memory: --window 360x640"
                                           " --seconds 240 --input " +
                          dir.file("shot.input") + " --trace " + trace,
                      output);
  ASSERT_TRUE(wait_for(trace, " scene Robby", 120)) << read_text_file(output);
  const LayoutRect play = widget(scene_file("Robby"), "UI_NORMAL/Bottom/Play");
  int x = static_cast<int>(play.centre_x() * scale), y = static_cast<int>((kHeight - play.centre_y()) * scale);
  const std::string xdo = "DISPLAY=" + xvfb_->display() + " xdotool ";
  // The pointer moves onto the button, goes down, and comes up a moment later; pressed again
  // after a pause if a slow machine's first frames missed it.
  bool clicked = false;
  for (int attempt = 0; attempt < 6 && !clicked; ++attempt) {
    ProcessResult moved =
        run_process(xdo + "search --sync --name '^TOP BINS$' mousemove --window %1 " + std::to_string(x) + " " +
                    std::to_string(y) + " sleep 0.3 mousedown 1 sleep 0.2 mouseup 1");
    ASSERT_EQ(moved.exit_code, 0) << moved.output;
    clicked = wait_for(trace, " ui_click UI_NORMAL/Bottom/Play", 10);
  }
  EXPECT_TRUE(clicked) << read_text_file(trace);
  // The window carries the game's name and its badge as the icon the desktop shows.
  if (on_path("xprop")) {
    ProcessResult icon = run_process("DISPLAY=" + xvfb_->display() + " xprop -id $(DISPLAY=" + xvfb_->display() +
                                     " xdotool search --name '^TOP BINS$' | head -n 1) -len 12 _NET_WM_ICON");
    EXPECT_NE(icon.output.find("Icon (512 x 512)"), std::string::npos) << icon.output;
  }
  EXPECT_TRUE(wait_for(trace, " scene Loading_togame", 60)) << read_text_file(trace);
  EXPECT_EQ(game.stop(), 0) << read_text_file(output);
  EXPECT_NE(read_text_file(output).find("window: x11"), std::string::npos) << read_text_file(output);
  Picture first;
  ASSERT_TRUE(read_picture(dir.file("first.png"), first)) << read_text_file(output);
  ASSERT_EQ(first.image.width, 720);
  ASSERT_EQ(first.image.height, 1280);
  EXPECT_GT(share_in(first, play, green, 10), 0.6) << "the lobby's PLAY button";
}

}  // namespace
}  // namespace flick
