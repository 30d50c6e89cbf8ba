// Components are found by their registered type's tag: a query for a class finds components of
// that class and of every class derived from it, whichever was met first, and nothing else.
#include <gtest/gtest.h>

#include "support/test_world.h"

namespace flick::testing {

// A plain C++ base, itself not registered, with two registered kinds.
class LookupShape : public Component {};
class LookupSquare : public LookupShape {
 public:
  static void describe(Describe<LookupSquare>&) {}
};
class LookupCircle : public LookupShape {
 public:
  static void describe(Describe<LookupCircle>&) {}
};
class LookupTag : public Component {
 public:
  static void describe(Describe<LookupTag>&) {}
};
FLICK_COMPONENT(LookupSquare)
FLICK_COMPONENT(LookupCircle)
FLICK_COMPONENT(LookupTag)

namespace {

TEST(ComponentLookup, FindsAClassAndItsSubclassesByTypeWhicheverIsMetFirst) {
  TestWorld w;
  Engine& e = w.engine();
  GameObject& a = e.create_object("A");
  LookupTag& tag = a.add_component<LookupTag>();
  LookupCircle& circle = a.add_component<LookupCircle>();
  LookupSquare& square = a.add_component<LookupSquare>();
  GameObject& b = e.create_object("B");
  LookupSquare& b_square = b.add_component<LookupSquare>();
  // Asked twice, so that the second answer comes from what the first learned.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.get_component<LookupShape>(), &circle);
    EXPECT_EQ(a.get_component<LookupSquare>(), &square);
    EXPECT_EQ(a.get_component<LookupCircle>(), &circle);
    EXPECT_EQ(a.get_component<LookupTag>(), &tag);
    EXPECT_EQ(a.get_components<LookupShape>(), (std::vector<LookupShape*>{&circle, &square}));
    EXPECT_EQ(b.get_component<LookupShape>(), &b_square);
    EXPECT_EQ(b.get_component<LookupCircle>(), nullptr);
    EXPECT_EQ(b.get_component<LookupTag>(), nullptr);
    EXPECT_EQ(e.find_object_of_type<LookupSquare>(), &square);
    EXPECT_EQ(a.get_component(type_of<LookupSquare>()), &square);
    EXPECT_EQ(b.get_component(type_of<LookupCircle>()), nullptr);
  }
  // A destroyed component is not found, and the next of its class is.
  e.destroy(&circle);
  w.run_frames(1);
  EXPECT_EQ(a.get_component<LookupShape>(), &square);
  EXPECT_EQ(a.get_component<LookupCircle>(), nullptr);
}

}  // namespace
}  // namespace flick::testing
