// service_list.h — the services of one engine in one ordered list: each at its named place, provided to
// the engine in the list's order and taken back in reverse, owned by the list or, for what must outlive
// the engine, by the run (app/services.h).
//
// The order of the places is the order the frame calls its services in: a service that takes part in
// the frame (platform/runtime/frame_service.h) joins the frame where its place is, and every phase calls the
// frame's services in that order. The order, written here once:
//
//   place            provided as                    frame hooks
//   kPrefStore       PrefStore                      -
//   kDevice          const Device                   -
//   kSettings        Settings                       -
//   kAssets          AssetLibrary                   -
//   kImageDecoder    ImageDecoder                   -
//   kLinkHandler     SystemLinkHandler              -            (a played window only)
//   kHttp            Http                           -            (pumped by the run, before each frame)
//   kPlayServices    PlayServices                   end_frame    (answers that arrived)
//   kFontLookup      FontLookup                     -
//   kPhysics         PhysicsWorld                   -            (stepped by the engine's fixed steps)
//   kOverlayLayer    OverlayLayer                   after_input, end_frame  (takes a covered frame's input
//                                                                first)
//   kUiEvents        UIEventSystem                  after_input
//   kDebugRecorder   DebugGui, HeadlessDebugGui     begin_overlay, end_overlay
//   kAds             Ads                            after_input  (after the overlay layer, whose input an
//                                                                ad takes)
//   -- the window's places, filled by the window module (app/presenter.h) --
//   kFrameShots      FrameShots                     -
//   kRenderer        GlRenderer                     draw
//   kDebugOverlay    DebugGui (over the recorder)   begin_overlay, end_overlay
//   kAudio           SdlAudio                       end_frame
//
// A later place provided under a type an earlier one fills takes the type over (the drawn debug overlay
// over the recorder, which stays behind it as HeadlessDebugGui). Nothing else provides services: no
// service provides itself.
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/engine.h"

namespace flick {

enum class ServicePlace {
  kPrefStore,
  kDevice,
  kSettings,
  kAssets,
  kImageDecoder,
  kLinkHandler,
  kHttp,
  kPlayServices,
  kFontLookup,
  kPhysics,
  kOverlayLayer,
  kUiEvents,
  kDebugRecorder,
  kAds,
  kFrameShots,
  kRenderer,
  kDebugOverlay,
  kAudio,
};

class ServiceList {
 public:
  ServiceList() = default;
  // Takes the entries back from the engine (if that was not done) and ends the owned services, the
  // last place first.
  ~ServiceList();
  ServiceList(const ServiceList&) = delete;
  ServiceList& operator=(const ServiceList&) = delete;

  // Puts `service` at `place`, owned by the list, to be provided under each of the types As.
  template <class... As, class T>
  T& add(ServicePlace place, std::unique_ptr<T> service) {
    T* raw = service.get();
    Entry& e = put(place, std::shared_ptr<void>(std::move(service)));
    (e.types.push_back(provision<As>(raw)), ...);
    return *raw;
  }
  // Puts a service the run keeps at `place` (it must outlive the engine); `on_withdraw` runs when
  // the list takes it back.
  template <class... As, class T>
  T& add_kept(ServicePlace place, T& service, std::function<void()> on_withdraw = {}) {
    Entry& e = put(place, nullptr);
    (e.types.push_back(provision<As>(&service)), ...);
    e.on_withdraw = std::move(on_withdraw);
    return service;
  }

  // Provides, in place order, every entry the engine was not given yet. Entries at later places that
  // were given already are taken back and given again after it, so that the frame's order is always the
  // list's. One engine per list.
  void provide(Engine& engine);
  // Takes every entry back from the engine, the last place first, ending each owned service as it
  // goes. The engine must still be alive.
  void withdraw();

  // The filled places, in order.
  std::vector<ServicePlace> places() const;

 private:
  using Provision = std::function<void(Engine&, bool give)>;
  struct Entry {
    ServicePlace place;
    std::shared_ptr<void> owned;  // null for a service the run keeps
    std::vector<Provision> types;
    std::function<void()> on_withdraw;
    bool given = false;
  };

  template <class U, class T>
  static Provision provision(T* service) {
    U* as = service;
    return [as](Engine& engine, bool give) {
      if (give)
        engine.provide<U>(as);
      else if (engine.service<U>() == as)  // a later place may have taken the type over
        engine.provide<U>(nullptr);
    };
  }
  Entry& put(ServicePlace place, std::shared_ptr<void> owned);
  static void take_back(Engine& engine, Entry& e);

  std::vector<Entry> entries_;  // in place order
  Engine* engine_ = nullptr;
};

}  // namespace flick
