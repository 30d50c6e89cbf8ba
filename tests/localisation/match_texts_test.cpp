// The shipped match scene shows its panels in the player's language, in that language's font.
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/bullet/bullet_world.h"
#include "online/recording_play_services.h"
#include "persistence/DataManager.h"
#include "platform/ui/ui_label.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

struct Expected {
  int language;
  const char* font;
  const char* score_caption;  // UI_GAME/Caption_SCORE
  const char* resume;         // UI_PAUSE/Resume/Caption
  const char* game_over;      // UI_OVER/Title
};

void PrintTo(const Expected& e, std::ostream* os) { *os << "language " << e.language; }

class MatchTexts : public ::testing::TestWithParam<Expected> {};

TEST_P(MatchTexts, ThePanelsReadInThePlayersLanguage) {
  const Expected& e = GetParam();
  RecordingPlayServices play;  // the match signs in at its start; outlives the scene
  TestWorld w(FLICK_ASSETS_DIR);
  w.use_physics(make_bullet_world());
  // The shipped settings: the scene takes some of its values from them.
  ASSERT_TRUE(w.settings().load_file(std::string(FLICK_ASSETS_DIR) + "/settings.json", nullptr));
  // The save-data manager of the earlier screens survives into the match; the language is the
  // player's choice made after it woke.
  ASSERT_NE(Singleton<DataManager>::Instance(), nullptr);
  w.prefs().set_int("Language", e.language);
  w.engine().provide<PlayServices>(&play);
  w.load("Match");
  // Each label takes its text before its first frame: show every panel once.
  auto object_at = [&](const std::string& path) -> GameObject* {
    GameObject* at = nullptr;
    std::size_t begin = 0;
    while (begin <= path.size()) {
      std::size_t end = std::min(path.find('/', begin), path.size());
      std::string name = path.substr(begin, end - begin);
      GameObject* next = nullptr;
      for (GameObject* o : at ? at->children() : w.engine().roots())
        if (o->name() == name) next = o;
      if (!next) throw std::runtime_error("no object " + path);
      at = next;
      begin = end + 1;
    }
    return at;
  };
  for (const char* panel : {"UI_GAME", "UI_PAUSE", "UI_OVER"}) object_at(panel)->set_active(true);
  w.run_frames(1);

  auto label = [&](const char* path) -> const UILabel& {
    UILabel* l = object_at(path)->get_component<UILabel>();
    if (!l) throw std::runtime_error(std::string("no label ") + path);
    return *l;
  };
  EXPECT_EQ(label("UI_GAME/Caption_SCORE").text(), e.score_caption);
  EXPECT_EQ(label("UI_PAUSE/Resume/Caption").text(), e.resume);
  EXPECT_EQ(label("UI_OVER/Title").text(), e.game_over);
  EXPECT_EQ(label("UI_OVER/Title").font().name, e.font);
  for (const std::string& line : w.log()) EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Languages, MatchTexts,
                         ::testing::Values(Expected{0, "UI_EN", "SCORE", "Resume", "GAME OVER"},
                                           Expected{1, "UI_KO", "점수", "계속하기", "게임 오버"},
                                           Expected{2, "UI_JA", "スコア", "再開", "ゲームオーバー"},
                                           Expected{5, "UI_FR", "SCORE", "Reprendre", "PARTIE TERMINÉE"},
                                           Expected{9, "UI_RU", "СЧЁТ", "Продолжить", "ИГРА ОКОНЧЕНА"}));

}  // namespace
}  // namespace flick::testing
