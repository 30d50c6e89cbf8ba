// DeviceIdentity.h — the 12-character user identifier both persistence components derive from
// the device's unique identifier.
#pragma once

#include <string>
#include <string_view>

namespace flick {

// The identifier's last 12 characters (UTF-16 code units), ASCII letters upper-cased. An
// identifier shorter than 12 characters is used whole.
std::string last_12_upper(std::string_view device_identifier);

}  // namespace flick
