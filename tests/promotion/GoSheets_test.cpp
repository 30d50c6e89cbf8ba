// The sheet downloader: cells by line feed and tab with nothing trimmed, one download per
// address answered from the cache a frame later in request order, ClearCache, and failures
// (offline, an error page, an oversized sheet) that call nothing back.
#include "promotion/GoSheets.h"

#include <gtest/gtest.h>

#include "promotion/promo_world.h"
#include "support/loopback_server.h"

namespace flick::testing {
namespace {

struct Answer {
  std::string url;
  int column, row;
  std::string value;
  bool operator==(const Answer&) const = default;
};

class Sheets {
 public:
  explicit Sheets(PromoWorld& w) : w_(w) {
    w.world().add_scene("S", R"({"objects": [{"name": "Sheets", "components": [{"type": "GoSheets"}]}]})");
    w.world().load("S");
    sheets = w.engine().find("Sheets")->get_component<GoSheets>();
  }
  void ask(int column, int row, const std::string& url = PromoWorld::sheet_url()) {
    sheets->GetCell(url, column, row, [this](const std::string& u, int c, int r, const std::string& v) {
      answers.push_back({u, c, r, v});
      frames.push_back(w_.engine().frame_count());
    });
  }
  GoSheets* sheets = nullptr;
  std::vector<Answer> answers;
  std::vector<std::int64_t> frames;

 private:
  PromoWorld& w_;
};

TEST(GoSheets, CellsSplitAtLineFeedsAndTabsWithNothingTrimmed) {
  PromoWorld w;
  w.serve(PromoWorld::sheet_route(), "Name\tApp\tLink\na\t\tc\nx\ty\r\n\n  pad \tlast\r");
  Sheets s(w);
  struct Case {
    int column, row;
    const char* value;  // nullptr: no callback
  } cases[] = {
      {1, 1, "Name"},  {2, 1, "App"},   {3, 1, "Link"},  {2, 2, ""},       {3, 2, "c"},
      {1, 3, "x"},     {2, 3, "y\r"},   {1, 4, ""},      {1, 5, "  pad "}, {2, 5, "last\r"},
      {4, 1, nullptr}, {2, 4, nullptr}, {1, 6, nullptr}, {1, 0, nullptr},  {0, 1, nullptr},
  };
  for (const Case& c : cases) s.ask(c.column, c.row);
  w.seconds(0.5);
  std::vector<Answer> expected;
  for (const Case& c : cases)
    if (c.value) expected.push_back({PromoWorld::sheet_url(), c.column, c.row, c.value});
  // Every request made before the first download ended downloads on its own; each answers in order.
  EXPECT_EQ(s.answers, expected);
  EXPECT_EQ(w.count_events("http_get"), static_cast<int>(std::size(cases)));
  EXPECT_FALSE(s.sheets->ERROR_BOOL);
}

TEST(GoSheets, CachedRequestsAnswerOneFrameLaterInTheOrderMadeWithoutADownload) {
  PromoWorld w;
  w.serve(PromoWorld::sheet_route(), "r1c1\tr1c2\nr2c1\tr2c2\n");
  Sheets s(w);
  s.ask(1, 1);
  w.seconds(0.3);
  ASSERT_EQ(s.answers.size(), 1u);
  EXPECT_EQ(w.count_log("Downloading Sheet with URL: " + PromoWorld::sheet_url()), 1);

  // Asked between frames: answered in the next frame that runs, none at once.
  std::int64_t next = w.engine().frame_count();
  s.ask(2, 2);
  s.ask(1, 2);
  s.ask(2, 1);
  EXPECT_EQ(s.answers.size(), 1u);
  w.frames(3);
  ASSERT_EQ(s.answers.size(), 4u);
  EXPECT_EQ(s.answers[1], (Answer{PromoWorld::sheet_url(), 2, 2, "r2c2"}));
  EXPECT_EQ(s.answers[2], (Answer{PromoWorld::sheet_url(), 1, 2, "r2c1"}));
  EXPECT_EQ(s.answers[3], (Answer{PromoWorld::sheet_url(), 2, 1, "r1c2"}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.frames[static_cast<std::size_t>(i)], next) << "answer " << i;
  EXPECT_EQ(w.requests["/spreadsheets/u/0/d/sheet_1/export"], 1);
  EXPECT_EQ(w.count_log("Downloading Sheet with URL: " + PromoWorld::sheet_url()), 1);

  // After ClearCache the next request downloads again, and a changed sheet is read.
  w.serve(PromoWorld::sheet_route(), "new\n");
  s.sheets->ClearCache();
  s.ask(1, 1);
  w.seconds(0.3);
  EXPECT_EQ(s.answers.back().value, "new");
  EXPECT_EQ(w.requests["/spreadsheets/u/0/d/sheet_1/export"], 2);
  EXPECT_EQ(w.count_log("Downloading Sheet with URL: " + PromoWorld::sheet_url()), 2);
}

TEST(GoSheets, AFailedDownloadLogsNoInternetCallsNothingBackAndKeepsTheCachedSheet) {
  PromoWorld w;
  const std::string other = PromoWorld::sheet_url("other");
  w.serve(PromoWorld::sheet_route(), "kept\n");
  // A captive portal's page: a body, but not a sheet.
  w.serve(PromoWorld::sheet_route("other"), "<html>Sign in to the Wi-Fi</html>", 302);
  w.serve(PromoWorld::sheet_route("empty"), "");
  Sheets s(w);
  s.ask(1, 1);
  w.seconds(0.3);
  ASSERT_EQ(s.answers.size(), 1u);

  for (const std::string& url : {other, PromoWorld::sheet_url("empty")}) {
    s.ask(1, 1, url);
    w.seconds(0.3);
    EXPECT_TRUE(s.sheets->ERROR_BOOL) << url;
    EXPECT_EQ(s.answers.size(), 1u) << url;
  }
  EXPECT_EQ(w.count_log("NO INTERNET"), 2);
  EXPECT_TRUE(w.log_has_prefix("error: http: GET " + other + ": HTTP status 302"));

  // The cache still holds the first sheet, but while ERROR_BOOL is set it answers nothing.
  s.ask(1, 1);
  w.frames(2);
  EXPECT_EQ(s.answers.size(), 1u);
  EXPECT_EQ(w.count_log("NO INTERNET"), 3);
  EXPECT_EQ(w.requests["/spreadsheets/u/0/d/sheet_1/export"], 1) << "answered from the cache";
}

TEST(GoSheets, OfflineTheRequestFailsAtOnce) {
  PromoWorld w(0.1, /*offline=*/true);
  Sheets s(w);
  s.ask(2, 3);
  w.frames(2);
  EXPECT_TRUE(s.sheets->ERROR_BOOL);
  EXPECT_TRUE(s.answers.empty());
  EXPECT_EQ(w.count_log("NO INTERNET"), 1);
}

// The same rules over a real socket: a sheet from a loopback server, and one of 10 MiB refused by
// the text limit.
TEST(GoSheets, OverHttpASheetIsReadAndATenMebibyteOneIsRefused) {
  LoopbackServer server;
  server.server().Get("/spreadsheets/u/0/d/small/export", [](const httplib::Request& r, httplib::Response& res) {
    res.set_content(r.get_param_value("format") == "tsv" ? "a\tb\n" : "", "text/tab-separated-values");
  });
  server.server().Get("/spreadsheets/u/0/d/huge/export", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(10u << 20, 'x'), "text/tab-separated-values");
  });
  server.start();
  PromoWorld w;
  w.world().settings().set("sheets_base", server.url(""));
  Sheets s(w);
  const std::string small = GoSheets::sheet_address(w.world().settings(), "small");
  EXPECT_EQ(small, server.url("/spreadsheets/u/0/d/small/export?format=tsv&id=small&gid=0"));
  s.ask(2, 1, small);
  w.seconds(0.5);
  ASSERT_EQ(s.answers.size(), 1u);
  EXPECT_EQ(s.answers[0].value, "b");

  s.ask(1, 1, GoSheets::sheet_address(w.world().settings(), "huge"));
  w.seconds(0.5);
  EXPECT_EQ(s.answers.size(), 1u);
  EXPECT_TRUE(s.sheets->ERROR_BOOL);
  EXPECT_EQ(w.count_log("NO INTERNET"), 1);
  EXPECT_EQ(w.count_events("http_fail " + GoSheets::sheet_address(w.world().settings(), "huge")), 1);
}

}  // namespace
}  // namespace flick::testing
