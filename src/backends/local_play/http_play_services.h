// http_play_services.h — the play services over the HTTP layer, against the leaderboard service's
// /v1 API at the setting `play_services_base` (by default the service run in-process under the
// embedded origin).
//
// Sign-in is silent: the first one makes a random player identifier and install secret from the
// operating system's random source and keeps them in the preference store (kPlayerIdKey,
// kInstallSecretKey); the service binds the identifier to the secret on first use and refuses
// another secret later. The display name is "Player " and the last four characters of the game's
// user identifier (the preference "USERID"; the player identifier's while there is none).
// The signed-in state lasts for the whole process: the bridge belongs to the run's services, not
// to a scene, and is attached to each engine that plays.
//
// Answers are handled at the end of a frame on the main thread; the entry-loaded event goes to
// the listeners subscribed at that moment. A failure is one log line (the HTTP layer's own, or
// one naming what the service sent) and changes nothing: no service or --offline leaves the
// player signed out. Nothing identifying the player (identifier, secret, token, display name) is
// written to the log, so a --seed run's trace repeats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/play_services.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class Engine;
class PlayScreens;
class UILabel;

// How the screens find their texts: a language-table row in the current language, and the
// current language's font for a label. The composition gives them (they are the game's).
struct PlayTexts {
  std::function<std::optional<std::string>(int row)> text;
  std::function<void(UILabel& label)> localise;
};

class HttpPlayServices : public PlayServices, public FrameService {
 public:
  static constexpr const char* kPlayerIdKey = "play_player_id";
  static constexpr const char* kInstallSecretKey = "play_install_secret";  // in kSecretPrefKeys
  static constexpr const char* kBaseSetting = "play_services_base";
  static constexpr const char* kUserIdKey = "USERID";  // the game's user identifier

  explicit HttpPlayServices(PlayTexts texts = {});
  ~HttpPlayServices() override;

  // Works for `engine` from now on (its settings, store, downloads, log and overlay layer);
  // detach() before that engine ends. Requests in flight belong to the engine they were made in.
  void attach(Engine& engine);
  void detach();

  void attempt_silent_sign_in() override;
  bool is_signed_in() const override { return signed_in_; }
  void load_current_player_entry(std::string_view leaderboard_id, PlayTimeScope scope, bool friends_only) override;
  void submit_score(std::string_view leaderboard_id, std::int64_t score, std::string_view tag) override;
  void unlock_achievement(std::string_view achievement_id, bool show_notification) override;
  void show_all_leaderboards() override;
  void show_leaderboard(std::string_view leaderboard_id) override;
  void show_achievements() override;
  PlayPlayerInfo local_player() const override;
  void subscribe(PlayServicesListener* listener) override;
  void unsubscribe(PlayServicesListener* listener) override;

  // Handles the answers that have arrived.
  void end_frame() override;

  // Requests not answered yet.
  std::size_t pending() const { return pending_.size(); }

 private:
  enum class Kind { kSignIn, kEntry, kSubmit, kUnlock, kBoards, kBoardTop, kBoardMe, kAchievements };
  struct Pending {
    Kind kind;
    HttpDownload download;
    std::string id;  // the board or achievement
    bool notify = false;
    std::uint64_t screen = 0;  // the screen request it belongs to
  };
  struct Screen;

  Http* http(const char* what);
  bool usable_id(std::string_view id, const char* what);
  std::vector<HttpHeader> auth() const;
  std::string url(std::string_view path) const;
  bool ensure_identity();
  std::string display_name_for_sign_in() const;
  void request(Kind kind, HttpDownload download, std::string id = {}, bool notify = false, std::uint64_t screen = 0);
  void handle(Pending& p);
  void deliver(const PlayLeaderboardEntry& entry);
  void open_screen(Kind first, std::string board);
  PlayScreens* screens();
  void error(const std::string& text);
  void info(const std::string& text);

  PlayTexts texts_;
  Engine* engine_ = nullptr;
  bool signed_in_ = false;
  bool signing_in_ = false;
  std::string player_id_;
  std::string secret_;
  std::string token_;
  std::string display_name_;
  std::vector<PlayServicesListener*> listeners_;
  std::vector<Pending> pending_;
  std::unique_ptr<Screen> screen_;  // the screen being fetched
  std::uint64_t next_screen_ = 1;
};

}  // namespace flick
