// ui_markup.h — the colour mark-up labels may carry: "[RRGGBB]" (six hexadecimal digits) starts
// a colour, "[-]" goes back to the colour before it. Labels keep their text as written; the
// renderer splits it into runs with parse_markup. Anything in brackets that is not one of those
// two codes is ordinary text and is drawn as written; a "[-]" with no colour to end is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace flick {

struct MarkupRun {
  std::string text;
  std::optional<Color> color;  // nothing: the label's own colour
  friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

// Splits a label text into runs of one colour each, in order; empty runs are left out and
// neighbouring runs of the same colour are joined.
std::vector<MarkupRun> parse_markup(std::string_view text);

// The text without its colour codes (what a plain-text reader sees).
std::string strip_markup(std::string_view text);

}  // namespace flick
