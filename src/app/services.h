// services.h — the composition: every service a run is given, put in one ordered list
// (app/service_list.h, whose table gives the order), for both run modes; a window fills its own
// places from the window module (app/presenter.h).
//
// Two lifetimes: what the run keeps for as long as any of its engines lives (the settings, assets,
// device, store, fonts, the rigid-body world, the play services that keep the player signed in) is
// owned here and outlives every engine; what is made for one engine (downloads, the UI toolkit's
// services, the recording debug GUI, the ad network) is owned by that engine's list and ends, last
// place first, before the engine does.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "app/service_list.h"
#include "platform/core/settings.h"
#include "platform/runtime/asset_library.h"

namespace flick {

class Device;
class EmbeddedPlayService;
class Engine;
class FontLookup;
class Http;
class HttpPlayServices;
class ImageDecoder;
class PhysicsWorld;
class PrefStore;
class ReportingPrefStore;
class SystemLinkHandler;

// The settings files a run reads, in order, later wins: the assets folder's (which names every
// setting and must be there), the system's (system_config_dir(): a publisher's, /etc/flickgame)
// and the user's (user_config_dir()); those two may be absent.
std::vector<std::string> settings_files(const Options& options);
// Those files and then the command line's --set, each checked as strictly as the first (no
// setting the first does not name, every declared value in its range); false with a usage error
// naming the file (or --set) and the entry.
bool load_settings(const Options& options, Settings& settings, std::string* error);

class RunServices {
 public:
  // The assets folder the command line names.
  explicit RunServices(const Options& options);
  ~RunServices();
  RunServices(const RunServices&) = delete;
  RunServices& operator=(const RunServices&) = delete;

  // The settings (with overrides) and the device facts; false with a usage error when the
  // settings cannot be read.
  bool load(std::string* error);
  // Opens the preference store the command line names (--prefs, ":memory:" or the default
  // file); false with the error.
  bool open_prefs(std::string* error);

  // The services of an engine that only makes scenes (the check of the first scene, --validate):
  // the store (a throwaway one in memory until open_prefs()), device, settings, assets and the
  // image decoder.
  void compose_core(ServiceList& list);
  // Every service of the playing engine: the core ones, then (at their places) the link opener
  // (a played window only), downloads, the play services, the font lookup (only a window's text
  // asks it; its library opens at the first lookup), the rigid-body world, the UI toolkit's
  // overlay layer and event system, the recording debug GUI and the local ad network. A failure
  // of the opened store during play is an error line, not an abort. Returns the downloads, which
  // the run pumps before each frame.
  Http& compose_play(ServiceList& list, Engine& engine);

  Settings settings;
  AssetLibrary assets;
  std::unique_ptr<Device> device;
  std::unique_ptr<PrefStore> prefs;

 private:
  PrefStore& store();
  HttpPlayServices& play_services(Http& http, Engine& engine);

  const Options& options_;
  std::unique_ptr<PrefStore> scratch_prefs_;
  std::unique_ptr<ReportingPrefStore> reported_prefs_;  // `prefs` as the game sees it
  std::unique_ptr<ImageDecoder> images_;
  std::unique_ptr<SystemLinkHandler> links_;
  std::unique_ptr<FontLookup> fonts_;
  std::unique_ptr<PhysicsWorld> physics_;  // outlives every body of every engine
  std::unique_ptr<EmbeddedPlayService> embedded_play_;
  std::unique_ptr<HttpPlayServices> play_;
};

}  // namespace flick
