// ref.h — references to scene objects and components that test as absent once their target
// is destroyed, as authored references and the game's `instance` fields need.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace flick {

// Embedded in every scene object and component; ended when the owner is destroyed.
class Lifetime {
 public:
  std::weak_ptr<const char> watch() const { return token_; }
  bool alive() const { return token_ != nullptr; }
  void end() { token_.reset(); }

 private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) watch_ = target->lifetime().watch();
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return ptr_ && !watch_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  // True when the reference was set to something that has since been destroyed.
  bool dangling() const { return ptr_ && watch_.expired(); }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const char> watch_;
};

}  // namespace flick
