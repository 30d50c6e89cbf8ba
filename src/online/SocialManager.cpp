/*
 * Wraps the play services behind calls that pass the same gates in turn: the signed-in check, then
 * the identifier lookup where a board or achievement is numbered, then the bridge to the service.
 * A gate that fails ends the call there. The rank travels in a circle: Get_Score_Player_by_Server
 * asks for it, the answer comes back later through Get_OnLocalUserScoreLoaded, and
 * Get_String_Rank_Score turns the kept number into text.
 */
#include "online/SocialManager.h"

#include "localisation/DataTableManager.h"
#include "platform/net/play_services.h"

namespace flick {

// The service is looked up again on every call and not kept, so callers test the pointer each time
// and do nothing further when it is null.
PlayServices* SocialManager::bridge(const char* what) {
  PlayServices* play = engine().service<PlayServices>();
  if (!play) report_error(std::string("no play services: ") + what);
  return play;
}

const std::string* SocialManager::identifier(const std::vector<std::string>& ids, const char* field, int index) {
  // With 3 entries, indexes 0 to 2 pass while 3 and -1 are refused; an empty array refuses every
  // index.
  if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
    report_error(std::string(field) + "[" + std::to_string(index) + "] is out of range (" + std::to_string(ids.size()) +
                 " entries): nothing is sent");
    return nullptr;
  }
  // Points into the caller's array, so it holds only until that array changes; the callers here
  // use it at once.
  return &ids[static_cast<std::size_t>(index)];
}

void SocialManager::start() {
  instance = this;
  Login_Go();
}

void SocialManager::Login_Go() {
  if (PlayServices* play = bridge("the player is not signed in")) play->attempt_silent_sign_in();
}

bool SocialManager::IsLogined() {
  // Asks the engine directly instead of through bridge(), so a missing service adds no error line
  // here. With Test_Mode set the answer is true even without a service, which is why callers still
  // check the pointer they get afterwards.
  PlayServices* play = engine().service<PlayServices>();
  bool signed_in = play && play->is_signed_in();
  return signed_in || Test_Mode;
}

void SocialManager::Get_Score_Player_by_Server() {
  if (!IsLogined()) return;
  const std::string* board = identifier(A_Rank, "A_Rank", 0);
  if (!board) return;
  if (PlayServices* play = bridge("the rank is not requested"))
    play->load_current_player_entry(*board, PlayTimeScope::kAllTime, false);
}

void SocialManager::Get_OnLocalUserScoreLoaded(int score) {
  // A rank of 0 or below leaves the earlier one standing: after 7 and then 0, the kept rank is
  // still 7.
  if (score <= 0) return;
  Bool_Get_Score_Rank = true;
  Get_Score_Rank_numb = score;
}

std::string SocialManager::Get_String_Rank_Score() {
  std::string suffix;
  if (DataTableManager* tables = DataTableManager::Instance.get()) {
    // A missing table entry gives an empty suffix, so rank 12 then reads " (Rank 12)", with its
    // leading space.
    suffix = tables->GetLanguageData(43).value_or("");
  } else {
    report_error("DataTableManager.Instance is not set: the rank has no suffix");
  }
  return " (Rank " + std::to_string(Get_Score_Rank_numb) + suffix + ")";
}

void SocialManager::RankEnd(int RankNum, std::int64_t RankScore) {
  if (!IsLogined()) return;
  const std::string* board = identifier(A_Rank, "A_Rank", RankNum);
  if (!board) return;
  if (PlayServices* play = bridge("the score is not submitted")) play->submit_score(*board, RankScore, "");
}

void SocialManager::AchieveEnd(int AchieveNum) {
  if (!IsLogined()) return;
  const std::string* id = identifier(A_Achieve, "A_Achieve", AchieveNum);
  if (!id) return;
  if (PlayServices* play = bridge("the achievement is not unlocked")) play->unlock_achievement(*id, true);
}

void SocialManager::Show_Leaderboard() {
  // The call ends once the sign-in is started; the screen opens only on a later call made while
  // signed in.
  if (!IsLogined()) return Login_Go();
  if (PlayServices* play = bridge("no leaderboards are shown")) play->show_all_leaderboards();
}

void SocialManager::Show_Leaderboard_Select(int numb_) {
  if (!IsLogined()) return Login_Go();
  const std::string* board = identifier(A_Rank, "A_Rank", numb_);
  if (!board) return;
  if (PlayServices* play = bridge("no leaderboard is shown")) play->show_leaderboard(*board);
}

void SocialManager::Show_Achievement() {
  if (!IsLogined()) return Login_Go();
  if (PlayServices* play = bridge("no achievements are shown")) play->show_achievements();
}

std::string SocialManager::CheckGPC_Name() {
  if (!IsLogined()) return {};
  PlayServices* play = engine().service<PlayServices>();
  // Test_Mode can pass the check above with no service present, so null is handled here as an
  // empty name.
  return play ? play->local_player().display_name : std::string();
}

// GPGSEventListener sends "Get_OnLocalUserScoreLoaded" by this text, so the string here and the
// one there must change together.
void SocialManager::describe(Describe<SocialManager>& d) {
  d.field("Test_Mode", &SocialManager::Test_Mode)
      .field("A_Rank", &SocialManager::A_Rank)
      .field("I_Rank", &SocialManager::I_Rank)
      .field("A_Achieve", &SocialManager::A_Achieve)
      .field("I_Achieve", &SocialManager::I_Achieve)
      .internal("Bool_Get_Score_Rank", &SocialManager::Bool_Get_Score_Rank)
      .internal("Get_Score_Rank_numb", &SocialManager::Get_Score_Rank_numb)
      .static_field("instance", &SocialManager::instance)
      .message("Login_Go", &SocialManager::Login_Go)
      .message("Get_Score_Player_by_Server", &SocialManager::Get_Score_Player_by_Server)
      .message("Get_OnLocalUserScoreLoaded", &SocialManager::Get_OnLocalUserScoreLoaded)
      .message("AchieveEnd", &SocialManager::AchieveEnd)
      .message("Show_Leaderboard", &SocialManager::Show_Leaderboard)
      .message("Show_Leaderboard_Select", &SocialManager::Show_Leaderboard_Select)
      .message("Show_Achievement", &SocialManager::Show_Achievement);
}

FLICK_COMPONENT(SocialManager)

}  // namespace flick
