/*
 * Runs a parent and a child through one small scene to check loading, callback order, messages,
 * routines, deactivation and the snapshot together. Each Probe notes its callbacks in its own list
 * and, while the static pointer is set, in a journal shared by both objects.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace flick {
namespace {

class Probe : public Component {
 public:
  int hits = 0;
  std::vector<std::string> calls;
  static inline std::vector<std::string>* journal = nullptr;
  void note(const std::string& what) {
    calls.push_back(what);
    if (journal) journal->push_back(game_object().name() + "." + what);
  }
  void wake() override { note("wake"); }
  void became_active() override { note("active"); }
  void became_inactive() override { note("inactive"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void hit(int n) { hits += n; }
  Routine later() {
    co_await wait_seconds(1);
    note("later");
  }
  static void describe(Describe<Probe>& d) {
    d.field("hits", &Probe::hits).message("hit", &Probe::hit).routine("later", &Probe::later);
  }
};
FLICK_COMPONENT(Probe)

TEST(RuntimeSmoke, SceneLoadsAndRuns) {
  testing::TestWorld w;
  std::vector<std::string> journal;
  Probe::journal = &journal;
  w.add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "hits": 2}],
                        "children": [{"name": "B", "components": [{"type": "Probe"}]}]}]})");
  w.load("S");
  GameObject* a = w.engine().find("A");
  ASSERT_NE(a, nullptr);
  auto* p = a->get_component<Probe>();
  EXPECT_EQ(p->hits, 2);
  // The scene sets hits to 2, so adding 3 gives 5.
  a->send_message("hit", 3, Receiver::kRequired);
  EXPECT_EQ(p->hits, 5);
  EXPECT_TRUE(p->start_routine("later"));
  w.run_frames(1);
  // Waking and activation go object by object, parent first; both starts then come before the
  // first update.
  EXPECT_EQ((std::vector<std::string>{"A.wake", "A.active", "B.wake", "B.active", "A.start", "B.start", "A.update",
                                      "B.update"}),
            journal);
  w.run_seconds(1.1);
  EXPECT_EQ(p->calls.back(), "update");
  EXPECT_NE(std::find(p->calls.begin(), p->calls.end(), "later"), p->calls.end());
  // The callback runs inside this call, so no frame is needed before the check.
  a->set_active(false);
  EXPECT_EQ(p->calls.back(), "inactive");
  EXPECT_FALSE(a->send_message("hit", 1, Receiver::kRequired));
  EXPECT_TRUE(w.logged("error: message \"hit\" to \"A\" has no receiver"));
  // The vector is destroyed before `w`, so the static pointer must let go of it first.
  Probe::journal = nullptr;
  EXPECT_NE(w.snapshot().find("\"hits\": 5"), std::string::npos);
}

}  // namespace
}  // namespace flick
