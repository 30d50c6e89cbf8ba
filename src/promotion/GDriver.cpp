/*
 * Fills a table of promoted games and one of event records from a sheet, a cell per request, and
 * acts when the last cell of each arrives. start asks for one cell alone; its answer in OnCheck
 * sends the other requests, whose answers lead to SelectAds and LoadTexture, and to CheckEvent.
 * Beside this a timer, NextGo and then NextSceneGo, leaves the screen whether or not the sheet
 * came. The flow relies on GoSheets answering cached requests in the order they were made.
 */
#include "promotion/GDriver.h"

#include <charconv>

#include "platform/core/url_reference.h"
#include "platform/media/image.h"
#include "platform/net/http.h"
#include "platform/ui/ui_texture.h"
#include "promotion/GoSheets.h"

namespace flick {

// The ranges are plain ASCII, so the locale plays no part. With "/", "?" and "&" refused, the text
// cannot add a path step or a query parameter to the address.
bool is_safe_identifier(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

namespace {

// The value of an event cell: the text after its first character as a decimal integer, white space
// around it and a leading sign allowed.
bool event_value(const std::string& cell, int& out) {
  if (cell.empty()) return false;
  // The first character is dropped unread: "x 42 " gives " 42 ", then "42" once trimmed. The empty
  // test must come first, since substr(1) throws on an empty view.
  std::string_view rest = std::string_view(cell).substr(1);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
  // from_chars takes a leading minus but not a plus.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return false;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
  // The whole text must be used up: "x12a" stops at the "a" and is refused, though out already
  // holds 12.
  return ec == std::errc() && end == rest.data() + rest.size();
}

}  // namespace

void EventClass::describe(RecordDescribe<EventClass>& d) {
  d.field("APP_ID_", &EventClass::APP_ID_)
      .field("EVENT1", &EventClass::EVENT1)
      .field("EVENT2", &EventClass::EVENT2)
      .field("EVENT3", &EventClass::EVENT3)
      .field("ACTIVE", &EventClass::ACTIVE);
}

void GDriver::request(int column, int row) {
  sheets->GetCell(sheet_url_, column, row,
                  [self = Ref<GDriver>(this)](const std::string& url, int c, int r, const std::string& v) {
                    if (self) self->OnCheck(url, c, r, v);
                  });
}

void GDriver::start() {
  MoveNumber = 20;
  if (!sheets) {
    report_error("sheets is not set: no house ad is read");
  } else if (!is_safe_identifier(URL_GSHEET)) {
    // Only an identifier goes into the address; anything else is a failed download.
    report_error("URL_GSHEET \"" + URL_GSHEET.substr(0, 200) +
                 "\" is not a sheet identifier (letters, digits, - and _): the sheet is not downloaded");
    sheets->ERROR_BOOL = true;
  } else {
    sheet_url_ = GoSheets::sheet_address(engine().settings(), URL_GSHEET);
    // One cell only: requests made before the download ends would each download the sheet again.
    // OnCheck asks for the rest once this answer shows that the sheet is cached.
    request(2, 3);
  }
  // Started in every branch, so the screen ends even without a sheet: 5.5 s here and 1 s in
  // NextSceneGo make 6.5 s.
  start_routine(NextGo(5.5f));
}

void GDriver::update() {
  // Polled each frame because a failed download calls nothing back.
  if (sheets && sheets->ERROR_BOOL && AD_OB) AD_OB->set_active(false);
}

void GDriver::OnCheck(const std::string&, int column, int row, const std::string& value) {
  if (column == 2 && row == 3) {
    APP_ID[0] = value;
    // Sends 4 + 15 + 500 requests. Their order matters: column 5, row 7 must close the game table
    // and column 6, row 108 the event table, because those two answers start the work on each.
    for (int r = 4; r <= 7; ++r) request(2, r);
    for (int c = 3; c <= 5; ++c)
      for (int r = 3; r <= 7; ++r) request(c, r);
    for (int r = 9; r <= 108; ++r)
      for (int c = 2; c <= 6; ++c) request(c, r);
    return;
  }
  if (row >= 3 && row <= 7) {
    auto i = static_cast<std::size_t>(row - 3);
    switch (column) {
      case 2:
        APP_ID[i] = value;
        return;
      case 3:
        URL_IMG_P[i] = value;
        return;
      case 4:
        URL_IMG_L[i] = value;
        return;
      case 5:
        URL_STORE[i] = value;
        // The last game cell asked for; a sheet without it starts no selection.
        if (row == 7) SelectAds();
        return;
      default:
        return;
    }
  }
  if (row >= 9 && row <= 108 && column >= 2 && column <= 6) {
    EventClass& e = EVENT[static_cast<std::size_t>(row - 9)];
    // In column order: column 4 less 2 is index 2, EVENT2. Reordering the list would put cells in
    // the wrong fields.
    std::string* fields[] = {&e.APP_ID_, &e.EVENT1, &e.EVENT2, &e.EVENT3, &e.ACTIVE};
    *fields[column - 2] = value;
    if (column == 6 && row == 108) CheckEvent();
  }
}

void GDriver::SelectAds() {
  for (;;) {
    randnum = engine().random().range(0, kGames);
    // A draw of this game's own row is repeated at most 20 times, 21 draws in all, so the loop
    // ends even when every row names this game.
    if (APP_ID[static_cast<std::size_t>(randnum)] == APPID && MoveNumber > 0) {
      --MoveNumber;
      continue;
    }
    break;
  }
  if (APP_ID[static_cast<std::size_t>(randnum)] == APPID) {
    debug_log("ERROR NOT HAVE ADS");
    start_routine(NextGo(2.5f));
    return;
  }
  debug_log("SHOW ADS");
  auto i = static_cast<std::size_t>(randnum);
  start_routine(LoadTexture(Portrait ? URL_IMG_P[i] : URL_IMG_L[i]));
}

Routine GDriver::LoadTexture(std::string value) {
  Http* http = engine().service<Http>();
  if (!http) {
    report_error("no HTTP layer: the house ad's picture is not downloaded");
    if (AD_OB) AD_OB->set_active(false);
    co_return;
  }
  // The sheet may name a picture from its own origin ("/files/ID/data"), so that whoever serves the
  // sheet serves its pictures too.
  HttpDownload download = http->get_image(resolve_reference(sheet_url_, value));
  co_await download;
  const HttpResult& result = download.result();
  if (!result.ok || !result.image) {
    // Nothing to show: the panel goes rather than showing an empty frame.
    report_error("the house ad's picture was not shown: " + (result.error.empty() ? "no image" : result.error));
    if (AD_OB) AD_OB->set_active(false);
    co_return;
  }
  if (!Img_Texture) {
    report_error("Img_Texture is not set: the house ad's picture is not shown");
    co_return;
  }
  Img_Texture->set_image(result.image);
  debug_log("SHOW ADS_IMG");
}

// Runs when the last event cell arrives and again from NextSceneGo, so the three values are stored
// even if the sheet never came; without a matching record they become 0, replacing those of an
// earlier run.
void GDriver::CheckEvent() {
  const EventClass* chosen = nullptr;
  for (const EventClass& e : EVENT)
    if (e.APP_ID_ == APPID) chosen = &e;  // the last matching record wins
  PrefStore& prefs = engine().prefs();
  if (!chosen) {
    debug_log("EVENT 1,2,3 : 0,0,0");
    prefs.set_int("EVENT1", 0);
    prefs.set_int("EVENT2", 0);
    prefs.set_int("EVENT3", 0);
    debug_log("Internet Error");
    return;
  }
  int values[3] = {0, 0, 0};
  const std::string* cells[] = {&chosen->EVENT1, &chosen->EVENT2, &chosen->EVENT3};
  for (int k = 0; k < 3; ++k) {
    if (!event_value(*cells[k], values[k])) {
      report_error("EVENT" + std::to_string(k + 1) + " \"" + cells[k]->substr(0, 200) +
                   "\" is not a value (a leading character and a decimal integer): 0 is stored");
      // Needed although the array began at 0: a refused cell such as "x12a" has already left 12
      // here.
      values[k] = 0;
    }
  }
  prefs.set_int("EVENT1", values[0]);
  prefs.set_int("EVENT2", values[1]);
  prefs.set_int("EVENT3", values[2]);
  debug_log("EVENT 1,2,3 : " + std::to_string(values[0]) + "/" + std::to_string(values[1]) + "/" +
            std::to_string(values[2]));
  // An exact match: "false" or an empty cell leaves the game running.
  if (chosen->ACTIVE == "FALSE") {
    debug_log("end game");
    engine().quit();
  }
}

Routine GDriver::NextGo(float NextTime) {
  co_await wait_seconds(NextTime);
  start_routine(NextSceneGo());
}

Routine GDriver::NextSceneGo() {
  CheckEvent();
  co_await wait_seconds(1);
  engine().load_scene(NextScene);
}

void GDriver::ToX() {
  if (AD_OB) AD_OB->set_active(false);
  start_routine(NextSceneGo());
}

void GDriver::OpenURL_() {
  // A tap before the sheet has named the promoted game's store page is an ordinary tap: nothing
  // opens and nothing is wrong.
  const std::string& address = URL_STORE[static_cast<std::size_t>(randnum)];
  if (address.empty()) return;
  engine().open_url(address);
}

void GDriver::describe(Describe<GDriver>& d) {
  d.field("Portrait", &GDriver::Portrait)
      .field("APPID", &GDriver::APPID)
      .field("URL_GSHEET", &GDriver::URL_GSHEET)
      .field("URL_GSHEET_IOS", &GDriver::URL_GSHEET_IOS)
      .field("AD_OB", &GDriver::AD_OB)
      .field("sheets", &GDriver::sheets)
      .field("Img_Texture", &GDriver::Img_Texture)
      .field("NextScene", &GDriver::NextScene)
      .field("APP_ID", &GDriver::APP_ID)
      .field("URL_IMG_P", &GDriver::URL_IMG_P)
      .field("URL_IMG_L", &GDriver::URL_IMG_L)
      .field("URL_STORE", &GDriver::URL_STORE)
      .field("EVENT", &GDriver::EVENT)
      .internal("randnum", &GDriver::randnum)
      .internal("MoveNumber", &GDriver::MoveNumber)
      .message("ToX", &GDriver::ToX)
      .message("OpenURL_", &GDriver::OpenURL_);
}

FLICK_COMPONENT(GDriver)

}  // namespace flick
