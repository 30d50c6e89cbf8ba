// The house ad: the sheet's layout read cell by cell, the draw that never picks this game, the
// picture (shown only when it decodes), the store link through the link opener, this game's event
// values and its switch, and the screen's timings.
#include "promotion/GDriver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/ui_texture.h"
#include "promotion/GoSheets.h"
#include "promotion/promo_world.h"

namespace flick::testing {
namespace {

// The scenes give this id to the driver as its APPID, so a game row or event record that carries
// it stands for the running game.
const std::string kThis = "com.marlwoods.qvt";
const std::string kPoster = "57fa0d1a-8954-5664-a682-3cd27c8537ed";     // 360 x 640
const std::string kLandscape = "596e79bd-89c5-50c8-8e3b-7776aeb5b625";  // 640 x 360

// The fields follow the order of sheet columns 2 to 5. The braced initialisers and sheet() both
// depend on that order.
struct Game {
  std::string id, portrait, landscape, store;
};

// A sheet of 108 lines: rows 3-7 the games, rows 9-108 the records (empty ones where none given).
std::string sheet(const std::vector<Game>& games, const std::vector<std::vector<std::string>>& events) {
  // Two heading lines come first, so games[0] lands on row 3 and games[2] on row 5.
  std::string s = "title\tignored\n\tAPP_ID\tP\tL\tSTORE\n";
  // Exactly five entries are read without a size check, so callers must pass at least five games.
  for (std::size_t i = 0; i < 5; ++i) {
    const Game& g = games[i];
    // The label in column 1 and the note in column 6 are filler around the four real columns; a
    // reader that is off by one column would pick them up.
    s += "g" + std::to_string(i) + "\t" + g.id + "\t" + g.portrait + "\t" + g.landscape + "\t" + g.store + "\tnote\n";
  }
  s += "EVENTS\tAPP_ID\tE1\tE2\tE3\tACTIVE\n";
  // Record k lands on row 9 + k, so events[3] is on row 12. Records past the hundredth are left
  // out.
  for (std::size_t k = 0; k < 100; ++k) {
    // A given record must have all five fields, because e[0] to e[4] are read unchecked. A missing
    // one becomes five empty cells, so the row keeps its tabs.
    std::vector<std::string> e = k < events.size() ? events[k] : std::vector<std::string>(5);
    s += std::to_string(k) + "\t" + e[0] + "\t" + e[1] + "\t" + e[2] + "\t" + e[3] + "\t" + e[4] + "\n";
  }
  return s;
}

// The index ties together the picture routes HouseAd serves and the store link. A test can
// therefore call game(randnum) after a draw to rebuild the addresses it should see.
Game game(int i, const std::string& id = {}) {
  std::string n = std::to_string(i);
  return {id.empty() ? "com.other.game" + n : id, PromoWorld::kFiles + std::string("p") + n + "/data",
          PromoWorld::kFiles + std::string("l") + n + "/data", "https://games.example/" + n};
}

// None of these ids equals kThis, so whichever entry the first draw picks can be shown.
std::vector<Game> five_others() { return {game(0), game(1), game(2), game(3), game(4)}; }

// Builds the ad scene in two steps. The constructor serves the pictures and registers the scene,
// and start() loads it, so a test can replace routes in between. The PromoWorld must outlive this
// object, which keeps a reference to it.
class HouseAd {
 public:
  explicit HouseAd(PromoWorld& w, bool portrait = true, const std::string& sheet_id = PromoWorld::kSheetId) : w_(w) {
    // Portrait and landscape routes get posters of different widths, 360 and 640, so the decoded
    // width tells which column was used.
    for (int i = 0; i < 5; ++i) {
      w.serve("/files/p" + std::to_string(i) + "/data", shipped_poster(kPoster));
      w.serve("/files/l" + std::to_string(i) + "/data", shipped_poster(kLandscape));
    }
    w.world().add_scene("Ad", R"({"objects": [
      {"name": "Sheets", "components": [{"type": "GoSheets"}]},
      {"name": "HouseAd", "components": [{"type": "GDriver", "Portrait": )" +
                                  std::string(portrait ? "true" : "false") + R"(, "APPID": ")" + kThis +
                                  R"(", "URL_GSHEET": ")" + sheet_id + R"(", "AD_OB": "AD_OB", "sheets": "Sheets",
        "Img_Texture": "AD_OB/Picture", "NextScene": "Next"}]},
      {"name": "AD_OB", "components": [], "children": [{"name": "Picture", "components": [{"type": "UITexture"}]}]}
    ]})");
  }
  // The three pointers are null until this runs, so panel_shown(), picture() and the driver's
  // fields may be used only afterwards.
  void start() {
    w_.world().load("Ad");
    driver = w_.engine().find("HouseAd")->get_component<GDriver>();
    panel = w_.engine().find("AD_OB");
    texture = w_.engine().find("AD_OB/Picture")->get_component<UITexture>();
  }
  bool panel_shown() const { return panel->active_self(); }
  std::shared_ptr<const Image> picture() const { return texture->image(); }
  GameObject* panel = nullptr;
  UITexture* texture = nullptr;
  // A field of the driver as the snapshot shows it (randnum and MoveNumber are its own).
  int internal(const std::string& name) const {
    // Going through the snapshot reaches fields the test does not read from the driver directly. A
    // missing object or component gives -1, which is no valid draw index.
    nlohmann::json snap = nlohmann::json::parse(w_.world().snapshot());
    for (const nlohmann::json& o : snap["objects"])
      if (o["path"] == "HouseAd")
        for (const nlohmann::json& c : o["components"])
          if (c["type"] == "GDriver") return c["fields"][name].get<int>();
    return -1;
  }
  int randnum() const { return internal("randnum"); }
  GDriver* driver = nullptr;

 private:
  PromoWorld& w_;
};

TEST(GDriver, ReadsTheGameTableAndTheEventRecordsFromTheirCellsOnly) {
  PromoWorld w;
  std::vector<Game> games = five_others();
  games[2] = {"app-two", "P2", "L2", "S2"};
  std::vector<std::vector<std::string>> events(4, std::vector<std::string>(5, "x"));
  events[3] = {"rec-three", "a7", "b8", "c9", "MAYBE"};
  w.serve(PromoWorld::sheet_route(), sheet(games, events));
  HouseAd ad(w);
  ad.start();
  // Half a second covers the 0.1 s download and the cached answers, which arrive a frame after
  // they are asked for.
  w.seconds(0.5);
  GDriver& d = *ad.driver;
  EXPECT_EQ(d.APP_ID[2], "app-two");
  EXPECT_EQ(d.URL_IMG_P[2], "P2");
  EXPECT_EQ(d.URL_IMG_L[2], "L2");
  EXPECT_EQ(d.URL_STORE[2], "S2");
  EXPECT_EQ(d.APP_ID[0], "com.other.game0");
  EXPECT_EQ(d.URL_STORE[4], "https://games.example/4");
  EXPECT_EQ(d.EVENT[3].APP_ID_, "rec-three");
  EXPECT_EQ(d.EVENT[3].EVENT1, "a7");
  EXPECT_EQ(d.EVENT[3].EVENT2, "b8");
  EXPECT_EQ(d.EVENT[3].EVENT3, "c9");
  EXPECT_EQ(d.EVENT[3].ACTIVE, "MAYBE");
  // Rows 9 to 108 all arrive (empty cells are texts too); nothing else of the sheet is stored.
  EXPECT_EQ(d.EVENT[99].APP_ID_, "");
  // The row labels are g0 to g4 and no id in this sheet begins with g, so a leading g would mean
  // that column 1 was stored.
  for (const std::string& id : d.APP_ID) EXPECT_NE(id.rfind("g", 0), 0u) << "column 1 is not read";
  // 5 games x 4 cells plus 100 records x 5 cells make 520 requests. GoSheets downloads separately
  // for each request made before the first download ends, so a count of 1 also shows that the
  // other cells are asked for after it.
  EXPECT_EQ(w.requests["/spreadsheets/u/0/d/sheet_1/export"], 1) << "1 download, 519 answers from the cache";
  EXPECT_EQ(w.count_log("EVENT 1,2,3 : 0,0,0"), 1) << "the check ran when the last cell arrived";
}

TEST(GDriver, NeverDrawsThisGameWhileAnotherIsThere) {
  // Four entries name this game; over seeded runs every draw shows the fifth (or, after 21 draws of
  // this game, none: 0.8^21, under one per cent per run).
  int shown = 0, none = 0;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    PromoWorld w;
    // Seeding comes before the scene loads, so each run's draws are fixed by its seed and a
    // failure can be repeated.
    w.engine().random().seed(seed);
    std::vector<Game> games = {game(0, kThis), game(1, kThis), game(2), game(3, kThis), game(4, kThis)};
    w.serve(PromoWorld::sheet_route(), sheet(games, {}));
    HouseAd ad(w);
    ad.start();
    w.seconds(0.5);
    // count_log compares whole lines, so the later SHOW ADS_IMG line is not counted here.
    if (w.count_log("SHOW ADS") == 1) {
      ++shown;
      EXPECT_EQ(ad.randnum(), 2) << "seed " << seed;
      EXPECT_EQ(w.count_events("http_get " + games[2].portrait), 1) << "seed " << seed;
    } else {
      ++none;
      EXPECT_EQ(w.count_log("ERROR NOT HAVE ADS"), 1);
    }
  }
  // Up to two runs may end without an ad, which leaves room for the small chance of 21 draws in a
  // row hitting this game.
  EXPECT_GE(shown, 28);
  EXPECT_EQ(shown + none, 30);
}

TEST(GDriver, AllFiveNamingThisGameShowNothingAndEndThreeAndAHalfSecondsAfterTheSelection) {
  PromoWorld w;
  w.serve(PromoWorld::sheet_route(),
          sheet({game(0, kThis), game(1, kThis), game(2, kThis), game(3, kThis), game(4, kThis)}, {}));
  HouseAd ad(w);
  ad.start();
  w.seconds(1);
  EXPECT_EQ(w.count_log("ERROR NOT HAVE ADS"), 1);
  EXPECT_EQ(w.count_log("SHOW ADS"), 0);
  EXPECT_EQ(ad.internal("MoveNumber"), 0) << "21 draws";
  w.seconds(4);
  int selection = w.frame_of("log ERROR NOT HAVE ADS"), scene = w.frame_of("scene Next");
  ASSERT_GE(scene, 0);
  // 2.5 s, then the 1 s of the scene change: 210 frames, and the scene appears a frame after its load.
  EXPECT_NEAR(scene - selection, 210, 2);
}

TEST(GDriver, ThePictureComesFromThePortraitOrTheLandscapeColumnAndTheLinkFromColumnFive) {
  for (bool portrait : {true, false}) {
    PromoWorld w;
    w.serve(PromoWorld::sheet_route(), sheet(five_others(), {}));
    HouseAd ad(w, portrait);
    ad.start();
    w.seconds(1);
    // The draw is random here, so the expected addresses are worked out from the index the driver
    // ended on.
    int drawn = ad.randnum();
    const Game g = game(drawn);
    EXPECT_EQ(w.count_events("http_get " + (portrait ? g.portrait : g.landscape)), 1) << portrait;
    ASSERT_TRUE(ad.picture()) << portrait;
    EXPECT_EQ(ad.picture()->width, portrait ? 360 : 640);
    EXPECT_EQ(w.count_log("SHOW ADS_IMG"), 1);
    EXPECT_TRUE(ad.panel_shown());
    w.engine().find("HouseAd")->send_message("OpenURL_");
    EXPECT_EQ(w.count_events("url " + g.store), 1) << portrait;
  }
}

TEST(GDriver, APictureNamedFromTheSheetsOriginIsFetchedFromWhereTheSheetCameFrom) {
  PromoWorld w;
  std::vector<Game> games = five_others();
  // These addresses have a path but no host. The fetch is expected at the full address game()
  // builds, which lies under the same origin as the sheet.
  for (int i = 0; i < 5; ++i) games[i].portrait = "/files/p" + std::to_string(i) + "/data";
  w.serve(PromoWorld::sheet_route(), sheet(games, {}));
  HouseAd ad(w);
  ad.start();
  w.seconds(1);
  EXPECT_EQ(w.count_events("http_get " + game(ad.randnum()).portrait), 1);
  ASSERT_TRUE(ad.picture());
  EXPECT_EQ(ad.picture()->width, 360);
}

TEST(GDriver, APictureThatDoesNotDecodeOrIsTooLargeHidesThePanelWithAnErrorLine) {
  // The first body is a PNG whose header claims 400 million pixels, testing the size limit; the
  // second is no image at all, testing the decoder's refusal.
  const std::string bodies[] = {png_claiming(20000, 20000), "<html>not a picture</html>"};
  for (const std::string& body : bodies) {
    PromoWorld w;
    w.serve(PromoWorld::sheet_route(), sheet(five_others(), {}));
    HouseAd ad(w);
    // This must follow the HouseAd constructor, which fills the same routes with real posters, and
    // come before start(), which begins the fetching.
    for (int i = 0; i < 5; ++i) w.serve("/files/p" + std::to_string(i) + "/data", body);
    ad.start();
    w.seconds(1);
    // The game is still selected and logged; what fails is the picture, so the SHOW ADS_IMG line
    // is missing.
    EXPECT_EQ(w.count_log("SHOW ADS"), 1);
    EXPECT_EQ(w.count_log("SHOW ADS_IMG"), 0);
    EXPECT_TRUE(w.log_has_prefix("error: ")) << "the picture's failure is written";
    EXPECT_FALSE(ad.picture());
    EXPECT_FALSE(ad.panel_shown());
    w.seconds(6);
    EXPECT_GE(w.frame_of("scene Next"), 0) << "the screen moves on";
  }
}

TEST(GDriver, AStoreAddressTheOpenerRefusesIsNotOpened) {
  PromoWorld w;
  std::vector<Game> games = five_others();
  for (Game& g : games) g.store = "file:///etc/passwd";
  w.serve(PromoWorld::sheet_route(), sheet(games, {}));
  HouseAd ad(w);
  ad.start();
  w.seconds(1);
  w.engine().find("HouseAd")->send_message("OpenURL_");
  // Events are matched by prefix, and the trailing space keeps the url_refused event out of this
  // count.
  EXPECT_EQ(w.count_events("url "), 0);
  EXPECT_EQ(w.count_events("url_refused scheme file:///etc/passwd"), 1);
  EXPECT_EQ(w.count_log("error: open_url: refused (scheme): file:///etc/passwd"), 1);
  w.seconds(6);
  EXPECT_GE(w.frame_of("scene Next"), 0);
}

// Each case gives the records, the three numbers expected in the preferences, the log line, and
// whether the game quits. A matching record logs its values with slashes; no match logs zeros with
// commas.
TEST(GDriver, EventValuesOfTheLastMatchingRecordAreStoredAndFalseQuits) {
  // The first character of a value is dropped and the rest is read as a signed number, so "x 12"
  // gives 12 and "z+7" gives 7. In the first case the third record wins over the first, and the
  // FALSE of another game's record is ignored. Lower-case false does not quit.
  struct Case {
    std::vector<std::vector<std::string>> events;
    std::vector<int> stored;
    std::string line;
    bool quits;
  } cases[] = {
      {{{kThis, "a9", "b9", "c9", "TRUE"}, {"other", "a5", "b5", "c5", "FALSE"}, {kThis, "a1", "b0", "c3", "TRUE"}},
       {1, 0, 3},
       "EVENT 1,2,3 : 1/0/3",
       false},
      {{{kThis, "x 12", "y-4", "z+7", "FALSE"}}, {12, -4, 7}, "EVENT 1,2,3 : 12/-4/7", true},
      {{{kThis, "a1", "b1", "c1", "NULL"}}, {1, 1, 1}, "EVENT 1,2,3 : 1/1/1", false},
      {{{kThis, "a1", "b1", "c1", "false"}}, {1, 1, 1}, "EVENT 1,2,3 : 1/1/1", false},
      {{{"other", "a1", "b1", "c1", "FALSE"}}, {0, 0, 0}, "EVENT 1,2,3 : 0,0,0", false},
  };
  for (const Case& c : cases) {
    PromoWorld w;
    // A value left from an earlier run must be overwritten, even by the zero stored when no record
    // matches.
    w.world().prefs().set_int("EVENT1", 55);
    w.serve(PromoWorld::sheet_route(), sheet(five_others(), c.events));
    HouseAd ad(w);
    ad.start();
    w.seconds(0.5);
    EXPECT_EQ(w.count_log(c.line), 1) << c.line;
    // The fallback of -1 tells a key that was never stored from a stored zero.
    EXPECT_EQ(w.world().prefs().get_int("EVENT1", -1), c.stored[0]) << c.line;
    EXPECT_EQ(w.world().prefs().get_int("EVENT2", -1), c.stored[1]) << c.line;
    EXPECT_EQ(w.world().prefs().get_int("EVENT3", -1), c.stored[2]) << c.line;
    EXPECT_EQ(w.engine().quit_requested(), c.quits) << c.line;
    EXPECT_EQ(w.count_log("end game"), c.quits ? 1 : 0) << c.line;
    // Of these cases just the last stores three zeros, so it alone expects the Internet Error
    // line.
    EXPECT_EQ(w.count_log("Internet Error"), (c.stored == std::vector<int>{0, 0, 0}) ? 1 : 0) << c.line;
  }
}

TEST(GDriver, AnEventValueThatIsNotANumberStoresZeroWithAnErrorAndTheSceneStillChanges) {
  PromoWorld w;
  // "b" has nothing after its first character and "c3x" has a letter after its digit, so both
  // store 0, while "a1" beside them still stores 1.
  w.serve(PromoWorld::sheet_route(), sheet(five_others(), {{kThis, "a1", "b", "c3x", "TRUE"}}));
  HouseAd ad(w);
  ad.start();
  w.seconds(0.5);
  EXPECT_EQ(w.count_log("EVENT 1,2,3 : 1/0/0"), 1);
  EXPECT_EQ(w.world().prefs().get_int("EVENT2", -1), 0);
  EXPECT_TRUE(w.log_has_prefix("error: ")) << "each bad value is written";
  w.seconds(6.5);
  EXPECT_GE(w.frame_of("scene Next"), 0);
}

TEST(GDriver, WithoutTheSheetThePanelHidesAndTheScreenEndsAfterSixAndAHalfSeconds) {
  PromoWorld w(0.1, /*offline=*/true);
  w.world().prefs().set_int("EVENT3", 9);
  HouseAd ad(w);
  ad.start();
  // A few frames are enough, because an offline request fails at once instead of waiting out the
  // latency.
  w.frames(3);
  EXPECT_FALSE(ad.panel_shown());
  EXPECT_EQ(w.count_log("NO INTERNET"), 1);
  // A tap on the picture before any store page is known opens nothing and is no error.
  w.engine().find("HouseAd")->send_message("OpenURL_");
  // Without a trailing space the prefix also covers url_refused, so this shows that the opener was
  // not even asked.
  EXPECT_EQ(w.count_events("url"), 0);
  EXPECT_FALSE(w.log_has_prefix("error: open_url"));
  w.seconds(7);
  // At 60 frames a second, 6.5 s is 390 frames, and the scene event comes one frame later.
  EXPECT_NEAR(w.frame_of("scene Next"), 391, 1) << "5.5 s + 1 s, the scene a frame after its load";
  EXPECT_EQ(w.count_log("EVENT 1,2,3 : 0,0,0"), 1);
  EXPECT_EQ(w.count_log("Internet Error"), 1);
  EXPECT_EQ(w.world().prefs().get_int("EVENT3", -1), 0);
}

TEST(GDriver, ASheetIdentifierThatIsNotOneIsNeverPutIntoAnAddress) {
  PromoWorld w;
  // The identifier holds slashes, dots and a query mark, which would change the path of the export
  // address if they were pasted in.
  HouseAd ad(w, true, "../../v1/boards?x=1");
  ad.start();
  w.frames(2);
  // Even a failed request would need an address first, so the check is that no request was started
  // at all.
  EXPECT_EQ(w.count_events("http_get"), 0);
  EXPECT_TRUE(w.log_has_prefix("error: "));
  EXPECT_FALSE(ad.panel_shown());
  w.seconds(7);
  EXPECT_GE(w.frame_of("scene Next"), 0);
}

TEST(GDriver, ClosingHidesThePanelAndTheNextSceneFollowsOneSecondLater) {
  PromoWorld w;
  w.serve(PromoWorld::sheet_route(), sheet(five_others(), {}));
  HouseAd ad(w);
  ad.start();
  w.seconds(1);
  ASSERT_TRUE(ad.panel_shown());
  // Taken just before the message, so the 61 frames below are the 1 s of the scene change plus the
  // frame in which the scene appears.
  std::int64_t closed = w.engine().frame_count();
  w.engine().find("HouseAd")->send_message("ToX");
  // No frame runs between the message and this check, so the panel must be hidden by the handler
  // itself.
  EXPECT_FALSE(ad.panel_shown());
  w.seconds(1.2);
  EXPECT_NEAR(w.frame_of("scene Next") - closed, 61, 1);
}

}  // namespace
}  // namespace flick::testing
