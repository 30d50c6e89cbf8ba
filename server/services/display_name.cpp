#include "services/display_name.h"

#include <algorithm>

namespace flick::services {

bool is_refused_in_display_names(char32_t code_point) {
  const CodePointRange* begin = kRefusedInDisplayNames;
  const CodePointRange* end = kRefusedInDisplayNames + kRefusedInDisplayNamesCount;
  // The first range that ends at or after the code point is the only one that can hold it.
  const CodePointRange* it =
      std::lower_bound(begin, end, code_point, [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return it != end && it->first <= code_point;
}

bool is_valid_display_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxDisplayNameBytes) return false;
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    char32_t c = 0;
    std::size_t length = 0;
    char32_t least = 0;  // the smallest code point of this length: anything below is an overlong form
    if (lead < 0x80) {
      c = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      length = 2;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      length = 3;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      length = 4;
      least = 0x10000;
    } else {
      return false;
    }
    if (i + length > name.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (is_refused_in_display_names(c)) return false;
    i += length;
  }
  return true;
}

}  // namespace flick::services
