// display_name_table.cpp — written by scripts/make-name-table.py from Python's unicodedata
// (Unicode 14.0.0); do not edit, rerun the script.
// The code points a display name may not hold: Unicode's Cc, Cf, Zl and Zp characters, as sorted ranges.
#include "services/display_name.h"

namespace flick::services {

// clang-format off
const CodePointRange kRefusedInDisplayNames[] = {
    {0x0000, 0x001F},  // Cc
    {0x007F, 0x009F},  // Cc
    {0x00AD, 0x00AD},  // Cf
    {0x0600, 0x0605},  // Cf
    {0x061C, 0x061C},  // Cf
    {0x06DD, 0x06DD},  // Cf
    {0x070F, 0x070F},  // Cf
    {0x0890, 0x0891},  // Cf
    {0x08E2, 0x08E2},  // Cf
    {0x180E, 0x180E},  // Cf
    {0x200B, 0x200F},  // Cf
    {0x2028, 0x2028},  // Zl
    {0x2029, 0x2029},  // Zp
    {0x202A, 0x202E},  // Cf
    {0x2060, 0x2064},  // Cf
    {0x2066, 0x206F},  // Cf
    {0xFEFF, 0xFEFF},  // Cf
    {0xFFF9, 0xFFFB},  // Cf
    {0x110BD, 0x110BD},  // Cf
    {0x110CD, 0x110CD},  // Cf
    {0x13430, 0x13438},  // Cf
    {0x1BCA0, 0x1BCA3},  // Cf
    {0x1D173, 0x1D17A},  // Cf
    {0xE0001, 0xE0001},  // Cf
    {0xE0020, 0xE007F},  // Cf
};
// clang-format on
const std::size_t kRefusedInDisplayNamesCount = 25;

}  // namespace flick::services
