// game_run.h — one run of the game over a preference store that the test keeps, so that several
// runs (restarts) can share one store; with a debug GUI that records what is drawn and presses
// buttons by label.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/debug_gui.h"
#include "support/test_world.h"

namespace flick::testing {

class FakeGui : public DebugGui {
 public:
  struct Draw {
    bool button;
    GuiRect rect;
    std::string text;
  };
  std::vector<Draw> draws;            // everything drawn, all frames
  std::vector<std::string> to_press;  // labels pressed the next time they are drawn

  bool button(GuiRect rect, std::string_view label) override {
    draws.push_back({true, rect, std::string(label)});
    for (auto it = to_press.begin(); it != to_press.end(); ++it)
      if (*it == label) {
        to_press.erase(it);
        return true;
      }
    return false;
  }
  void label(GuiRect rect, std::string_view text) override { draws.push_back({false, rect, std::string(text)}); }
  const Draw* find(std::string_view text) const {
    for (auto it = draws.rbegin(); it != draws.rend(); ++it)
      if (it->text == text) return &*it;
    return nullptr;
  }
  // The last label drawn that starts with `prefix`.
  std::string label_starting(std::string_view prefix) const {
    for (auto it = draws.rbegin(); it != draws.rend(); ++it)
      if (!it->button && it->text.rfind(prefix, 0) == 0) return it->text;
    return {};
  }
};

class GameRun {
 public:
  explicit GameRun(PrefStore& prefs, std::string store_key = "ZQ8P") {
    settings_.set("store_key", std::move(store_key));
    engine_ = std::make_unique<Engine>();
    engine_->provide<PrefStore>(&prefs);
    engine_->provide<const Device>(&device_);
    engine_->provide<Settings>(&settings_);
    engine_->provide<AssetLibrary>(&assets_);
    engine_->log().add_sink(&log_);
    engine_->random().seed(1);
  }
  ~GameRun() { engine_->notify_quit(); }

  Engine& engine() { return *engine_; }
  FixedDevice& device() { return device_; }
  FakeGui& gui() {
    engine_->provide<DebugGui>(&gui_);
    return gui_;
  }
  const std::vector<std::string>& log() const { return log_.lines; }
  bool logged(std::string_view line) const {
    for (const auto& l : log_.lines)
      if (l == line) return true;
    return false;
  }
  // The first line that starts with `prefix`, or "".
  std::string line_starting(std::string_view prefix) const {
    for (const auto& l : log_.lines)
      if (l.rfind(prefix, 0) == 0) return l;
    return {};
  }
  void add_scene(const std::string& name, const std::string& json) {
    std::string error;
    auto desc = parse_scene_text(name, name + ".scene", json, &error);
    if (!desc) throw std::runtime_error(error);
    assets_.add_scene(desc);
  }
  void load(const std::string& name) {
    std::string error;
    if (!engine_->load_scene_now(name, &error)) throw std::runtime_error(error);
  }
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_->run_frame(16'667);
      engine_->input().begin_frame();
    }
  }

 private:
  FixedDevice device_;
  Settings settings_;
  AssetLibrary assets_{std::string()};
  CaptureSink log_;
  FakeGui gui_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace flick::testing
