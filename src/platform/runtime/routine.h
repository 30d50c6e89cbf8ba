// routine.h — timed routines: C++20 coroutines owned by the component they are started on.
//
//   Routine Intro() {
//     co_await wait_seconds(3);                      // scaled time: a paused game holds here
//     co_await FadeIn();                             // a child routine: goes on once it has returned
//     auto request = http.get(address);              // anything with `bool done() const`
//     if (!co_await with_timeout(request, 5)) debug_log("too slow");
//     std::size_t first = co_await wait_any(Blink(), wait_until([this] { return tapped; }));
//   }
//
// What a routine can wait for:
//   wait_seconds(s)             s seconds of scaled time (at time scale 0 it holds)
//   next_frame()                the next frame's routines phase
//   wait_until(condition)       until the condition holds
//   an object with done()       until `bool done() const` holds (a download, an AsyncResult); an
//                               object named by the routine is watched and co_await gives it back
//                               by reference; a temporary is kept in the routine while it waits and
//                               co_await gives it back (`auto response = co_await http.get(url);`)
//   a child routine             until it has returned
//   wait_any(a, b, ...)         the first of several; gives the index of the part that ended it
//   wait_all(a, b, ...)         every one; gives the parts' indices in the order they ended
//   with_timeout(a, s)          a, for at most s scaled seconds; true when a ended in time
// Conditions and done() are tested once per routines phase.
//
// Order. Routines started on components resume in the order they were started; one started
// during the routines phase is first tested in the next frame. A started routine runs at once up
// to its first wait. A wait is tested at most once per routines phase, never in the frame it began
// in, so every wait ends in a later frame — except awaiting a child: the child runs at once, up
// to its first wait (a child that returns without waiting is a plain call and its parent goes on
// at once). From then on the child's waits are tested at its parent's turn, so a child keeps its
// parent's place in the order, and when it returns its parent resumes in the same routines phase,
// right after it. The parts of wait_any and wait_all are tested in argument order; in wait_any the
// first part found over wins and the others are ended before the routine goes on, without running
// again (so in with_timeout the awaited part wins a tie with the time limit).
//
// Ending. A routine ends with its component, its object's deactivation or destruction, its scene,
// stop_all_routines() or stop_routine("Name") (routines started by that name). Ending destroys its
// coroutine frame at once, and with it every child it awaits and every local it holds (a download
// handle held in a routine is cancelled this way); nothing of it runs again. A routine that ends
// itself runs on to its next wait and ends there. A child belongs to the routine awaiting it and
// ends with it; a child written as another component's routine also ends when that component
// does, and its parent then goes on as if it had returned.
//
// Compiler. GCC 12 destroys an aggregate temporary written inside a co_await expression (a lambda,
// `Type{...}`) twice; name such a value before the co_await unless destroying it does nothing.
// wait_until refuses a condition that would be hurt by it.
//
// Errors. An exception leaving a child (or thrown by a condition or done()) is rethrown at its
// parent's co_await; one leaving the routine started on the component is one error line, and the
// routine ends.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace flick {

class Engine;
class Routine;

namespace detail {

class RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

// Shared by a routine started on a component and every child it awaits: ending it ends them all.
struct RoutineRoot {
  bool ended = false;
};

// Where a routine runs: handed from a routine to the children it awaits.
struct RoutineContext {
  Engine* engine = nullptr;
  RoutineRoot* root = nullptr;
};

// The scheduler's side of a routine (engine_routines.cpp).
struct RoutineAccess {
  // Runs a routine that has not run yet up to its first wait; true when it has already finished.
  static bool start(RoutineHandle h, const RoutineContext& context);
  // Tests the routine's wait and, when it is over, resumes the routine up to its next wait. True
  // when it has finished: returned, failed, or its component is gone. Nothing runs once its
  // root has ended.
  static bool step(RoutineHandle h);
  static double scaled_now_us(const Engine& engine);

 private:
  static void run(RoutineHandle h);
  static std::uint64_t first_frame(const Engine& engine);
};

}  // namespace detail

// A routine: made by calling a coroutine that returns Routine; runs once started on a component
// (Component::start_routine) or awaited by a running routine.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = detail::RoutineHandle;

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
  Handle handle() const { return handle_; }
  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (auto h = std::exchange(handle_, {})) h.destroy();
  }
  Handle handle_;
};

namespace detail {

// A wait, as routines and the combinators drive it:
//   begin(context)  the wait starts; true when it is already over (only a child can be)
//   poll()          tested once per routines phase from the next frame on; true once over
//   cancel()        ends it early (a child routine is destroyed); it is never polled again
//   failed()        over because of an error (a child that threw), which result() rethrows
//   result()        what co_await gives; called once, or (by the combinators) only when failed
template <class W>
concept RoutineWait = requires(W& w, const RoutineContext& c) {
  { w.begin(c) } -> std::same_as<bool>;
  { w.poll() } -> std::same_as<bool>;
  { std::as_const(w).failed() } -> std::same_as<bool>;
  w.cancel();
  w.result();
};

template <class T>
concept Pollable = requires(const T& t) {
  { t.done() } -> std::convertible_to<bool>;
};

class FrameWait {
 public:
  bool begin(const RoutineContext&) { return false; }
  bool poll() { return true; }  // a wait is first tested in the next frame
  void cancel() {}
  bool failed() const { return false; }
  void result() {}
};

class SecondsWait {
 public:
  explicit SecondsWait(double seconds) : seconds_(seconds) {}
  double seconds() const { return seconds_; }
  bool begin(const RoutineContext& c) {
    engine_ = c.engine;
    due_us_ = RoutineAccess::scaled_now_us(*engine_) + std::round(seconds_ * 1e6);
    return false;
  }
  bool poll() { return RoutineAccess::scaled_now_us(*engine_) >= due_us_; }
  void cancel() {}
  bool failed() const { return false; }
  void result() {}

 private:
  double seconds_;
  const Engine* engine_ = nullptr;
  double due_us_ = 0;
};

class ConditionWait {
 public:
  explicit ConditionWait(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool begin(const RoutineContext&) { return false; }
  bool poll() { return !condition_ || condition_(); }
  void cancel() {}
  bool failed() const { return false; }
  void result() {}

 private:
  std::function<bool()> condition_;
};

// T: the object's type (a temporary, kept here) or an lvalue reference to it (watched).
// co_await gives the object back: the routine's own by reference, a temporary moved out.
template <class T>
class PollWait {
 public:
  explicit PollWait(T&& object) : object_(std::forward<T>(object)) {}
  bool begin(const RoutineContext&) { return false; }
  bool poll() { return static_cast<bool>(std::as_const(object_).done()); }
  void cancel() {}
  bool failed() const { return false; }
  T result() { return std::forward<T>(object_); }

 private:
  T object_;
};

class ChildWait {
 public:
  explicit ChildWait(Routine routine) : routine_(std::move(routine)) {}
  bool begin(const RoutineContext& c) { return !routine_ || RoutineAccess::start(routine_.handle(), c); }
  bool poll() { return !routine_ || RoutineAccess::step(routine_.handle()); }
  void cancel() { routine_ = Routine(); }
  bool failed() const;
  void result();

 private:
  Routine routine_;
};

// Calls f(std::integral_constant<std::size_t, I>{}) for I = 0 .. N-1 in order; any_index stops
// at the first call that returns true and says whether one did.
template <class F, std::size_t... I>
void each_index(F& f, std::index_sequence<I...>) {
  (f(std::integral_constant<std::size_t, I>{}), ...);
}
template <class F, std::size_t... I>
bool any_index(F& f, std::index_sequence<I...>) {
  return (f(std::integral_constant<std::size_t, I>{}) || ...);
}
template <std::size_t N, class F>
void each_index(F&& f) {
  each_index(f, std::make_index_sequence<N>{});
}
template <std::size_t N, class F>
bool any_index(F&& f) {
  return any_index(f, std::make_index_sequence<N>{});
}

template <class... P>
class AnyWait {
  static_assert(sizeof...(P) >= 1, "wait_any needs something to wait for");
  static constexpr std::size_t kCount = sizeof...(P);

 public:
  explicit AnyWait(P... parts) : parts_(std::move(parts)...) {}
  bool begin(const RoutineContext& c) {
    return settle(any_index<kCount>([&](auto i) { return std::get<i>(parts_).begin(c) && win(i); }));
  }
  bool poll() {
    return settle(any_index<kCount>([&](auto i) { return std::get<i>(parts_).poll() && win(i); }));
  }
  // Ends every part but the winner.
  void cancel() {
    each_index<kCount>([&](auto i) {
      if (i != winner_) std::get<i>(parts_).cancel();
    });
  }
  bool failed() const {
    return any_index<kCount>([&](auto i) { return i == winner_ && std::get<i>(parts_).failed(); });
  }
  // The index of the part that ended the wait.
  std::size_t result() {
    each_index<kCount>([&](auto i) {
      if (i == winner_ && std::get<i>(parts_).failed()) std::get<i>(parts_).result();
    });
    return winner_;
  }

 private:
  bool win(std::size_t i) {
    winner_ = i;
    return true;
  }
  bool settle(bool over) {
    if (over) cancel();
    return over;
  }
  std::tuple<P...> parts_;
  std::size_t winner_ = kCount;
};

template <class... P>
class AllWait {
  static_assert(sizeof...(P) >= 1, "wait_all needs something to wait for");
  static constexpr std::size_t kCount = sizeof...(P);

 public:
  explicit AllWait(P... parts) : parts_(std::move(parts)...) {}
  bool begin(const RoutineContext& c) {
    each_index<kCount>([&](auto i) {
      if (!failed_ && std::get<i>(parts_).begin(c)) mark(i);
    });
    return settle();
  }
  bool poll() {
    each_index<kCount>([&](auto i) {
      if (!failed_ && !over_[i] && std::get<i>(parts_).poll()) mark(i);
    });
    return settle();
  }
  // Ends every part not over yet.
  void cancel() {
    each_index<kCount>([&](auto i) {
      if (!over_[i]) std::get<i>(parts_).cancel();
    });
  }
  bool failed() const { return failed_; }
  // The parts' indices in the order they ended (ties in argument order).
  std::array<std::size_t, kCount> result() {
    each_index<kCount>([&](auto i) {
      if (over_[i] && std::get<i>(parts_).failed()) std::get<i>(parts_).result();
    });
    return order_;
  }

 private:
  template <std::size_t I>
  void mark(std::integral_constant<std::size_t, I> i) {
    over_[i] = true;
    order_[ended_++] = i;
    if (std::get<I>(parts_).failed()) failed_ = true;
  }
  // Over when every part is, or at once when one failed (the rest are ended).
  bool settle() {
    if (failed_) cancel();
    return failed_ || ended_ == kCount;
  }
  std::tuple<P...> parts_;
  std::array<bool, kCount> over_{};
  std::array<std::size_t, kCount> order_{};
  std::size_t ended_ = 0;
  bool failed_ = false;
};

template <class W>
class TimeoutWait {
 public:
  TimeoutWait(W wait, double seconds) : any_(std::move(wait), SecondsWait(seconds)) {}
  bool begin(const RoutineContext& c) { return any_.begin(c); }
  bool poll() { return any_.poll(); }
  void cancel() { any_.cancel(); }
  bool failed() const { return any_.failed(); }
  // True when the wait ended in time.
  bool result() { return any_.result() == 0; }

 private:
  AnyWait<W, SecondsWait> any_;
};

template <class T>
inline constexpr bool kNotAwaitable = false;

// Turns what a routine awaits into a wait.
template <class T>
auto as_wait(T&& t) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::same_as<D, Routine>) {
    static_assert(!std::is_lvalue_reference_v<T>, "await a child routine as a temporary, or std::move it");
    return ChildWait(std::move(t));
  } else if constexpr (RoutineWait<D>) {
    return D(std::forward<T>(t));
  } else if constexpr (Pollable<D>) {
    return PollWait<T>(std::forward<T>(t));
  } else {
    static_assert(kNotAwaitable<T>,
                  "a routine awaits wait_seconds, next_frame, wait_until, wait_any, wait_all, with_timeout, a child "
                  "routine, or an object with `bool done() const`");
  }
}
template <class T>
using WaitFor = decltype(as_wait(std::declval<T>()));

// Polled by the scheduler while its routine waits; lives in the coroutine frame.
class Poller {
 public:
  virtual bool poll() = 0;

 protected:
  ~Poller() = default;
};

enum class WaitKind : std::uint8_t { kNone, kFrame, kSeconds, kPoll };

class RoutinePromise {
 public:
  RoutinePromise() = default;
  // A routine written as a member of a component (or taking one first) watches it: once it is
  // gone the routine never resumes.
  template <class Self, class... A>
  requires requires(Self& s) { s.lifetime().watch(); }
  explicit RoutinePromise(Self& self, A&...) : owner_(self.lifetime().watch()), watches_owner_(true) {}

  Routine get_return_object() { return Routine(RoutineHandle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error_ = std::current_exception(); }

  template <class T>
  auto await_transform(T&& awaited);

  std::exception_ptr error() const { return error_; }
  std::exception_ptr take_error() { return std::exchange(error_, nullptr); }
  bool owner_gone() const { return watches_owner_ && owner_.expired(); }

 private:
  friend struct RoutineAccess;
  template <class W>
  friend class WaitAwaiter;
  friend struct FrameAwaiter;
  friend struct SecondsAwaiter;

  RoutineContext context_;
  WaitKind wait_ = WaitKind::kNone;
  double due_us_ = 0;                   // kSeconds: the length, then the scaled time it is over
  std::uint64_t not_before_frame_ = 0;  // the first frame whose routines phase tests the wait
  Poller* poller_ = nullptr;            // kPoll
  std::exception_ptr error_;
  std::weak_ptr<const char> owner_;
  bool watches_owner_ = false;
};

// The common waits, recorded in the promise without a poller.
struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) noexcept { h.promise().wait_ = WaitKind::kFrame; }
  void await_resume() const noexcept {}
};
struct SecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) noexcept {
    h.promise().wait_ = WaitKind::kSeconds;
    h.promise().due_us_ = seconds;
  }
  void await_resume() const noexcept {}
};

template <class W>
class WaitAwaiter final : public Poller {
 public:
  explicit WaitAwaiter(W wait) : wait_(std::move(wait)) {}
  WaitAwaiter(const WaitAwaiter&) = delete;
  WaitAwaiter& operator=(const WaitAwaiter&) = delete;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(RoutineHandle h) {
    RoutinePromise& p = h.promise();
    if (wait_.begin(p.context_)) return false;  // over at once: go on without suspending
    p.wait_ = WaitKind::kPoll;
    p.poller_ = this;
    return true;
  }
  decltype(auto) await_resume() { return wait_.result(); }
  bool poll() override { return wait_.poll(); }

 private:
  W wait_;
};

template <class T>
auto RoutinePromise::await_transform(T&& awaited) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::same_as<D, FrameWait>) {
    return FrameAwaiter{};
  } else if constexpr (std::same_as<D, SecondsWait>) {
    return SecondsAwaiter{awaited.seconds()};
  } else {
    return WaitAwaiter<WaitFor<T>>(as_wait(std::forward<T>(awaited)));
  }
}

inline bool ChildWait::failed() const { return routine_ && routine_.handle().promise().error(); }
inline void ChildWait::result() {
  if (!routine_) return;
  if (auto error = routine_.handle().promise().take_error()) std::rethrow_exception(error);
}

}  // namespace detail

// Waits this many seconds of scaled time (at time scale 0 it never ends).
inline detail::SecondsWait wait_seconds(double seconds) { return detail::SecondsWait(seconds); }
// Waits until the next frame's routine phase.
inline detail::FrameWait next_frame() { return {}; }
// Waits until `condition` holds; it is tested once per frame in the routine phase. The condition
// captures `this`, pointers or references (to the routine's locals, which outlive the wait).
template <class F>
detail::ConditionWait wait_until(F&& condition) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 14
  // GCC 12 destroys a lambda written inside a co_await expression twice; harmless only when
  // destroying it does nothing.
  using C = std::remove_cvref_t<F>;
  static_assert(std::is_trivially_destructible_v<C> || std::same_as<C, std::function<bool()>>,
                "wait_until: capture by reference, pointer or `this` (this compiler destroys a lambda temporary in a "
                "co_await twice)");
#endif
  return detail::ConditionWait(std::function<bool()>(std::forward<F>(condition)));
}
// Waits for the first of several; co_await gives the index (from 0) of the part that ended it.
// Child routines among the others are ended.
template <class... A>
auto wait_any(A&&... awaited) {
  return detail::AnyWait<detail::WaitFor<A>...>(detail::as_wait(std::forward<A>(awaited))...);
}
// Waits for every one; co_await gives the parts' indices in the order they ended. A child that
// fails ends the wait at once (the other children are ended) and its error is rethrown.
template <class... A>
auto wait_all(A&&... awaited) {
  return detail::AllWait<detail::WaitFor<A>...>(detail::as_wait(std::forward<A>(awaited))...);
}
// Waits for `awaited` for at most `seconds` of scaled time; co_await gives true when it ended in
// time, false when the time ran out (a child routine is then ended).
template <class A>
auto with_timeout(A&& awaited, double seconds) {
  return detail::TimeoutWait<detail::WaitFor<A>>(detail::as_wait(std::forward<A>(awaited)), seconds);
}

// An asynchronous operation (a download, a bridge call) that completes on the main thread. A
// routine can co_await it directly (or its until_done()).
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
  detail::PollWait<AsyncResult> until_done() const { return detail::PollWait<AsyncResult>(AsyncResult(*this)); }

 private:
  struct State {
    bool done = false;
    T value{};
  };
  std::shared_ptr<State> state_;
};

}  // namespace flick
