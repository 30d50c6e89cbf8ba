#include "backends/web_device/web_device.h"

#include <emscripten.h>

#include <cstdlib>

namespace flick {

namespace {

// A malloc'd UTF-8 copy of the host's description of itself.
EM_JS(char*, flick_host_platform, (), {
  var text = "";
  if (typeof process == "object" && process.versions && process.versions.node) {
    text = "Node.js " + process.version + " (" + process.platform + " " + process.arch + ")";
  } else if (typeof navigator == "object" && navigator.userAgent) {
    text = navigator.userAgent;
  }
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

}  // namespace

std::string WebDevice::operating_system() const {
  char* text = flick_host_platform();
  std::string out = text ? text : "";
  std::free(text);
  return out.empty() ? "Unknown" : out;
}

}  // namespace flick
