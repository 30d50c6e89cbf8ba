/*
 * Shortens a device identifier by way of UTF-16, so that length is counted in code units, not
 * UTF-8 bytes.
 */
#include "persistence/DeviceIdentity.h"

#include "platform/core/text_utf.h"

namespace flick {

std::string last_12_upper(std::string_view device_identifier) {
  constexpr std::size_t kLength = 12;
  std::u16string units = utf8_to_utf16(device_identifier);
  // Drops from the front: 16 units lose their first 4.
  if (units.size() > kLength) units.erase(0, units.size() - kLength);
  for (char16_t& c : units)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return utf16_to_utf8(units);
}

}  // namespace flick
