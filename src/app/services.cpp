#include "app/services.h"

#include "app/ui_verbs.h"
#include "backends/bullet/bullet_world.h"
#include "backends/desktop/desktop_device.h"
#include "backends/local_ads/local_ad_network.h"
#include "backends/png/png_image_decoder.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "platform/device.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

// Headless runs open no browser: the address is traced and logged by the engine.
class NoUrlOpener : public UrlOpener {
 public:
  void open(std::string_view) override {}
};

}  // namespace

bool load_settings(const Options& o, Settings& settings, std::string* error) {
  if (!settings.load_file(o.assets + "/settings.json", error)) return false;
  for (const std::string& s : o.setting_overrides) {
    auto eq = s.find('=');
    if (eq == std::string::npos) {
      if (error) *error = "--set: expected NAME=VALUE, got \"" + s + "\"";
      return false;
    }
    std::string name = s.substr(0, eq);
    if (!settings.has(name)) {
      if (error) *error = "--set: \"" + name + "\" is not a setting of the settings file";
      return false;
    }
    settings.set(name, s.substr(eq + 1));
  }
  return true;
}

RunServices::RunServices(const Options& options) : assets(options.assets), options_(options) {}
RunServices::~RunServices() = default;

bool RunServices::load(std::string* error) {
  const Options& o = options_;
  if (!load_settings(o, settings, error)) return false;
  device = with_overrides(std::make_unique<DesktopDevice>(), o.device);
  scratch_prefs_ = make_memory_pref_store();
  images_ = std::make_unique<PngImageDecoder>();
  urls_ = std::make_unique<NoUrlOpener>();
  return true;
}

bool RunServices::open_prefs(std::string* error) {
  const Options& o = options_;
  if (o.prefs == ":memory:") {
    prefs = make_memory_pref_store();
    return true;
  }
  std::string path = o.prefs.empty() ? default_prefs_path() : o.prefs;
  prefs = SqlitePrefStore::open(path, error);
  if (!prefs && error) *error = "--prefs: " + *error;
  return prefs != nullptr;
}

std::unique_ptr<HeadlessUi> RunServices::install(Engine& engine, bool play) {
  engine.provide<PrefStore>(prefs ? prefs.get() : scratch_prefs_.get());
  engine.provide<const Device>(device.get());
  engine.provide<Settings>(&settings);
  engine.provide<AssetLibrary>(&assets);
  engine.provide<ImageDecoder>(images_.get());
  engine.provide<UrlOpener>(urls_.get());
  if (!play) return nullptr;
  // The rigid-body world is made before the engine's objects and outlives every body.
  if (!physics_) physics_ = make_bullet_world();
  engine.provide<PhysicsWorld>(physics_.get());
  // The UI toolkit's event system and the recording debug GUI (app/ui_verbs.cpp).
  std::unique_ptr<HeadlessUi> ui = install_headless_ui(engine);
  // The local ad network draws its ads as UI objects over everything; it joins the frame after
  // the overlay layer, which takes the input from under a full-screen ad.
  ads_ = std::make_unique<LocalAdNetwork>(engine);
  engine.provide<Ads>(ads_.get());
  return ui;
}

}  // namespace flick
