// play_screens.h — the play services' own screens, drawn with the UI toolkit as modal overlays:
// one leaderboard (the top ten, and the player's own row highlighted, below them when it is
// outside the top ten), the list of leaderboards, the achievements (locked and unlocked, each with
// its name and description) and the unlock notification, a toast shown for 2 s over whatever is
// on the screen.
//
// The screens live on the object "PlayServices", which survives scene loads. The open screen is
// its child "Screen", put up on the OverlayLayer, so nothing under it sees the pointer or the back
// key; the back key or the button "PlayServices/Screen/Close" closes it. Every row and button is a
// UI object clickable by path (the boards list: "PlayServices/Screen/Board[i]"). A board shows the
// player's standing above its rows ("Rank 4 of 13", or "Rank 4" when the service does not say how
// many players the board has), and its back arrow "PlayServices/Screen/Back" goes to the list of
// boards. Opening a screen is traced "play board", "play boards" or "play achievements"; the toast
// "play toast".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class GameObject;
class UILabel;
class Engine;

struct PlayBoardRow {
  std::int64_t rank = 0;
  std::int64_t score = 0;
  std::string name;
  bool own = false;  // the signed-in player's row
};

struct PlayBoardChoice {
  std::string id;
  std::string name;
};

struct PlayAchievementRow {
  std::string name;
  std::string description;
  bool unlocked = false;
};

// The texts of the screens' captions, in the current language.
struct PlayScreenCaptions {
  std::string boards = "Leaderboards";
  std::string achievements = "Achievements";
  std::string close = "Close";
  std::string rank = "Rank";
  std::string score = "Score";
  std::string empty = "No scores yet";
  std::string locked = "Locked";
  std::string unlocked = "Unlocked";
  std::string unlocked_toast = "Achievement unlocked";
  std::string rank_of = "Rank {0} of {1}";  // the player's standing on a board: rank, players
  std::string rank_alone = "Rank {0}";      // the same when the number of players is not known
};

class PlayScreens : public Component {
 public:
  static constexpr double kToastSeconds = 2;

  // The screens' object, made (surviving scene loads) when the engine has none.
  static PlayScreens& in(Engine& engine);

  std::function<void(UILabel& label)> localise;           // gives a label the language's font
  std::function<void(const std::string& board)> on_pick;  // a board of the list was clicked
  std::function<void()> on_back;                          // a board's back arrow: the list of boards
  PlayScreenCaptions captions;

  // `own` is shown highlighted: among the rows when it is one of them, else below them; `players`
  // (0: not known) is how many players have a score on the board.
  void show_board(const std::string& title, const std::vector<PlayBoardRow>& top, const PlayBoardRow* own,
                  std::int64_t players = 0);
  void show_boards(const std::vector<PlayBoardChoice>& boards);
  void show_achievements(const std::vector<PlayAchievementRow>& achievements);
  void show_toast(const std::string& name);
  void close();
  // The standing line's text: `rank_of` with the rank and the players, or `rank_alone`.
  static std::string standing(const PlayScreenCaptions& captions, std::int64_t rank, std::int64_t players);
  // A button of the open screen was clicked ("close", "back", or "board:ID").
  void pressed(const std::string& action);
  bool is_open() const;

  static void describe(Describe<PlayScreens>& d);

 protected:
  void update() override;
  void on_destroy() override;

 private:
  GameObject& begin(const std::string& screen, const std::string& title);
  UILabel& add_label(GameObject& parent, const std::string& name, const std::string& text, float width, float height,
                     float x, float y, int size, int depth);
  GameObject& add_button(GameObject& parent, const std::string& name, const std::string& action, float width,
                         float height, float x, float y, int depth, const char* color);
  void finish(GameObject& screen);

  GameObject* screen_ = nullptr;
  GameObject* toast_ = nullptr;
  double toast_until_ = 0;
};

}  // namespace flick
