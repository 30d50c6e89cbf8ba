// routine.h — timed routines: C++20 coroutines owned by the component they are started on.
//
//   Routine StartGame() {
//     co_await wait_seconds(3);   // scaled time: a paused game holds here
//     game_state = 0;
//   }
//
// A started routine runs at once up to its first wait. Waits: scaled seconds, one frame, or until
// a condition holds (an asynchronous operation has completed). Every wait resumes in a later
// frame's routine phase, routines in the order they were started. A routine ends with its
// component, its scene object's deactivation or destruction, or its scene.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace flick {

// What a suspended routine waits for.
struct WaitRequest {
  enum class Kind { kNone, kSeconds, kFrame, kCondition };
  Kind kind = Kind::kNone;
  double seconds = 0;
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(request); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of scaled time (at time scale 0 it never ends).
inline detail::WaitAwaiter wait_seconds(double seconds) {
  return {WaitRequest{WaitRequest::Kind::kSeconds, seconds, {}}};
}
// Waits until the next frame's routine phase.
inline detail::WaitAwaiter next_frame() { return {WaitRequest{WaitRequest::Kind::kFrame, 0, {}}}; }
// Waits until `condition` holds; it is tested once per frame in the routine phase.
inline detail::WaitAwaiter wait_until(std::function<bool()> condition) {
  return {WaitRequest{WaitRequest::Kind::kCondition, 0, std::move(condition)}};
}

// An asynchronous operation (a download, a bridge call) that completes on the main thread.
template <class T>
class AsyncResult {
 public:
  AsyncResult() : state_(std::make_shared<State>()) {}
  bool done() const { return state_->done; }
  const T& value() const { return state_->value; }
  void complete(T value) const {
    state_->value = std::move(value);
    state_->done = true;
  }
  // co_await result.until_done();
  detail::WaitAwaiter until_done() const {
    auto s = state_;
    return wait_until([s] { return s->done; });
  }

 private:
  struct State {
    bool done = false;
    T value{};
  };
  std::shared_ptr<State> state_;
};

}  // namespace flick
