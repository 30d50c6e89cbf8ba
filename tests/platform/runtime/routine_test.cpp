// Routines that compose: children, wait_any / wait_all, time limits, objects with done(), ending
// by name, and ending a routine at any point while it waits.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

using Lines = std::vector<std::string>;

Lines& notes() {
  static Lines n;
  return n;
}

// A transfer as the download layer keeps it, and the handle a routine holds: done() once the
// body is in; dropping the handle before that cancels the transfer.
struct Transfer {
  bool done = false;
  bool cancelled = false;
  int handles = 0;
};
class Request {
 public:
  explicit Request(std::shared_ptr<Transfer> t) : t_(std::move(t)) { ++t_->handles; }
  Request(Request&& o) noexcept : t_(std::move(o.t_)) {}
  Request(const Request&) = delete;
  ~Request() {
    if (!t_) return;
    --t_->handles;
    if (!t_->done) t_->cancelled = true;
  }
  bool done() const { return t_->done; }

 private:
  std::shared_ptr<Transfer> t_;
};

// Notes "NAME gone" when the routine frame holding it is destroyed.
struct FrameGuard {
  std::string name;
  ~FrameGuard() { notes().push_back(name + " gone"); }
};

class Sequencer : public Component {
 public:
  int pulses = 0;

  // Written as "FRAME TEXT", FRAME the frame being run (between frames: the next one).
  void note(const std::string& text) { notes().push_back(std::to_string(engine().frame_count()) + " " + text); }

  Routine Step(std::string name, double seconds) {
    FrameGuard guard{name};
    note(name + " begins");
    co_await wait_seconds(seconds);
    note(name + " ends");
  }
  Routine Call(std::string name) {
    note(name);
    co_return;
  }
  Routine Nest(std::string name, double seconds) {
    FrameGuard guard{name};
    note(name + " begins");
    co_await Step(name + ".child", seconds);
    note(name + " ends");
  }
  Routine Fetch(std::shared_ptr<Transfer> t) {
    Request request(std::move(t));
    note("fetch begins");
    co_await request;
    note("fetch ends");
  }
  Routine FetchTemporary(std::shared_ptr<Transfer> t) {
    Request request = co_await Request(std::move(t));
    note(request.done() ? "fetch ends" : "fetch not done");
  }
  Routine Fail(std::string what) {
    co_await next_frame();
    throw std::runtime_error(what);
  }

  // Started by name.
  Routine Nested() { return Nest("P", 1.0); }
  Routine Blink() {
    for (;;) {
      co_await wait_seconds(0.5);
      note("blink");
    }
  }
  Routine Pulse() {
    for (;;) {
      co_await next_frame();
      ++pulses;
    }
  }
  Routine SelfStop() {
    note("self stop");
    stop_routine("SelfStop");
    note("runs on to its wait");
    co_await next_frame();
    note("never");
  }

  static void describe(Describe<Sequencer>& d) {
    d.field("pulses", &Sequencer::pulses);
    d.routine("Nested", &Sequencer::Nested).routine("Blink", &Sequencer::Blink).routine("Pulse", &Sequencer::Pulse);
    d.routine("SelfStop", &Sequencer::SelfStop);
  }
};

}  // namespace
FLICK_COMPONENT(Sequencer)
namespace {

bool noted(std::string_view suffix) {
  for (auto& n : notes())
    if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
  return false;
}

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    notes().clear();
    w.add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Sequencer"}]},
                                     {"name": "B", "components": [{"type": "Sequencer"}]}]})");
    w.add_scene("Other", R"({"objects": []})");
    w.load("S");
    a = w.engine().find("A")->get_component<Sequencer>();
    b = w.engine().find("B")->get_component<Sequencer>();
  }
  TestWorld w;
  Sequencer* a = nullptr;
  Sequencer* b = nullptr;
};

// At 60 frames a second, 0.1 s of scaled time has passed in the routines phase of frame 5.
TEST_F(Routines, AChildRunsAtOnceAndItsParentResumesRightAfterItInTheSamePhase) {
  a->start_routine(a->Nest("P", 0.1));
  b->start_routine(b->Step("Q", 0.1));  // started after P: resumes after P and P's child
  EXPECT_EQ(notes(), (Lines{"0 P begins", "0 P.child begins", "0 Q begins"}));
  w.run_seconds(0.2);
  EXPECT_EQ(notes(), (Lines{"0 P begins", "0 P.child begins", "0 Q begins", "5 P.child ends", "P.child gone",
                            "5 P ends", "P gone", "5 Q ends", "Q gone"}));

  // A child that returns without waiting is a plain call.
  notes().clear();
  a->start_routine([](Sequencer& s) -> Routine {
    s.note("before");
    co_await s.Call("call");
    s.note("after");
    co_await wait_any(s.Call("first"), s.Step("never begun", 1));
    s.note("after any");
  }(*a));
  EXPECT_EQ(notes(), (Lines{"12 before", "12 call", "12 after", "12 first", "12 after any"}))
      << "the part after the winner never begins";
}

TEST_F(Routines, EndingARoutineWhileItsChildWaitsDestroysBothAndNothingResumes) {
  struct Case {
    const char* how;
    std::function<void(TestWorld&, Sequencer&)> end;
  };
  const std::vector<Case> cases = {
      {"stop_all_routines", [](TestWorld&, Sequencer& s) { s.stop_all_routines(); }},
      {"stop_routine", [](TestWorld&, Sequencer& s) { s.stop_routine("Nested"); }},
      {"hiding the object", [](TestWorld&, Sequencer& s) { s.game_object().set_active(false); }},
      {"destroying the component", [](TestWorld& w, Sequencer& s) { w.engine().destroy(&s); }},
      {"destroying the object now", [](TestWorld& w, Sequencer& s) { w.engine().destroy_immediate(&s.game_object()); }},
      {"destroying the object", [](TestWorld& w, Sequencer& s) { w.engine().destroy(&s.game_object()); }},
      {"leaving the scene", [](TestWorld& w, Sequencer&) { w.engine().load_scene("Other"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    w.load("S");
    auto* s = w.engine().find("A")->get_component<Sequencer>();
    notes().clear();
    const std::string f0 = std::to_string(w.engine().frame_count());
    ASSERT_TRUE(s->start_routine("Nested"));
    w.run_seconds(0.5);
    c.end(w, *s);
    w.run_frames(1);  // queued destructions and scene loads happen at the end of the frame
    EXPECT_EQ(notes(), (Lines{f0 + " P begins", f0 + " P.child begins", "P.child gone", "P gone"}));
    w.run_seconds(2);
    EXPECT_FALSE(noted("ends"));
  }
}

TEST_F(Routines, AnObjectWithDoneResumesInTheFirstPhaseItIsDoneAndEndingDropsIt) {
  // Done in the event phase of frame 3 (where finished downloads are delivered): resumes in
  // that frame's routines phase.
  auto t = std::make_shared<Transfer>();
  a->start_routine(a->Fetch(t));
  w.run_frames(3);
  EXPECT_EQ(notes(), (Lines{"0 fetch begins"}));
  w.engine().post([t] { t->done = true; });
  w.run_frames(1);
  EXPECT_EQ(notes().back(), "3 fetch ends");
  EXPECT_EQ(t->handles, 0);
  EXPECT_FALSE(t->cancelled);

  // A temporary is kept in the routine while it waits.
  auto kept = std::make_shared<Transfer>();
  a->start_routine(a->FetchTemporary(kept));
  w.run_frames(2);
  EXPECT_EQ(kept->handles, 1);
  kept->done = true;
  w.run_frames(1);
  EXPECT_EQ(notes().back(), "6 fetch ends");
  EXPECT_EQ(kept->handles, 0);

  // Ended while it waits: the handle goes with the frame (the transfer is cancelled), and the
  // transfer finishing later resumes nothing.
  auto dropped = std::make_shared<Transfer>();
  a->start_routine([](Sequencer& s, std::shared_ptr<Transfer> t) -> Routine {
    Request request(std::move(t));
    co_await s.Nest("N", 10);  // a child pending too
    co_await with_timeout(request, 5);
    s.note("resumed");
  }(*a, dropped));
  a->start_routine(a->Fetch(dropped));
  w.run_frames(1);
  EXPECT_EQ(dropped->handles, 2);
  a->game_object().set_active(false);
  EXPECT_EQ(dropped->handles, 0);
  EXPECT_TRUE(dropped->cancelled);
  dropped->done = true;
  a->game_object().set_active(true);
  w.run_seconds(1);
  EXPECT_FALSE(noted("resumed"));
  EXPECT_EQ(notes().back(), "N gone");
}

TEST_F(Routines, WaitAnyGivesTheFirstPartAndEndsTheOthersWaitAllGivesTheOrder) {
  auto flag = std::make_shared<bool>(false);
  a->start_routine([](Sequencer& s, std::shared_ptr<bool> flag) -> Routine {
    std::size_t first = co_await wait_any(s.Step("slow", 1), wait_seconds(0.5), s.Step("fast", 0.25));
    s.note("any " + std::to_string(first));
    first = co_await wait_any(next_frame(), next_frame());  // a tie goes to the earlier part
    s.note("tie " + std::to_string(first));
    auto order = co_await wait_all(wait_seconds(0.5), s.Step("a", 0.25), wait_until([&flag] { return *flag; }));
    s.note("all " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    order = co_await wait_all(next_frame(), s.Call("now"), next_frame());
    s.note("all " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
  }(*a, flag));
  w.run_seconds(1);
  w.engine().post([flag] { *flag = true; });
  w.run_seconds(1.5);
  // 0.25 s has passed in frame 14; 0.25 s after frame 15's routines phase in frame 30.
  EXPECT_EQ(notes(), (Lines{"0 slow begins", "0 fast begins", "14 fast ends", "fast gone", "slow gone", "14 any 2",
                            "15 tie 0", "15 a begins", "30 a ends", "a gone", "60 all 102", "60 now", "61 all 102"}));
}

TEST_F(Routines, TimeLimitsCountScaledTimeSoAPausedGameHoldsThem) {
  auto t = std::make_shared<Transfer>();
  a->start_routine([](Sequencer& s, std::shared_ptr<Transfer> t) -> Routine {
    Request request(t);
    bool in_time = co_await with_timeout(request, 1.0);
    s.note(in_time ? "in time" : "timed out");
    s.note("handles " + std::to_string(t->handles));  // the routine still holds its request
    in_time = co_await with_timeout(s.Step("short", 0.1), 1.0);
    s.note(in_time ? "in time" : "timed out");
    in_time = co_await with_timeout(s.Step("long", 5), 0.1);
    s.note(in_time ? "in time" : "timed out");
  }(*a, t));
  w.run_seconds(0.5);
  w.engine().set_time_scale(0);
  w.run_seconds(10);
  EXPECT_EQ(notes(), Lines{}) << "time scale 0 holds the limit";
  w.engine().set_time_scale(1);
  w.run_seconds(1);
  // 30 frames before the pause, 600 in it, and 1 s of scaled time has passed in the 30th after.
  EXPECT_EQ(notes(), (Lines{"659 timed out", "659 handles 1", "659 short begins", "665 short ends", "short gone",
                            "665 in time", "665 long begins", "long gone", "671 timed out"}));
  EXPECT_EQ(t->handles, 0);
}

TEST_F(Routines, StoppingByNameEndsOnlyRoutinesStartedByThatName) {
  a->start_routine("Blink");
  a->start_routine("Blink");
  a->start_routine("Pulse");
  w.run_seconds(0.6);
  EXPECT_EQ(notes(), (Lines{"29 blink", "29 blink"}));
  a->stop_routine("Blink");
  int pulses = a->pulses;
  w.run_seconds(1);
  EXPECT_EQ(notes().size(), 2u);
  EXPECT_EQ(a->pulses, pulses + 60) << "the other routine goes on";

  a->stop_routine("Nope");
  EXPECT_EQ(w.log().back(), "error: \"A\" (Sequencer): has no routine \"Nope\"");

  notes().clear();
  a->start_routine("SelfStop");
  w.run_frames(2);
  EXPECT_EQ(notes(), (Lines{"96 self stop", "96 runs on to its wait"}));
}

TEST_F(Routines, AChildThatEndsItsOwnObjectOrBelongsToAnotherComponentLeavesNothingBehind) {
  // The child destroys its own object while it runs: the routine ends at the child's next wait.
  a->start_routine([](Sequencer& s) -> Routine {
    co_await [](Sequencer& s) -> Routine {
      FrameGuard guard{"child"};
      co_await next_frame();
      s.engine().destroy_immediate(&s.game_object());
      co_await next_frame();
      s.note("never");
    }(s);
    s.note("never");
  }(*a));
  w.run_frames(3);
  EXPECT_EQ(notes(), (Lines{"child gone"}));

  // A parent awaiting another component's routine goes on when that component is destroyed.
  notes().clear();
  b->start_routine([](Sequencer& self, Sequencer* other) -> Routine {
    co_await other->Nest("other", 10);
    self.note("goes on");
  }(*b, &w.engine().create_object("C").add_component<Sequencer>()));
  w.run_frames(1);
  w.engine().destroy(w.engine().find("C"));
  w.run_frames(2);
  EXPECT_EQ(notes(), (Lines{"3 other begins", "3 other.child begins", "other.child gone", "other gone", "5 goes on"}));
}

TEST_F(Routines, AnErrorInAChildReachesItsParentOrEndsTheRoutineWithOneLine) {
  a->start_routine([](Sequencer& s) -> Routine {
    try {
      co_await s.Fail("bad table");
    } catch (const std::exception& e) {
      s.note(std::string("caught ") + e.what());
    }
    co_await wait_all(s.Step("sibling", 10), s.Fail("boom"));
    s.note("never");
  }(*a));
  w.run_frames(3);
  EXPECT_EQ(notes(), (Lines{"0 caught bad table", "0 sibling begins", "sibling gone"}));
  EXPECT_EQ(w.log().back(), "error: a routine of \"A\" failed: boom");
}

}  // namespace
}  // namespace flick::testing
