// GDriver.h — the house ad: reads the promotion sheet through the sheet downloader, shows the
// picture of one of five promoted games drawn at random (never this game), opens its store page
// when tapped (a tap before the sheet has named one does nothing), stores this game's three event values and quits when
// the sheet switches this game off ("FALSE"); the next scene follows after a fixed time or the close button.
//
// Sheet layout (rows and columns from 1): rows 3 to 7, columns 2 to 5: the promoted games'
// identifier, portrait picture, landscape picture (each an address, or a reference resolved
// against the sheet's own address: "/files/ID/data") and store address; rows 9 to 108, columns 2 to
// 6: event records (identifier, three values each written as one leading character and a decimal
// integer, and ACTIVE). Timings: the screen ends 6.5 s after start at the latest, 3.5 s after a
// selection that found only this game, and 1 s after the close button.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace flick {

class GoSheets;
class UITexture;

struct EventClass {
  std::string APP_ID_ = "NULL";
  std::string EVENT1 = "NULL";
  std::string EVENT2 = "NULL";
  std::string EVENT3 = "NULL";
  std::string ACTIVE = "TRUE";

  static void describe(RecordDescribe<EventClass>& d);
};

class GDriver : public Component {
 public:
  static constexpr int kGames = 5;
  static constexpr int kEvents = 100;

  bool Portrait = false;       // authored: the portrait picture, else the landscape one
  std::string APPID;           // authored: this game's identifier in the sheet
  std::string URL_GSHEET;      // authored: the sheet's identifier
  std::string URL_GSHEET_IOS;  // authored; not read on this platform
  Ref<GameObject> AD_OB;       // authored: the house-ad panel
  Ref<GoSheets> sheets;        // authored: the sheet downloader
  Ref<UITexture> Img_Texture;  // authored: shows the promoted game's picture
  std::string NextScene;       // authored
  std::array<std::string, kGames> APP_ID;
  std::array<std::string, kGames> URL_IMG_P;
  std::array<std::string, kGames> URL_IMG_L;
  std::array<std::string, kGames> URL_STORE;
  std::array<EventClass, kEvents> EVENT;

  static void describe(Describe<GDriver>& d);

 protected:
  void start() override;
  void update() override;

 private:
  void OnCheck(const std::string& url, int column, int row, const std::string& value);
  void SelectAds();
  Routine LoadTexture(std::string value);
  void CheckEvent();
  Routine NextGo(float NextTime);
  Routine NextSceneGo();
  void ToX();
  void OpenURL_();
  // Starts one cell request on the downloader.
  void request(int column, int row);

  int randnum = 0;
  int MoveNumber = 20;
  std::string sheet_url_;
};

// An identifier pasted into an address: letters, digits, "-" and "_" only, not empty.
bool is_safe_identifier(std::string_view id);

}  // namespace flick
