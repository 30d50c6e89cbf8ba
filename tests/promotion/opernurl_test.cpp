// The promotion feed screen: the language set to English, one of six pictures drawn evenly with
// the link that belongs to it, the 15 s timer, and feeds that fail, are not what is expected or
// hold addresses the game must not use.
#include "promotion/opernurl.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/ui_texture.h"
#include "promotion/promo_world.h"

namespace flick::testing {
namespace {

// Every picture route serves these same bytes, so tests tell the six apart by the address in the
// trace, not by the image.
const std::string kPoster = "57fa0d1a-8954-5664-a682-3cd27c8537ed";

// A feed whose first entity holds six pictures pic-1 ... pic-6 and links https://games.example/N.
nlohmann::json six_entries() {
  nlohmann::json entity;
  for (int n = 1; n <= 6; ++n) {
    entity["UUID_IMG_" + std::to_string(n)] = "pic-" + std::to_string(n);
    entity["URL_" + std::to_string(n)] = "https://games.example/" + std::to_string(n);
  }
  // The second entity names a picture that has no route, so a screen that read past the first
  // entity would ask for it and get a 404.
  return {{"entities", {entity, {{"UUID_IMG_1", "second-entity"}}}}};
}

// The constructor only registers routes and the scene; start() loads it. A test can therefore
// replace a route or seed the random numbers in between, before the first request goes out.
class FeedScreen {
 public:
  explicit FeedScreen(PromoWorld& w, const std::string& feed) : w_(w) {
    // The path of PromoWorld::kFiles followed by the component's server_get value. The ios.json
    // address has no route, so a mistaken request for it would get a 404.
    w.serve("/files/feed.json", feed);
    for (int n = 1; n <= 6; ++n) w.serve("/files/pic-" + std::to_string(n) + "/data", shipped_poster(kPoster));
    w.world().add_scene("Feed", R"({"objects": [
      {"name": "Feed", "components": [{"type": "opernurl", "Android_Game": true, "server_get": "feed.json",
        "server_get_ios": "ios.json", "uitexture": "Picture", "NEXTSCENE": "Next"}]},
      {"name": "Picture", "components": [{"type": "UITexture"}]}]})");
  }
  void start() {
    w_.world().load("Feed");
    texture = w_.engine().find("Picture")->get_component<UITexture>();
  }
  // The picture shown, by the number in its identifier (1 to 6), or 0.
  int shown() const {
    // The event names the address that finished, and texture->image() confirms that it became a
    // picture: a finished download without an image gives 0. Call this after start(), while the
    // Feed scene is still loaded.
    for (int n = 1; n <= 6; ++n)
      if (w_.count_events("http_done " + std::string(PromoWorld::kFiles) + "pic-" + std::to_string(n) + "/data"))
        return texture->image() ? n : 0;
    return 0;
  }
  // Null until start(). It points into the loaded scene and owns nothing, so it must not be used
  // once the Next scene has replaced Feed.
  UITexture* texture = nullptr;

 private:
  PromoWorld& w_;
};

TEST(opernurl, EachOfTheSixPicturesIsAsLikelyAndOpensItsOwnLink) {
  // A picture that is never drawn still reads as 0 through operator[] below, and so fails the
  // range check.
  std::map<int, int> count;
  const int runs = 300;
  for (int seed = 1; seed <= runs; ++seed) {
    PromoWorld w;
    // Seeding comes before start(), so the draw follows from the seed and the 300 runs give the
    // same counts each time.
    w.engine().random().seed(static_cast<std::uint64_t>(seed));
    FeedScreen f(w, six_entries().dump());
    f.start();
    // Long enough for the feed and then the picture, which follow each other at 0.1 s latency
    // each.
    w.seconds(0.4);
    int n = f.shown();
    ASSERT_GE(n, 1) << "seed " << seed;
    ++count[n];
    w.engine().find("Feed")->send_message("intoad");
    EXPECT_EQ(w.count_events("url https://games.example/" + std::to_string(n)), 1) << "seed " << seed;
  }
  // 50 expected each; a count outside 25..75 has odds far below one in a million.
  for (int n = 1; n <= 6; ++n) EXPECT_NEAR(count[n], runs / 6, 25) << "picture " << n;
}

TEST(opernurl, TheLanguageIsEnglishWhateverTheSystemSays) {
  PromoWorld w;
  w.world().device().language = "Korean";
  // A stored value other than 0 shows that the screen overwrites the language instead of filling
  // in a missing one.
  w.world().prefs().set_int("Language", 1);
  FeedScreen f(w, six_entries().dump());
  f.start();
  w.frames(1);
  // The fallback of -1 keeps an absent key from passing as English, which is 0.
  EXPECT_EQ(w.world().prefs().get_int("Language", -1), 0);
  EXPECT_EQ(w.count_log("Korean"), 1) << "the system language is written first";
}

TEST(opernurl, WithBothDownloadsTheScreenLeavesAfterFifteenSecondsWithGoNext) {
  PromoWorld w;
  FeedScreen f(w, six_entries().dump());
  f.start();
  w.seconds(14.9);
  EXPECT_GE(f.shown(), 1);
  EXPECT_EQ(w.frame_of("scene Next"), -1);
  w.seconds(0.3);
  // 15 s at 60 frames a second is frame 900, give or take one for rounding.
  EXPECT_NEAR(w.frame_of("log go next"), 900, 1);
  EXPECT_EQ(w.frame_of("scene Next"), w.frame_of("log go next") + 1) << "the scene appears a frame after its load";
}

TEST(opernurl, AFailedDownloadLeavesAtOnce) {
  struct Case {
    const char* what;
    bool offline;
    std::string picture;  // the body served for every picture
  } cases[] = {
      {"offline", true, ""},
      {"the picture is a 20000 x 20000 PNG", false, png_claiming(20000, 20000)},
      {"the picture is a web page", false, "<html></html>"},
  };
  for (const Case& c : cases) {
    PromoWorld w(0.1, c.offline);
    FeedScreen f(w, six_entries().dump());
    // Must follow the FeedScreen constructor, which has already put the real poster on these
    // routes. At four bytes a pixel, the claimed 20000 x 20000 PNG would need 1.6 GB.
    if (!c.picture.empty())
      for (int n = 1; n <= 6; ++n) w.serve("/files/pic-" + std::to_string(n) + "/data", c.picture);
    f.start();
    w.seconds(0.5);
    EXPECT_GE(w.frame_of("scene Next"), 0) << c.what;
    // Two downloads of 0.1 s take about 12 frames, so a limit of 20 allows for both yet stays far
    // from the timer's 900.
    EXPECT_LT(w.frame_of("scene Next"), 20) << c.what;
    EXPECT_TRUE(w.log_has_prefix("error: http: GET ")) << c.what;
    EXPECT_EQ(w.count_log("go next"), 0) << c.what;
  }
}

TEST(opernurl, AFeedWithoutWhatIsReadShowsNothingWithAnErrorAndWaitsForTheTimer) {
  nlohmann::json not_text = six_entries();
  for (int n = 1; n <= 6; ++n) not_text["entities"][0]["UUID_IMG_" + std::to_string(n)] = n;
  nlohmann::json no_links = six_entries();
  // The links go from all six entries, so the case fails whichever number is drawn.
  for (int n = 1; n <= 6; ++n) no_links["entities"][0].erase("URL_" + std::to_string(n));
  const std::string feeds[] = {
      "<html>captive portal</html>",
      R"({"items": []})",
      R"({"entities": []})",
      R"({"entities": {"0": {}}})",
      not_text.dump(),
      no_links.dump(),
      std::string(100, '[') + std::string(100, ']'),
  };
  for (const std::string& feed : feeds) {
    PromoWorld w;
    FeedScreen f(w, feed);
    f.start();
    w.seconds(1);
    EXPECT_TRUE(w.log_has_prefix("error: ")) << feed;
    // The one request is the feed itself. This holds for the feed without links too, although its
    // picture identifiers are good.
    EXPECT_EQ(w.count_events("http_get"), 1) << feed << ": no picture is asked for";
    EXPECT_FALSE(f.texture->image()) << feed;
    EXPECT_EQ(w.frame_of("scene Next"), -1) << feed;
    w.engine().find("Feed")->send_message("exitbtn");
    w.frames(2);
    EXPECT_GE(w.frame_of("scene Next"), 0) << feed << ": the exit button still works";
  }
}

TEST(opernurl, APictureIdentifierThatIsNotOneIsNeverPutIntoAnAddress) {
  nlohmann::json feed = six_entries();
  // Joined to the files address, this value would climb out of /files/ to another path.
  for (int n = 1; n <= 6; ++n) feed["entities"][0]["UUID_IMG_" + std::to_string(n)] = "../../v1/boards";
  PromoWorld w;
  FeedScreen f(w, feed.dump());
  f.start();
  w.seconds(0.5);
  EXPECT_EQ(w.count_events("http_get"), 1);
  EXPECT_TRUE(w.log_has_prefix("error: "));
  EXPECT_GE(w.frame_of("scene Next"), 0) << "a failed picture: the screen leaves at once";
}

TEST(opernurl, AJavascriptLinkIsRefusedAndTheScreenMovesOnByItsTimer) {
  nlohmann::json feed = six_entries();
  for (int n = 1; n <= 6; ++n) feed["entities"][0]["URL_" + std::to_string(n)] = "javascript:alert(1)";
  PromoWorld w;
  FeedScreen f(w, feed.dump());
  f.start();
  w.seconds(0.5);
  EXPECT_GE(f.shown(), 1);
  w.engine().find("Feed")->send_message("intoad");
  // The trailing space matters: count_events compares beginnings, and "url" alone would also count
  // the url_refused event.
  EXPECT_EQ(w.count_events("url "), 0);
  EXPECT_EQ(w.count_events("url_refused scheme javascript:alert(1)"), 1);
  EXPECT_EQ(w.count_log("error: open_url: refused (scheme): javascript:alert(1)"), 1);
  w.seconds(15);
  EXPECT_EQ(w.count_log("go next"), 1);
}

}  // namespace
}  // namespace flick::testing
