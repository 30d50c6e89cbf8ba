// recording_play_services.h — play services for tests: they record what the game asked and answer
// as the test says.
#pragma once

#include <string>
#include <vector>

#include "platform/net/play_services.h"

namespace flick::testing {

// Stands in for the real play services in tests. Each request the game makes becomes one line of
// text in `calls`, in the order it came, and gets no answer of its own accord. A test decides what
// the game sees: it sets `signed_in` beforehand, and calls deliver_rank() to pass a loaded entry
// to the current listeners.
class RecordingPlayServices : public PlayServices {
 public:
  bool signed_in = false;
  // Mutable because is_signed_in() is const. Questions are counted here and kept out of `calls`,
  // so asking doesn't disturb the recorded order of requests.
  mutable int sign_in_questions = 0;
  std::vector<std::string> calls;
  std::vector<PlayServicesListener*> listeners;

  void attempt_silent_sign_in() override { calls.push_back("sign_in"); }
  bool is_signed_in() const override {
    ++sign_in_questions;
    return signed_in;
  }
  void load_current_player_entry(std::string_view id, PlayTimeScope scope, bool friends_only) override {
    calls.push_back("load " + std::string(id) + " " + play_time_scope_name(scope) + (friends_only ? " friends" : ""));
  }
  void submit_score(std::string_view id, std::int64_t score, std::string_view tag) override {
    calls.push_back("submit " + std::string(id) + " " + std::to_string(score) + " [" + std::string(tag) + "]");
  }
  void unlock_achievement(std::string_view id, bool notify) override {
    calls.push_back("unlock " + std::string(id) + (notify ? " notify" : ""));
  }
  void show_all_leaderboards() override { calls.push_back("show boards"); }
  void show_leaderboard(std::string_view id) override { calls.push_back("show board " + std::string(id)); }
  void show_achievements() override { calls.push_back("show achievements"); }
  PlayPlayerInfo local_player() const override { return {"p1", signed_in ? "Player 1A2B" : ""}; }
  void subscribe(PlayServicesListener* l) override { listeners.push_back(l); }
  void unsubscribe(PlayServicesListener* l) override { std::erase(listeners, l); }

  void deliver_rank(std::int64_t rank) {
    // Walks a copy, so a listener may subscribe or unsubscribe from within its callback without
    // invalidating the loop.
    for (PlayServicesListener* l : std::vector<PlayServicesListener*>(listeners))
      l->on_player_entry_loaded({"best", rank, 57, "Player 1A2B", PlayTimeScope::kAllTime});
  }
};

}  // namespace flick::testing
