#include "app/services.h"

#include "app/platform_backends.h"
#include "backends/bullet/bullet_world.h"
#include "backends/headless/headless_debug_gui.h"
#include "backends/local_ads/local_ad_network.h"
#include "backends/local_play/embedded_play_service.h"
#include "backends/local_play/http_play_services.h"
#include "backends/png/png_image_decoder.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "localisation/DataTableManager.h"
#include "localisation/FontManager.h"
#include "platform/net/http.h"
#include "platform/net/play_services.h"
#include "platform/runtime/debug_gui.h"
#include "platform/runtime/device.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/link_opener.h"
#include "platform/runtime/physics_world.h"
#include "platform/runtime/prefs.h"
#include "platform/store/reporting_pref_store.h"
#include "platform/system/user_dirs.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_label.h"
#include "services/content_folder.h"

namespace flick {

std::vector<std::string> settings_files(const Options& o) {
  std::vector<std::string> files = {o.assets + "/settings.json", system_config_dir() + "/settings.json"};
  if (std::string user = user_config_dir(); !user.empty()) files.push_back(user + "/settings.json");
  return files;
}

bool load_settings(const Options& o, Settings& settings, std::string* error) {
  std::vector<std::string> files = settings_files(o);
  if (!settings.load_file(files.front(), error)) return false;
  for (std::size_t i = 1; i < files.size(); ++i)
    if (!settings.load_optional_file(files[i], error)) return false;
  for (const std::string& s : o.setting_overrides)
    if (!settings.set_assignment(s, error)) return false;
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
  device = with_overrides(make_platform_device(), o.device);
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
  prefs = open_platform_pref_store(path, error);
  if (!prefs && error) *error = "--prefs: " + *error;
  if (prefs) reported_prefs_ = std::make_unique<ReportingPrefStore>(*prefs);
  return prefs != nullptr;
}

PrefStore& RunServices::store() { return reported_prefs_ ? *reported_prefs_ : prefs ? *prefs : *scratch_prefs_; }

void RunServices::compose_core(ServiceList& list) {
  list.add_kept<PrefStore>(ServicePlace::kPrefStore, store());
  list.add_kept<const Device>(ServicePlace::kDevice, *device);
  list.add_kept<Settings>(ServicePlace::kSettings, settings);
  list.add_kept<AssetLibrary>(ServicePlace::kAssets, assets);
  list.add_kept<ImageDecoder>(ServicePlace::kImageDecoder, *images_);
}

Http& RunServices::compose_play(ServiceList& list, Engine& engine) {
  const Options& o = options_;
  compose_core(list);
  // Links open in a window on the real clock; headless and screenshot runs open nothing.
  bool virtual_clock = o.headless || !o.screenshot.empty();
  if (!virtual_clock) {
    if (!links_) links_ = make_platform_link_handler();
    if (links_) list.add_kept<SystemLinkHandler>(ServicePlace::kLinkHandler, *links_);
  }
  // Downloads: on the virtual clock they complete after --net-latency, on the real clock when done.
  Http& http =
      list.add<Http>(ServicePlace::kHttp, std::make_unique<Http>(engine, HttpLimits::from_settings(settings),
                                                                 virtual_clock ? o.net_latency : -1, o.offline));
  serve_promotion_content(http, o.assets);
  list.add_kept<PlayServices>(ServicePlace::kPlayServices, play_services(http, engine), [this] { play_->detach(); });
  if (reported_prefs_) reported_prefs_->report_to(&engine.log());
  if (!fonts_) fonts_ = make_platform_font_lookup(o.assets);
  list.add_kept<FontLookup>(ServicePlace::kFontLookup, *fonts_);
  // The rigid-body world is made before the engine's objects and outlives every body.
  if (!physics_) physics_ = make_bullet_world();
  list.add_kept<PhysicsWorld>(ServicePlace::kPhysics, *physics_);
  list.add<OverlayLayer>(ServicePlace::kOverlayLayer, std::make_unique<OverlayLayer>(engine));
  list.add<UIEventSystem>(ServicePlace::kUiEvents, std::make_unique<UIEventSystem>(engine));
  // Under its own type too, so that the `gui` verb finds it behind a drawn overlay.
  list.add<DebugGui, HeadlessDebugGui>(ServicePlace::kDebugRecorder, std::make_unique<HeadlessDebugGui>(engine));
  list.add<Ads>(ServicePlace::kAds, std::make_unique<LocalAdNetwork>(engine));
  return http;
}

// The leaderboard service answers the embedded origin in-process, its SQLite file beside the
// preference store ("prefs.sqlite3" keeps its boards in "prefs-services.sqlite3"; in memory with
// the store). The bridge is the run's, so the player stays signed in across scenes.
HttpPlayServices& RunServices::play_services(Http& http, Engine& engine) {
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
  embedded_play_->register_on(http, engine.log());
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
  return *play_;
}

}  // namespace flick
