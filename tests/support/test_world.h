// test_world.h — a whole engine for tests: in-memory preference store, a fixed device, settings,
// scenes and templates given as JSON text, the debug log captured, frames on a virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/engine.h"
#include "platform/runtime/physics_world.h"
#include "platform/runtime/snapshot.h"
#include "platform/ui/ui_control.h"

namespace flick::testing {

class FixedDevice : public Device {
 public:
  std::string id = "0123456789abcdef0123456789abcdef";
  std::string os = "Linux 6.1.0 test";
  std::string language = "English";
  std::optional<std::string> country;
  std::optional<std::string> territory;  // of the locale
  std::string unique_identifier() const override { return id; }
  std::string operating_system() const override { return os; }
  std::string system_language() const override { return language; }
  std::optional<std::string> network_country() const override { return country; }
  std::optional<std::string> locale_territory() const override { return territory; }
};

class CaptureSink : public LogSink {
 public:
  std::vector<std::string> lines;
  void write_line(std::string_view line) override { lines.emplace_back(line); }
};

class TestWorld {
 public:
  explicit TestWorld(std::string assets_root = {})
      : prefs_(make_memory_pref_store()), assets_(std::move(assets_root)), engine_(std::make_unique<Engine>()) {
    engine_->provide<PrefStore>(prefs_.get());
    engine_->provide<const Device>(&device_);
    engine_->provide<Settings>(&settings_);
    engine_->provide<AssetLibrary>(&assets_);
    engine_->log().add_sink(&log_);
    engine_->random().seed(1);
  }

  Engine& engine() { return *engine_; }
  PrefStore& prefs() { return *prefs_; }
  FixedDevice& device() { return device_; }
  Settings& settings() { return settings_; }
  AssetLibrary& assets() { return assets_; }
  // Every line of the debug log so far.
  std::vector<std::string>& log() { return log_.lines; }
  bool logged(std::string_view line) const {
    for (auto& l : log_.lines)
      if (l == line) return true;
    return false;
  }

  // Adds a scene from the text of a scene file ({"objects": [...]}); throws on a parse error.
  void add_scene(const std::string& name, const std::string& json) {
    std::string error;
    auto desc = parse_scene_text(name, name + ".scene", json, &error);
    if (!desc) throw std::runtime_error(error);
    assets_.add_scene(desc);
  }
  // Adds a template from the text of a template file ({"object": {...}}).
  void add_template(const std::string& name, const std::string& json) {
    std::string error;
    auto desc = parse_scene_text(name, name + ".template", json, &error);
    if (!desc) throw std::runtime_error(error);
    assets_.add_template(desc);
  }
  TemplateRef template_ref(const std::string& name) {
    std::string error;
    auto desc = assets_.template_desc(name, &error);
    if (!desc) throw std::runtime_error(error);
    return TemplateRef{name, std::shared_ptr<const ObjectDesc>(desc, &desc->roots.front())};
  }
  // Loads a scene at once; throws with the loader's error line when it fails.
  void load(const std::string& name) {
    std::string error;
    if (!engine_->load_scene_now(name, &error)) throw std::runtime_error(error);
  }

  // Runs frames of 1/target-frame-rate seconds each, as the headless player does.
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) {
      int fps = engine_->target_frame_rate() > 0 ? engine_->target_frame_rate() : 60;
      engine_->run_frame(static_cast<std::int64_t>(1e6 / fps + 0.5));
      engine_->input().begin_frame();
    }
  }
  // Runs frames until `seconds` of unscaled virtual time have passed.
  void run_seconds(double seconds) {
    double end = engine_->unscaled_time() + seconds;
    while (engine_->unscaled_time() + 1e-9 < end) run_frames(1);
  }

  // Runs the frames of a new screen's press guard, after which its controls take presses.
  void wait_for_controls() { run_seconds(static_cast<double>(UIControl::kPressGuardMicros) / 1e6); }

  std::string snapshot() { return make_snapshot(*engine_); }

  // Gives the engine a physics world that lives as long as this test world.
  PhysicsWorld& use_physics(std::unique_ptr<PhysicsWorld> world) {
    physics_ = std::move(world);
    engine_->provide<PhysicsWorld>(physics_.get());
    return *physics_;
  }
  // Gives the engine a service, provided under each of the types As (T when none is named), that
  // lives as long as this test world (past its engine). Services that take part in the frame run
  // in the order they are given, as a run's service list orders them.
  template <class... As, class T>
  T& add_service(std::unique_ptr<T> service) {
    T* raw = service.get();
    if constexpr (sizeof...(As) == 0)
      engine_->provide<T>(raw);
    else
      (engine_->provide<As>(raw), ...);
    services_.push_back(std::shared_ptr<void>(std::move(service)));
    return *raw;
  }

 private:
  std::unique_ptr<PrefStore> prefs_;
  FixedDevice device_;
  Settings settings_;
  AssetLibrary assets_;
  CaptureSink log_;
  std::unique_ptr<PhysicsWorld> physics_;        // outlives the engine
  std::vector<std::shared_ptr<void>> services_;  // outlive the engine
  std::unique_ptr<Engine> engine_;
};

}  // namespace flick::testing
