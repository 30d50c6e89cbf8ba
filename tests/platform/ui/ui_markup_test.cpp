#include "platform/ui/ui_markup.h"

#include <gtest/gtest.h>

namespace flick {
namespace {

const Color kBlue{0x66 / 255.f, 0x99 / 255.f, 1, 1};
const Color kRed{1, 0, 0, 1};

struct MarkupCase {
  const char* text;
  std::vector<MarkupRun> runs;
};
// Test listings show the text, not the case's bytes.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, SplitsIntoColourRuns) {
  const MarkupCase& c = GetParam();
  EXPECT_EQ(parse_markup(c.text), c.runs) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Markup,
    ::testing::Values(
        MarkupCase{"plain", {{"plain", std::nullopt}}}, MarkupCase{"", {}},
        MarkupCase{"a[6699FF]blue[-]b", {{"a", std::nullopt}, {"blue", kBlue}, {"b", std::nullopt}}},
        MarkupCase{"[6699ff]lower case digits", {{"lower case digits", kBlue}}},
        // Nested colours go back to the outer one.
        MarkupCase{"[FF0000]r[6699FF]b[-]r[-]", {{"r", kRed}, {"b", kBlue}, {"r", kRed}}},
        // An unclosed colour runs to the end; an end with nothing open is dropped.
        MarkupCase{"[FF0000]open", {{"open", kRed}}}, MarkupCase{"x[-]y", {{"xy", std::nullopt}}},
        // Malformed codes are ordinary text.
        MarkupCase{"[GG0000]x", {{"[GG0000]x", std::nullopt}}}, MarkupCase{"[FF00]x[]", {{"[FF00]x[]", std::nullopt}}},
        MarkupCase{"[FF0000", {{"[FF0000", std::nullopt}}}, MarkupCase{"[FF00000]", {{"[FF00000]", std::nullopt}}},
        MarkupCase{"a[[FF0000]b", {{"a[", std::nullopt}, {"b", kRed}}}, MarkupCase{"[-", {{"[-", std::nullopt}}},
        // Multi-byte text passes through untouched.
        MarkupCase{"[FF0000]\xEC\xA0\x90\xEC\x88\x98[-] 1",
                   {{"\xEC\xA0\x90\xEC\x88\x98", kRed}, {" 1", std::nullopt}}}));

TEST(MarkupStrip, LeavesOnlyTheText) { EXPECT_EQ(strip_markup("Best [6699FF]12[-] [x]"), "Best 12 [x]"); }

}  // namespace
}  // namespace flick
