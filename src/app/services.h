// services.h — the composition: every service a run is given, made in one place for both run
// modes (headless, and a window, whose presenter adds its own on top: app/presenter.h).
//
// The stand-ins of runs without a device or store live in backends/headless/; game code finds
// every service through engine.service<T>() (or the engine's short accessors for the ones every
// run has).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/runtime/asset_library.h"
#include "platform/settings.h"

namespace flick {

class Ads;
class Device;
class Engine;
class HeadlessUi;
class ImageDecoder;
class PhysicsWorld;
class PrefStore;
class ReportingPrefStore;
class FontLookup;
class Http;
class SystemLinkHandler;
class EmbeddedPlayService;
class HttpPlayServices;

// The settings files a run reads, in order, later wins: the assets folder's (which names every
// setting and must be there), the system's (system_config_dir(): a publisher's, /etc/flickgame)
// and the user's (user_config_dir()); those two may be absent.
std::vector<std::string> settings_files(const Options& options);
// Those files and then the command line's --set, each checked as strictly as the first (no
// setting the first does not name, every declared value in its range); false with a usage error
// naming the file (or --set) and the entry.
bool load_settings(const Options& options, Settings& settings, std::string* error);

// What a run owns for as long as its engines live.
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

  // Gives an engine every service of a run: the store (a throwaway one in memory until
  // open_prefs(); a failure of the opened store during play is an error line, not an abort), device, settings, assets,
  // the image decoder and the link opener; with `play` also the font lookup (fonts are checked headless as in a
  // window), the rigid-body world, the local ad network, the UI event system and the recording debug GUI, which are
  // returned: keep them while the engine lives. The engine must not outlive this.
  std::unique_ptr<HeadlessUi> install(Engine& engine, bool play);
  // Takes back what install() gave a playing engine that must not outlive the engine (the
  // downloads in flight, the link handler); call it before the engine ends.
  void end_play(Engine& engine);

  // The play services of every playing engine (kept signed in for the whole process).
  HttpPlayServices* play_services() const { return play_.get(); }

  Settings settings;
  AssetLibrary assets;
  std::unique_ptr<Device> device;
  std::unique_ptr<PrefStore> prefs;

 private:
  std::unique_ptr<PrefStore> scratch_prefs_;
  std::unique_ptr<ReportingPrefStore> reported_prefs_;  // `prefs` as the game sees it
  std::unique_ptr<FontLookup> fonts_;
  std::unique_ptr<ImageDecoder> images_;
  std::unique_ptr<SystemLinkHandler> links_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Ads> ads_;  // the local ad network (backends/local_ads/)
  std::unique_ptr<EmbeddedPlayService> embedded_play_;
  std::unique_ptr<HttpPlayServices> play_;
  void install_play_services(Engine& engine);
  const Options& options_;
};

}  // namespace flick
