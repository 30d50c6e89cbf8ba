/*
 * Runs SocialManager and its event relay against recorded play services and checks which requests
 * go out. Requests travel from SocialManager to play.calls; ranks travel back from deliver_rank
 * through the relay object to SocialManager. The start-up sign-in is already recorded when a test
 * body begins, so tests that compare later calls clear the list first.
 */
#include <gtest/gtest.h>

#include "localisation/localisation_world.h"
#include "online/SocialManager.h"
#include "online/recording_play_services.h"

namespace flick::testing {
namespace {

// Leaderboard 0 is "best" and 1 is "streak"; achievement 0 is the only one. The index checks below
// rest on these sizes.
class Social : public ::testing::Test {
 protected:
  explicit Social(bool test_mode = false) {
    // Must come before the scene runs, since its components look for the service when they start.
    w.engine().provide<PlayServices>(&play);
    w.run_scene(LocalisationWorld::tables_object() + R"(,
      {"name": "Social", "components": [{"type": "SocialManager", "Test_Mode": )" +
                    std::string(test_mode ? "true" : "false") + R"(,
        "A_Rank": ["best", "streak"], "A_Achieve": ["first_goal"]}]},
      {"name": "Relay", "components": [{"type": "GPGSEventListener", "SendOb": "Social"}]})",
                0);
  }
  SocialManager& social() { return *SocialManager::instance; }
  // Declared before w and so destroyed after it: components that unsubscribe while the world is
  // torn down still find the service alive.
  RecordingPlayServices play;
  LocalisationWorld w;
};

TEST_F(Social, SignsInAtStartAndDropsEverythingButScreensWhileSignedOut) {
  EXPECT_EQ(play.calls, (std::vector<std::string>{"sign_in"}));
  play.calls.clear();
  social().RankEnd(0, 57);
  social().AchieveEnd(0);
  social().Get_Score_Player_by_Server();
  EXPECT_TRUE(play.calls.empty());
  // The screens start a new sign-in instead of opening.
  social().Show_Leaderboard();
  social().Show_Leaderboard_Select(1);
  social().Show_Achievement();
  EXPECT_EQ(play.calls, (std::vector<std::string>{"sign_in", "sign_in", "sign_in"}));
  EXPECT_EQ(social().CheckGPC_Name(), "");
}

TEST_F(Social, SignedInSendsToTheNumberedIdentifiers) {
  play.signed_in = true;
  play.calls.clear();
  // Three thousand million does not fit in 32 bits, so the score must stay 64-bit all the way.
  social().RankEnd(1, 3'000'000'000LL);
  social().AchieveEnd(0);
  social().Get_Score_Player_by_Server();
  social().Show_Leaderboard();
  social().Show_Leaderboard_Select(0);
  social().Show_Achievement();
  EXPECT_EQ(play.calls,
            (std::vector<std::string>{"submit streak 3000000000 []", "unlock first_goal notify", "load best all-time",
                                      "show boards", "show board best", "show achievements"}));
  EXPECT_EQ(social().CheckGPC_Name(), "Player 1A2B");
}

TEST_F(Social, NumbersOutsideTheArraysAreOneErrorLineAndSendNothing) {
  play.signed_in = true;
  play.calls.clear();
  // With two boards, 2 is the first number past the end. Each of the four bad numbers must add
  // exactly one error line.
  social().RankEnd(2, 57);
  social().RankEnd(-1, 57);
  social().AchieveEnd(1);
  social().Show_Leaderboard_Select(5);
  EXPECT_TRUE(play.calls.empty());
  EXPECT_EQ(w.errors().size(), 4u);
}

class SocialTestMode : public Social {
 protected:
  SocialTestMode() : Social(true) {}
};

TEST_F(SocialTestMode, ActsSignedInButStillAsksTheService) {
  play.calls.clear();
  int asked = play.sign_in_questions;
  social().RankEnd(0, 57);
  social().Get_Score_Player_by_Server();
  EXPECT_EQ(play.calls, (std::vector<std::string>{"submit best 57 []", "load best all-time"}));
  // One question for each of the two calls: test mode overrides the answer but does not skip
  // asking.
  EXPECT_EQ(play.sign_in_questions, asked + 2);
}

TEST_F(Social, RanksFromTheRelayKeepTheLastPositiveOne) {
  EXPECT_FALSE(social().Bool_Get_Score_Rank);
  play.deliver_rank(12);
  EXPECT_TRUE(
      w.logged("loadCurrentPlayerLeaderboardScoreSucceededEvent leaderboard=best rank=12 score=57 scope=all-time"));
  // Zero is not a rank and leaves 12 in place. The later 3 replaces it, being positive and newer.
  play.deliver_rank(0);
  EXPECT_EQ(social().Get_Score_Rank_numb, 12);
  EXPECT_TRUE(social().Bool_Get_Score_Rank);
  play.deliver_rank(3);
  EXPECT_EQ(social().Get_Score_Rank_numb, 3);
  // A rank the game cannot hold is ignored, with a line.
  play.deliver_rank(std::int64_t{1} << 31);
  // 1 << 31 is 2147483648, one more than a 32-bit int holds, so the rank stays at 3.
  EXPECT_EQ(social().Get_Score_Rank_numb, 3);
  EXPECT_EQ(w.errors().size(), 1u);
}

TEST_F(Social, TheRankTextTakesRow43AsItsSuffix) {
  social().Get_OnLocalUserScoreLoaded(12);
  EXPECT_EQ(social().Get_String_Rank_Score(), " (Rank 12)");  // row 43 is empty in English
  // The language is switched without reloading the scene, so the suffix has to be looked up on
  // each call.
  w.prefs().set_int("Language", 1);
  EXPECT_EQ(social().Get_String_Rank_Score(), " (Rank 12위)");
}

TEST_F(Social, AHiddenRelayReceivesNoEvents) {
  GameObject* relay = w.engine().find("Relay");
  relay->set_active(false);
  EXPECT_TRUE(play.listeners.empty());
  play.deliver_rank(12);
  EXPECT_FALSE(social().Bool_Get_Score_Rank);
  relay->set_active(true);
  // Showing the relay again subscribes it once; a second entry would deliver each rank twice.
  EXPECT_EQ(play.listeners.size(), 1u);
}

}  // namespace
}  // namespace flick::testing
