// Policy_Main.h — the consent screen's controller. Once per installation it decides whether the
// player must see a notice before playing: the Korean two-box agreement on a Korean-language
// device, the EU privacy notice on an EU, EEA or UK network (both, in that order, for a Korean
// device on an EU network), or none. It records the outcome in the preference store and opens
// Next_Scene 0.2 s after the step is done.
//
//   "GDPR_COUNTY_AGREE"  1 once the consent step is done (also when no notice was needed)
//   "GDPR_AGREE_KOREA"   1 once both Korean boxes are ticked
//   "GDPR_COUNTY"        1 when the EU notice was shown
//
// State_Policy: 0 no notice (UI_NONE), 1 Korean agreement (UI_CHECKIMG_KOREA), 2 EU notice
// (UI_CHECKING_GDPR). State_All: 0 main panel (UI_0_ALL), 1 exit panel (UI_1_EXIT); the back
// key toggles it and the panels follow in the next frame, whatever the notice.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

struct NetworkCountry;

class Policy_Main : public Component {
 public:
  std::string Next_Scene = "1_AD";
  // The privacy page; authored so that the scene can give it from the settings file.
  std::string URL_GDPR_ANDROID = "https://flickgame.example/privacy";
  std::string URL_GDPR;  // opened by togdpr_site; set from URL_GDPR_ANDROID before the first frame
  Ref<GameObject> UI_0_ALL;
  Ref<GameObject> UI_1_EXIT;
  Ref<GameObject> UI_NONE;
  Ref<GameObject> UI_CHECKIMG_KOREA;
  Ref<GameObject> UI_CHECKING_GDPR;
  int State_All = 0;
  int State_Policy = 0;
  std::vector<bool> checked_kor = {false, false};  // Korean box 0 and box 1
  std::vector<Ref<GameObject>> OB_CHECK_BTN_KOR;   // the tick marks of box 0 and box 1
  int Agreed_ = 0;                                 // "GDPR_COUNTY_AGREE" as read at wake
  int Agreed_Korean = 0;                           // "GDPR_AGREE_KOREA" as read at wake
  std::string URL_MOREGAMES = "https://flickgame.example/games";

  // Buttons.
  void tonext();                   // accept the EU notice (every way out passes here)
  void btn_korea_check(int numb);  // tick or clear Korean box 0 or 1
  void toexit();
  void tox();
  void toquit();
  void togdpr_site();
  void tomoregames();
  // Writes the system language's index under "Language"; not part of the consent flow.
  void CheckLanguage();

  // 1 for a Korean device, else 2 on an EU network, else 0.
  int Get_Numb_Lanaguage();
  // Asks the country afresh and compares it with the EU codes; an unknown country counts as EU.
  bool Check_Eu();
  // The language index of a system language name (0 for any name not in the table).
  static int language_index(const std::string& system_language);

  static void describe(Describe<Policy_Main>& d);

 protected:
  void wake() override;
  void start() override;
  void update() override;

 private:
  void SetUI_View();
  void SetUI_Kor_Check();
  void SetUI();
  void Update_BackBtn();
  void Check_Language();
  Routine Wait_Next();
  // Shows or hides an authored object; a missing one is reported once.
  void show(const Ref<GameObject>& object, bool shown, const char* field);

  std::vector<std::string> reported_;
};

}  // namespace flick
