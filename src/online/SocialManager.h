// SocialManager.h — the game's one contact with the online play services: signs the player in
// silently when it starts, submits match scores, unlocks achievements, opens the service's
// screens and keeps the player's all-time rank on the best-score board for the lobby.
//
// Every operation first asks the service whether the player is signed in (Test_Mode counts as
// signed in, but the question is still asked). Not signed in: submissions, unlocks and the rank
// request are dropped; the three screen operations start a silent sign-in instead. A board or
// achievement number outside its array is one error line and nothing is sent.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class PlayServices;

class SocialManager : public Component {
 public:
  static inline Ref<SocialManager> instance;  // the controller that started last

  bool Test_Mode = false;              // authored: behave as if signed in
  std::vector<std::string> A_Rank;     // authored: leaderboard identifiers by number; 0 is the best score
  std::vector<std::string> I_Rank;     // authored; read by nothing on this platform
  std::vector<std::string> A_Achieve;  // authored: achievement identifiers by number
  std::vector<std::string> I_Achieve;  // authored; read by nothing on this platform
  bool Bool_Get_Score_Rank = false;    // a positive rank has arrived
  int Get_Score_Rank_numb = 0;         // the last positive rank

  void Login_Go();
  bool IsLogined();
  void Get_Score_Player_by_Server();
  void Get_OnLocalUserScoreLoaded(int score);
  std::string Get_String_Rank_Score();
  void RankEnd(int RankNum, std::int64_t RankScore);
  void AchieveEnd(int AchieveNum);
  void Show_Leaderboard();
  void Show_Leaderboard_Select(int numb_);
  void Show_Achievement();
  std::string CheckGPC_Name();

  static void describe(Describe<SocialManager>& d);

 protected:
  void start() override;

 private:
  // The bridge, or nullptr after an error line naming `what` was dropped.
  PlayServices* bridge(const char* what);
  // The identifier at `index`, or nullptr after an error line.
  const std::string* identifier(const std::vector<std::string>& ids, const char* field, int index);
};

}  // namespace flick
