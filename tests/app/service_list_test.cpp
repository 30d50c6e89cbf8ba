// The services of an engine come from one ordered list (app/service_list.h): the frame calls them
// in the list's order whatever order they were added in, a later place takes a type over, and
// taking them back ends the owned ones, last place first, and only those.
#include "app/service_list.h"

#include <gtest/gtest.h>

#include "platform/runtime/debug_gui.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

using Lines = std::vector<std::string>;

class Part : public DebugGui, public FrameService {
 public:
  Part(std::string name, Lines& journal) : name_(std::move(name)), journal_(journal) {}
  ~Part() override { journal_.push_back("end " + name_); }
  void after_input() override { journal_.push_back(name_); }
  bool button(GuiRect, std::string_view) override { return false; }
  void label(GuiRect, std::string_view) override {}

 private:
  std::string name_;
  Lines& journal_;
};
// A type of its own for each entry, so that none takes another's type over.
template <int N>
class Tagged : public Part {
 public:
  using Part::Part;
};

TEST(ServiceList, TheFrameRunsTheServicesInPlaceOrderAndTheListEndsWhatItOwns) {
  Lines journal;
  TestWorld w;
  Engine& e = w.engine();
  Tagged<3> kept("kept", journal);
  {
    ServiceList list;
    list.add<Tagged<1>>(ServicePlace::kAds, std::make_unique<Tagged<1>>("ads", journal));
    list.add<Tagged<2>, DebugGui>(ServicePlace::kDebugRecorder, std::make_unique<Tagged<2>>("recorder", journal));
    list.add_kept<Tagged<3>>(ServicePlace::kOverlayLayer, kept, [&] { journal.push_back("let go of kept"); });
    list.provide(e);
    w.run_frames(1);
    EXPECT_EQ(journal, (Lines{"kept", "recorder", "ads"})) << "place order, not the order they came in";

    // A place filled later joins the frame at its place; one after the others, with a type
    // another holds, takes it over.
    journal.clear();
    auto& events = list.add<Tagged<4>>(ServicePlace::kUiEvents, std::make_unique<Tagged<4>>("events", journal));
    auto& overlay = list.add<DebugGui>(ServicePlace::kDebugOverlay, std::make_unique<Tagged<5>>("overlay", journal));
    list.provide(e);
    w.run_frames(1);
    EXPECT_EQ(journal, (Lines{"kept", "events", "recorder", "ads", "overlay"}));
    EXPECT_EQ(e.service<Tagged<4>>(), &events);
    EXPECT_EQ(e.debug_gui(), &overlay);
    ASSERT_NE(e.service<Tagged<2>>(), nullptr) << "the recorder stays behind it under its own type";

    journal.clear();
    list.withdraw();
    EXPECT_EQ(journal, (Lines{"end overlay", "end ads", "end recorder", "end events", "let go of kept"}));
    EXPECT_EQ(e.debug_gui(), nullptr);
    EXPECT_EQ(e.service<Tagged<1>>(), nullptr);
    EXPECT_EQ(e.service<Tagged<3>>(), nullptr);
    journal.clear();
    w.run_frames(1);
    EXPECT_TRUE(journal.empty()) << "nothing taken back is in the frame";
  }
  EXPECT_TRUE(journal.empty()) << "the kept service is not the list's to end";
}

TEST(ServiceList, AListEndedWithoutWithdrawTakesItsServicesBack) {
  Lines journal;
  TestWorld w;
  {
    ServiceList list;
    list.add<DebugGui>(ServicePlace::kDebugRecorder, std::make_unique<Part>("recorder", journal));
    list.provide(w.engine());
  }
  EXPECT_EQ(w.engine().debug_gui(), nullptr);
  EXPECT_EQ(journal, (Lines{"end recorder"}));
}

}  // namespace
}  // namespace flick::testing
