// engine.h — the world: every live scene object, the frame, time, scenes, templates, routines,
// messages and the platform services game code reaches.
//
// One Engine runs the game. Every platform service reaches it one way: provide<T>(service), and
// game code finds it one way: service<T>() (the short accessors below are that call, spelled
// shorter). The application's composition provides every service a run mode needs, from one
// ordered list (app/service_list.h); run_frame() is called once per frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/core/trace.h"
#include "platform/runtime/asset_library.h"
#include "platform/runtime/device.h"
#include "platform/runtime/frame_service.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/input.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/registry.h"

namespace flick {

class DebugGui;
class PhysicsWorld;

class Engine {
 public:
  static constexpr std::int64_t kFixedStepMicros = 20'000;            // 0.02 s of scaled time
  static constexpr std::int64_t kMaximumDeltaMicros = 1'000'000 / 3;  // longest frame time counted
  static constexpr int kSleepNever = -1;
  static constexpr int kSleepSystemSetting = -2;
  // Live objects beyond which a clone is refused, unless the setting max_live_objects says otherwise.
  static constexpr std::size_t kDefaultMaxLiveObjects = 2'000;
  // Objects that clones may make in one frame; a clone beyond them waits for a later frame's
  // budget (it is refused, with the same one error line per frame).
  static constexpr std::size_t kMaxClonedObjectsPerFrame = 256;

  Engine();
  ~Engine();
  // The engine made last that is still alive: what class-wide lookups with no engine at hand
  // (a single-instance component's `Instance`) work in. nullptr when there is none.
  static Engine* current();
  // A number no other engine of this process had: what a component keeps for "this run" (a
  // static) is compared with it, so that one run's facts never pass for another's.
  std::uint64_t run_id() const { return run_id_; }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- services ----
  // Installs a service under the type T, replacing the one there; nullptr removes it. A service
  // that also takes part in the frame (a FrameService) joins the frame's list when it is first
  // installed, in installation order, and leaves it when it fills no type any more.
  template <class T>
  void provide(T* service);
  // The service installed under T, or nullptr.
  template <class T>
  T* service() const;
  // The service installed under T; when there is none, one error line ("error: WHO: this run
  // has no WHAT") for the first component that asks, and nullptr.
  template <class T>
  T* require(std::string_view who, std::string_view what);

  // The services every run has (the composition always provides them).
  PrefStore& prefs() const { return core<PrefStore>("preference store"); }
  const Device& device() const { return core<const Device>("device"); }
  Settings& settings() const { return core<Settings>("settings"); }
  AssetLibrary& assets() const { return core<AssetLibrary>("asset library"); }
  // Optional services: nullptr in runs without them.
  DebugGui* debug_gui() const;    // service<DebugGui>()
  PhysicsWorld* physics() const;  // service<PhysicsWorld>()

  Log& log() { return log_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Random& random() { return random_; }
  // The game's logical screen in pixels (720x1280 unless the command line says otherwise).
  Vec2 screen_size() const { return screen_size_; }
  void set_screen_size(Vec2 size) { screen_size_ = size; }
  void set_trace(Trace* trace) { trace_ = trace; }
  // Writes a trace event when a trace is being recorded.
  void trace(std::string_view event, std::string_view args = {});
  // Opens an address with the system's handler (the SystemLinkHandler service; none in headless
  // runs) if the link gate of platform/runtime/link_opener.h accepts it: traced "url ADDRESS", or
  // "url_refused REASON ADDRESS" with an error line. At most one address opens per second of
  // unscaled time (a double tap opens one store page): a second within the second is traced
  // "url_refused repeat ADDRESS" with a plain log line, as a player's tap is no error.
  void open_url(std::string_view url);
  static constexpr std::int64_t kLinkIntervalMicros = 1'000'000;

  // ---- objects ----
  // A new, empty, active top-level object.
  GameObject& create_object(std::string name);
  // Clones a template as a top-level object at a position and rotation; its components wake at
  // once. nullptr (and an error line) when the template is missing.
  GameObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation);
  // The template's own authored placement.
  GameObject* instantiate(const TemplateRef& templ);
  // Destroys an object with its children at the end of this frame, or `delay` scaled seconds later.
  void destroy(GameObject* object, double delay = 0);
  void destroy(Component* component);
  // Destroys at once: components are told, routines end, references test as absent.
  void destroy_immediate(GameObject* object);
  // The active object with this name, or the object at this path ("A/B"); nullptr when none.
  GameObject* find(std::string_view name_or_path) const;
  // The first active object with this tag.
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  // The first component of type T on an active object, in creation order.
  template <class T>
  T* find_object_of_type() const;
  Component* find_object_of_type(const TypeInfo& type) const;
  // Top-level objects in creation order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t object_count() const { return live_objects_; }
  // Live components, and routines that have not ended (what a soak watches for growth).
  std::size_t component_count() const;
  std::size_t routine_count() const;

  // ---- scenes ----
  // Asks for a scene; it replaces the current one at the end of the frame. An unknown name is an
  // error line and the current scene goes on.
  void load_scene(std::string_view name);
  // Loads a scene at once (the first scene); false with the error when it cannot be loaded.
  bool load_scene_now(std::string_view name, std::string* error);
  const std::string& scene_name() const { return scene_name_; }
  // Makes every scene and template once without waking anything, to check the assets.
  // Returns one line per fault.
  std::vector<std::string> validate_assets();
  // Makes a scene and every template it reaches, directly or through other templates, without
  // waking anything: the check before a run starts. False with the first fault. The scene it
  // made is kept aside, outside the world, and the next load_scene_now of that scene takes it
  // instead of making it again.
  bool check_scene(const std::string& name, std::string* error);
  // The objects a scene makes with one clone of each template it reaches, counted from the files
  // (nothing is made); nullopt when the scene cannot be read.
  std::optional<std::size_t> objects_needed(const std::string& scene);

  // ---- time ----
  double time() const { return scaled_time_us_ / 1e6; }             // scaled seconds
  double delta_time() const { return delta_us_ / 1e6; }             // scaled frame time
  double unscaled_time() const { return unscaled_time_us_ / 1e6; }  // at the end of this frame
  double unscaled_delta_time() const { return unscaled_delta_us_ / 1e6; }
  std::int64_t frame_start_micros() const { return frame_start_us_; }  // unscaled
  double fixed_delta_time() const { return kFixedStepMicros / 1e6; }
  double maximum_delta_time() const { return kMaximumDeltaMicros / 1e6; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  int vsync_count() const { return vsync_count_; }
  void set_vsync_count(int count) { vsync_count_ = count; }
  int sleep_timeout() const { return sleep_timeout_; }
  void set_sleep_timeout(int timeout) { sleep_timeout_ = timeout; }
  std::uint64_t frame_count() const { return frame_; }  // the frame being run, from 0
  // Asks the application to quit after this frame.
  void quit();
  bool quit_requested() const { return quit_requested_; }

  // ---- platform events ----
  // Queues an event from any thread; it runs on the main thread in the next frame's event phase,
  // in arrival order.
  void post(std::function<void()> event);

  // ---- the frame ----
  // Runs one frame that lasts `duration_micros` of unscaled time.
  void run_frame(std::int64_t duration_micros);
  // Tells every component that the application quits (once).
  void notify_quit();

  // ---- for the physics backend ----
  void notify_contact(GameObject& object, const Contact& contact);
  void notify_trigger(GameObject& object, GameObject& other);

  // ---- for the snapshot ----
  // Extra sections that services add to the snapshot ("gui", ...).
  void add_snapshot_section(std::string name, std::function<void(Json&)> write);
  const std::vector<std::pair<std::string, std::function<void(Json&)>>>& snapshot_sections() const {
    return snapshot_sections_;
  }

 private:
  friend class Component;
  friend class GameObject;
  friend class SceneBuilder;
  friend struct detail::RoutineAccess;
  struct RoutineSlot;

  // Lifecycle plumbing.
  void attach_component(GameObject& object, std::unique_ptr<Component> component);
  void join_world(const std::vector<GameObject*>& new_roots, bool sort_by_order);
  void refresh_activation(GameObject& object);
  void activate_subtree(GameObject& object, std::vector<Component*>& woken);
  void deactivate_subtree(GameObject& object);
  void wake_and_enable(Component& c);
  void component_enabled_changed(Component& c);
  void schedule_start(Component& c);
  void destroy_now(GameObject& object);
  void destroy_component_now(Component& c);
  void retire(GameObject& object);
  void insert_ordered(Component* c);
  // The components a phase walks: every live one as it stood when the phase began (what is made
  // during a phase waits for the next), in phase order, of the types that may answer `hook`.
  std::vector<Component*>& phase_components(unsigned hook);
  // The frame services as they stood when the phase began.
  const std::vector<FrameService*>& frame_services_walk();

  // Routine plumbing. `name`: the registered name a routine was started by, or empty.
  void start_routine(Component& owner, Routine routine, std::string_view name = {});
  void stop_routines(Component& owner);
  void stop_routines(Component& owner, std::string_view name);
  void advance(RoutineSlot& slot, bool first);
  void end_routine(RoutineSlot& slot);

  // Frame phases.
  void phase_time(std::int64_t duration_micros);
  void phase_input();
  void phase_platform_events();
  void phase_start();
  void phase_fixed_steps();
  void phase_update();
  void phase_routines();
  void phase_late_update();
  void phase_draw();
  void phase_overlay();
  void phase_end_of_frame();
  void perform_scene_load(const std::string& name);
  bool build_scene(const std::string& name, std::vector<std::unique_ptr<GameObject>>& made, std::string* error);
  // The cap on live objects: the setting, raised while a scene is loaded to what the scene makes.
  std::size_t max_live_objects() const;
  std::size_t max_live_objects_setting() const;
  static std::size_t object_count(const ObjectDesc& desc);  // the object and everything below it

  // Service plumbing.
  struct ServiceSlot {
    void* as_type = nullptr;         // the service as the type it was installed under
    const void* identity = nullptr;  // the whole object, the same under every type it fills
  };
  void install(std::size_t index, ServiceSlot slot, FrameService* frame_part);
  template <class T>
  T& core(const char* what) const;
  [[noreturn]] static void missing_core(const char* what);
  void report_missing(std::type_index type, std::string_view who, std::string_view what);

  std::uint64_t run_id_;
  Log log_;
  Input input_;
  Random random_;
  Vec2 screen_size_{720, 1280};
  Trace* trace_ = nullptr;
  std::vector<ServiceSlot> services_;          // by service index (detail::service_index_of), empty: none
  std::vector<FrameService*> frame_services_;  // in installation order
  std::vector<FrameService*> frame_services_walk_;
  bool frame_services_changed_ = true;
  std::vector<std::type_index> reported_missing_;
  std::vector<std::pair<std::string, std::function<void(Json&)>>> snapshot_sections_;

  // Objects: owned here, the tree is kept by raw pointers between them.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::size_t live_objects_ = 0;
  std::uint64_t clone_refused_frame_ = 0;  // 1 + the frame of the last refused clone's error line
  std::size_t scene_floor_ = 0;            // what the loaded scene makes (load_scene_now)
  std::set<std::string> floor_reported_;   // scenes whose floor was above the setting, told once
  std::uint64_t clone_budget_frame_ = 0;   // the frame that cloned_this_frame_ counts
  std::size_t cloned_this_frame_ = 0;
  std::uint64_t next_seq_ = 1;
  // Every live component in phase order (execution order, then creation order).
  std::vector<Component*> ordered_;
  std::vector<Component*> fixed_step_walk_, update_walk_, late_update_walk_, overlay_walk_;
  bool ordered_dirty_ = true;
  std::vector<Component*> start_queue_;
  // Destroyed objects and components are kept until the end of the frame so that a phase that is
  // walking them when they are destroyed never touches freed memory.
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> component_graveyard_;
  std::vector<Ref<GameObject>> destroy_queue_;
  std::vector<Ref<Component>> component_destroy_queue_;
  struct DelayedDestroy {
    double due_us;
    Ref<GameObject> object;
  };
  std::vector<DelayedDestroy> delayed_destroys_;

  std::vector<std::unique_ptr<RoutineSlot>> routines_;  // in start order

  std::mutex events_mutex_;
  std::deque<std::function<void()>> events_;

  std::string scene_name_;
  std::optional<std::string> pending_scene_;
  // What the last check_scene made of its scene, not yet loaded.
  std::string checked_name_;
  std::vector<std::unique_ptr<GameObject>> checked_;
  bool has_checked_ = false;
  bool scene_started_ = false;  // the "scene" trace event is due

  // Time, in microseconds.
  std::uint64_t frame_ = 0;
  bool frame_running_ = false;
  std::int64_t frame_start_us_ = 0;
  std::int64_t unscaled_time_us_ = 0;
  std::int64_t unscaled_delta_us_ = 0;
  double scaled_time_us_ = 0;
  double delta_us_ = 0;
  double fixed_accumulator_us_ = 0;
  float time_scale_ = 1;
  int target_frame_rate_ = 60;
  int vsync_count_ = 1;
  int sleep_timeout_ = kSleepSystemSetting;
  bool quit_requested_ = false;
  bool quit_notified_ = false;
  std::int64_t last_link_us_ = -kLinkIntervalMicros;  // when the last address was opened
};

namespace detail {
// A number for each service type, counted from 0 in the order types are first asked for, the
// same in the executable and in every module: a service is found by it without comparing names.
std::size_t service_index(std::type_index type);
template <class T>
std::size_t service_index_of() {
  static const std::size_t index = service_index(std::type_index(typeid(T)));
  return index;
}
}  // namespace detail

template <class T>
void Engine::provide(T* service) {
  auto* mutable_service = const_cast<std::remove_cv_t<T>*>(service);
  FrameService* frame_part = nullptr;
  const void* identity = mutable_service;
  if constexpr (std::is_polymorphic_v<T>) {
    frame_part = dynamic_cast<FrameService*>(mutable_service);
    identity = dynamic_cast<const void*>(mutable_service);
  }
  install(detail::service_index_of<T>(), ServiceSlot{mutable_service, identity}, frame_part);
}

template <class T>
T* Engine::service() const {
  std::size_t i = detail::service_index_of<T>();
  return i < services_.size() ? static_cast<T*>(services_[i].as_type) : nullptr;
}

template <class T>
T* Engine::require(std::string_view who, std::string_view what) {
  T* found = service<T>();
  if (!found) report_missing(std::type_index(typeid(T)), who, what);
  return found;
}

// A run without one of these is a mistake in the composition, not a fault of the game's data.
template <class T>
T& Engine::core(const char* what) const {
  T* found = service<T>();
  if (!found) missing_core(what);
  return *found;
}

template <class T>
T* Engine::find_object_of_type() const {
  for (Component* c : ordered_)
    if (c->alive() && c->game_object().active() && component_is<T>(*c)) return static_cast<T*>(c);
  return nullptr;
}

}  // namespace flick
