// component.h — the base of every behaviour attached to a scene object.
//
// The runtime drives the lifecycle; components override the calls they need and never call a
// base version. The order, per component:
//   wake                  once: when created, or at its object's first activation if created inactive
//   became_active         each time it becomes active and enabled (after wake), only on a real change
//   start                 once, before its first fixed step or per-frame call
//   fixed_step            every physics step (0.02 s of scaled time; none while the time scale is 0)
//   on_contact/on_trigger from the physics backend, after each step
//   update                every frame
//   late_update           every frame, after every update and the frame's routines
//   draw_overlay          every frame, when the debug overlay is drawn
//   became_inactive       when it stops being active and enabled (also before destruction)
//   on_quit               when the application quits
//   on_destroy            when it is destroyed (if it woke)
// Within one phase components run by their type's execution order, then in creation order
// (scene-file order; clones after the scene's objects).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/runtime/message.h"
#include "platform/runtime/routine.h"

namespace flick {

class Engine;
class GameObject;
struct Contact;
struct TypeInfo;

// A registered component type's tag: its number in the registry, from 1 (0: none).
using TypeTag = std::uint32_t;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& game_object() const { return *object_; }
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }
  TypeTag type_tag() const { return type_tag_; }
  const Lifetime& lifetime() const { return lifetime_; }
  bool alive() const { return lifetime_.alive(); }
  std::uint64_t creation_order() const { return seq_; }

  bool enabled() const { return enabled_; }
  // Switching a component on or off calls became_active / became_inactive on a real change.
  void set_enabled(bool enabled);
  // Enabled and on an active scene object.
  bool active_and_enabled() const;

  // Takes ownership of a routine and runs it at once up to its first wait.
  void start_routine(Routine routine);
  // Starts the routine registered under `name`; an unknown name or a wrong argument is an error
  // line and nothing starts. Returns whether it started.
  bool start_routine(std::string_view name, const MessageArg& arg = {});
  // Ends every routine of this component started by `name`, with the children they await; an
  // unknown name is an error line.
  void stop_routine(std::string_view name);
  void stop_all_routines();

  // Writes a line to the debug log, exactly as given.
  void debug_log(std::string_view text) const;
  // Writes an "error: " line naming this component's object.
  void report_error(std::string_view text) const;

 protected:
  virtual void wake() {}
  virtual void became_active() {}
  virtual void became_inactive() {}
  virtual void start() {}
  virtual void fixed_step();
  virtual void update();
  virtual void late_update();
  virtual void draw_overlay();
  virtual void on_contact(const Contact& contact);
  virtual void on_trigger(GameObject& other);
  virtual void on_quit() {}
  virtual void on_destroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  friend class SceneBuilder;

  // Gives a component just made by `type.create()` its type.
  void set_type(const TypeInfo& type);

  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  TypeTag type_tag_ = 0;
  Lifetime lifetime_;
  std::uint64_t seq_ = 0;  // creation order
  bool enabled_ = true;
  bool woken_ = false;
  bool active_notified_ = false;  // became_active delivered, became_inactive not yet
  bool started_ = false;
  bool start_pending_ = false;
};

// Whether components of each registered type are of one C++ class T (or derive from it), for
// get_component<T>(): the answer is a property of the two types, so it is found once per type,
// on the first component of that type met, and read from this table, by type tag, after.
class TypeKinship {
 public:
  TypeKinship();  // one entry per type registered when it is made
  template <class Test>
  bool is(const Component& c, Test test) {
    TypeTag tag = c.type_tag();
    if (tag == 0 || tag >= size_) return test(c);  // a type registered later: asked every time
    std::uint8_t known = verdicts_[tag].load(std::memory_order_relaxed);
    if (known != kUnknown) return known == kYes;
    bool yes = test(c);
    verdicts_[tag].store(yes ? kYes : kNo, std::memory_order_relaxed);
    return yes;
  }

 private:
  static constexpr std::uint8_t kUnknown = 0, kYes = 1, kNo = 2;
  std::size_t size_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> verdicts_;
};

// Whether `c` is a T: by its type tag, without a dynamic_cast after the first of its type.
template <class T>
bool component_is(const Component& c) {
  static TypeKinship kinship;
  return kinship.is(c, [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; });
}

}  // namespace flick
