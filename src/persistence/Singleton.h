// Singleton.h — the base of a component that the whole game reaches through one class-wide
// instance: `Singleton<DataManager>::Instance()`.
//
// The first request finds an active component of the type among the loaded scene objects, or,
// when the scenes hold none, makes one on a new object named "_" + the type's name that
// survives scene loads. When the application quits the instance is let go, so a later request
// finds or makes one again.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

template <class T>
class Singleton : public Component {
 public:
  // The single instance; absent until the first Instance() request. Tests as absent once the
  // component is destroyed.
  static inline Ref<T> instance;

  // The instance, found or made in the current engine first when there is none. nullptr only
  // when no engine is running.
  static T* Instance();

 protected:
  // Components deriving from a singleton do not override on_quit; the base lets go of the
  // instance there.
  void on_quit() override {
    if (instance.get() == static_cast<T*>(this)) instance.reset();
  }
};

template <class T>
T* Singleton<T>::Instance() {
  Engine* engine = Engine::current();
  if (T* live = instance.get(); live != nullptr && (engine == nullptr || &live->engine() == engine)) return live;
  instance.reset();
  if (engine == nullptr) return nullptr;
  if (T* found = engine->template find_object_of_type<T>()) {
    instance = found;
    return found;
  }
  const TypeInfo& type = type_of<T>();
  GameObject& object = engine->create_object("_" + type.name);
  T& made = static_cast<T&>(object.add_component(type));  // wakes at once
  object.mark_survive_scene_loads();
  instance = &made;
  return &made;
}

}  // namespace flick
