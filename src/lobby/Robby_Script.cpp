/*
 * Runs the lobby from a copy of the save record taken at start-up. Start reads the equipped skin
 * and best score into members, the browse buttons change only that copy, and togame writes the
 * skin back before leaving. Each frame, update redraws the panels and the score text from the
 * members, so buttons and the back key need only change state. A missing manager or catalogue is
 * reported, and the lobby carries on with what it has.
 */
#include "lobby/Robby_Script.h"

#include "lobby/DataBaseScript.h"
#include "lobby/SetSkin_Script.h"
#include "online/SocialManager.h"
#include "persistence/DataManager.h"
#include "persistence/Singleton.h"
#include "platform/ui/ui_label.h"

namespace flick {

void Robby_Script::wake() { Singleton<DataManager>::Instance(); }

void Robby_Script::start() {
  robby_state = 0;
  engine().prefs().set_int("bgm", 0);
  if (DataManager* data = Singleton<DataManager>::Instance()) {
    char_num = data->gameData.Equiped_Skin;
    Max_Score = data->gameData.MAX_SCORE;
  } else {
    report_error("no save-data manager: the lobby shows skin 1 and no best score");
  }
  if (DataBaseScript* catalogue = DataBaseScript::instance.get()) {
    // A stored skin past the catalogue is shown as the last one; the record keeps its value
    // until a match is started.
    char_num = skin_shown_for(*this, char_num, catalogue->MAX_INDEX_SKIN);
  } else {
    // Without a catalogue there is no upper limit to apply, but 0 or less still becomes skin 1.
    if (char_num <= 0) char_num = 1;
    report_error("DataBaseScript.instance is not set: skins cannot be browsed");
  }
  setskin();
  if (SocialManager* social = SocialManager::instance.get()) {
    social->Get_Score_Player_by_Server();
  } else {
    // Set here so that SetUI_Stream, which runs every frame, does not report the same absence
    // again.
    reported_no_social_ = true;
    report_error("SocialManager.instance is not set: the rank is not asked for");
  }
}

void Robby_Script::update() {
  setui();
  SetUI_Stream();
  // Read after setui has run, so the exit panel appears on the next frame. Pressing back again
  // leaves the state at 1; only toresume returns it to 0.
  if (engine().input().back_key_went_down()) robby_state = 1;
}

void Robby_Script::setui() {
  // Any other state leaves both panels as they are.
  if (robby_state != 0 && robby_state != 1) return;
  bool normal = robby_state == 0;
  if (UI_NORMAL) UI_NORMAL->set_active(normal);
  if (UI_EXIT) UI_EXIT->set_active(!normal);
}

void Robby_Script::SetUI_Stream() {
  if (!scorelabel) return;
  // The bare score is set first, so it stays on the label when there is no social manager or the
  // rank has not arrived.
  scorelabel->set_text(std::to_string(Max_Score));
  SocialManager* social = SocialManager::instance.get();
  if (!social) {
    if (!reported_no_social_) report_error("SocialManager.instance is not set: no rank is shown");
    reported_no_social_ = true;
    return;
  }
  if (social->Bool_Get_Score_Rank) {
    string_back = social->Get_String_Rank_Score();
    scorelabel->set_text(std::to_string(Max_Score) + string_back);
  }
}

void Robby_Script::setskin() {
  dress_parts(*this, playerob, char_num);
  if (!Label_Skin) return;
  DataBaseScript* catalogue = DataBaseScript::instance.get();
  // Without a catalogue the counter uses the skin itself as the total, so skin 5 reads "5/5".
  int max_index = catalogue ? catalogue->MAX_INDEX_SKIN : char_num;
  Label_Skin->set_text(std::to_string(char_num) + "/" + std::to_string(max_index));
}

void Robby_Script::btn_right() {
  DataBaseScript* catalogue = DataBaseScript::instance.get();
  if (!catalogue) return report_error("DataBaseScript.instance is not set: skins cannot be browsed");
  // At the last skin the number stays put, and setskin merely dresses the same skin again.
  if (char_num < catalogue->MAX_INDEX_SKIN) ++char_num;
  setskin();
}

void Robby_Script::btn_left() {
  if (char_num > 1) --char_num;
  setskin();
}

void Robby_Script::togame() {
  if (DataManager* data = Singleton<DataManager>::Instance()) {
    // This also replaces an out-of-range stored number: a record of 120 shown as 100 is saved as
    // 100. The save comes before load_scene so that the match's start-up finds the chosen skin in
    // the record.
    data->gameData.Equiped_Skin = char_num;
    data->SaveData();
  } else {
    report_error("no save-data manager: the chosen skin is not stored");
  }
  engine().load_scene("Loading_togame");
}

void Robby_Script::torank() {
  SocialManager* social = SocialManager::instance.get();
  if (!social) return report_error("SocialManager.instance is not set: no leaderboard is shown");
  social->Show_Leaderboard();
}

void Robby_Script::toresume() { robby_state = 0; }

void Robby_Script::toexit() { engine().quit(); }

void Robby_Script::describe(Describe<Robby_Script>& d) {
  d.field("playerob", &Robby_Script::playerob)
      .field("playermat", &Robby_Script::playermat)
      .field("scorelabel", &Robby_Script::scorelabel)
      .field("Label_Skin", &Robby_Script::Label_Skin)
      .field("UI_NORMAL", &Robby_Script::UI_NORMAL)
      .field("UI_EXIT", &Robby_Script::UI_EXIT)
      .internal("char_num", &Robby_Script::char_num)
      .internal("robby_state", &Robby_Script::robby_state)
      .internal("Max_Score", &Robby_Script::Max_Score)
      .internal("string_back", &Robby_Script::string_back)
      .message("setskin", &Robby_Script::setskin)
      .message("btn_right", &Robby_Script::btn_right)
      .message("btn_left", &Robby_Script::btn_left)
      .message("togame", &Robby_Script::togame)
      .message("torank", &Robby_Script::torank)
      .message("toresume", &Robby_Script::toresume)
      .message("toexit", &Robby_Script::toexit);
}

FLICK_COMPONENT(Robby_Script)

}  // namespace flick
