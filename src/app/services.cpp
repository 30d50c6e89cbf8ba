#include "app/services.h"

#include "app/ui_verbs.h"
#include "backends/bullet/bullet_world.h"
#include "backends/desktop/desktop_device.h"
#include "backends/desktop/xdg_open_link_handler.h"
#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "backends/local_ads/local_ad_network.h"
#include "backends/local_play/embedded_play_service.h"
#include "backends/local_play/http_play_services.h"
#include "backends/png/png_image_decoder.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/link_opener.h"
#include "platform/physics.h"
#include "platform/play_services.h"
#include "platform/prefs.h"
#include "platform/reporting_pref_store.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_label.h"
#include "services/content_folder.h"

namespace flick {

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

namespace {

// The promotion content shipped in the assets folder, served under the embedded origin: the
// sheet exports and the file service's feeds and pictures (the default "sheets_base" and
// "feed_base" point there).
void serve_promotion_content(Http& http, const std::string& assets_folder) {
  auto folder = std::make_shared<services::ContentFolder>(assets_folder + "/promotion");
  EmbeddedHandler serve = [folder](const EmbeddedRequest& r) {
    services::Request request{r.method, r.query.empty() ? r.path : r.path + "?" + r.query, {}, r.body};
    services::Response response = folder->handle(request);
    return EmbeddedResponse{response.status, std::move(response.body)};
  };
  http.register_embedded_handler("/spreadsheets/", serve);
  http.register_embedded_handler("/files/", serve);
}

}  // namespace

RunServices::RunServices(const Options& options) : assets(options.assets), options_(options) {}
RunServices::~RunServices() = default;

bool RunServices::load(std::string* error) {
  const Options& o = options_;
  if (!load_settings(o, settings, error)) return false;
  device = with_overrides(std::make_unique<DesktopDevice>(), o.device);
  scratch_prefs_ = make_memory_pref_store();
  images_ = std::make_unique<PngImageDecoder>();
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
  if (prefs) reported_prefs_ = std::make_unique<ReportingPrefStore>(*prefs);
  return prefs != nullptr;
}

std::unique_ptr<HeadlessUi> RunServices::install(Engine& engine, bool play) {
  PrefStore* store = reported_prefs_ ? reported_prefs_.get() : prefs ? prefs.get() : scratch_prefs_.get();
  engine.provide<PrefStore>(store);
  engine.provide<const Device>(device.get());
  engine.provide<Settings>(&settings);
  engine.provide<AssetLibrary>(&assets);
  engine.provide<ImageDecoder>(images_.get());
  if (!play) return nullptr;
  // Links open in a window on the real clock; headless and screenshot runs open nothing.
  const Options& o = options_;
  bool virtual_clock = o.headless || !o.screenshot.empty();
  if (!virtual_clock) {
    if (!links_) links_ = std::make_unique<XdgOpenLinkHandler>();
    engine.provide<SystemLinkHandler>(links_.get());
  }
  // Downloads: on the virtual clock they complete after --net-latency, on the real clock when done.
  http_ = std::make_unique<Http>(engine, HttpLimits::from_settings(settings, engine.log()),
                                 virtual_clock ? o.net_latency : -1, o.offline);
  engine.provide<Http>(http_.get());
  serve_promotion_content(*http_, o.assets);
  install_play_services(engine);
  if (reported_prefs_) reported_prefs_->report_to(&engine.log());
  if (!fonts_) fonts_ = std::make_unique<FontconfigFontLookup>();
  engine.provide<FontLookup>(fonts_.get());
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

// The leaderboard service answers the embedded origin in-process, its SQLite file beside the
// preference store ("prefs.sqlite3" keeps its boards in "prefs-services.sqlite3"; in memory with
// the store). The bridge is the run's, so the player stays signed in across scenes.
void RunServices::install_play_services(Engine& engine) {
  if (!embedded_play_) {
    std::string storage = "sqlite::memory:";
    const Options& o = options_;
    if (prefs && o.prefs != ":memory:") {
      std::string path = o.prefs.empty() ? default_prefs_path() : o.prefs;
      auto dot = path.rfind('.');
      auto slash = path.rfind('/');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
      // The file is made (the user's alone) by the first request the embedded service answers.
      storage = "sqlite:" + path + "-services.sqlite3";
    }
    embedded_play_ =
        std::make_unique<EmbeddedPlayService>(options_.assets + "/services.json", storage, o.prefs.empty());
  }
  embedded_play_->register_on(*http_, engine.log());
  if (!play_) {
    PlayTexts texts;
    texts.text = [](int row) -> std::optional<std::string> {
      DataTableManager* tables = DataTableManager::Instance.get();
      return tables ? tables->GetLanguageData(row) : std::nullopt;
    };
    texts.localise = [](UILabel& label) {
      FontManager* fonts = FontManager::Instance.get();
      Engine* engine = Engine::current();
      if (!fonts || !engine) return;
      int language = engine->prefs().get_int(DataTableManager::kLanguageKey);
      if (fonts->has_entry(language)) fonts->apply(label, language);
    };
    play_ = std::make_unique<HttpPlayServices>(std::move(texts));
  }
  play_->attach(engine);
  engine.provide<PlayServices>(play_.get());
}

void RunServices::end_play(Engine& engine) {
  if (play_) {
    engine.provide<PlayServices>(nullptr);
    play_->detach();
  }
  engine.provide<Http>(nullptr);
  engine.provide<SystemLinkHandler>(nullptr);
  engine.provide<Ads>(nullptr);
  http_.reset();
  ads_.reset();
}

}  // namespace flick
