/*
 * Asks the JavaScript host for its languages and its platform, and turns the answers into strings.
 * Each EM_JS helper hands back a malloc'd buffer, which the C++ caller copies from and then frees.
 * Language and territory come from the browser's list when it has entries, and from desktop_ when
 * it is empty.
 */
#include "backends/web_device/web_device.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// The browser's languages in its order of preference, one a line; empty under Node, whose
// languages are its environment's.
EM_JS(char*, flick_host_languages, (), {
  var text = "";
  var node = typeof process == "object" && process.versions && process.versions.node;
  if (!node && typeof navigator == "object" && navigator.languages) text = navigator.languages.join("\n");
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

std::vector<std::string> browser_languages() {
  char* text = flick_host_languages();
  std::vector<std::string> languages;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    // For "de-DE\nko", find gives 5, so "de-DE" is taken and 6 characters go. For the remaining
    // "ko", find gives npos, which min turns into 2; the second min keeps remove_prefix from
    // running past the end, which would be undefined.
    std::size_t end = std::min(rest.find('\n'), rest.size());
    languages.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // `rest` points into this buffer, so it is freed only after the last piece has been copied.
  std::free(text);
  return languages;
}

}  // namespace

std::string WebDevice::system_language() const {
  std::vector<std::string> languages = browser_languages();
  return languages.empty() ? desktop_.system_language() : language_of_locales(languages);
}

std::optional<std::string> WebDevice::locale_territory() const {
  std::vector<std::string> languages = browser_languages();
  return languages.empty() ? desktop_.locale_territory() : territory_of_locales(languages);
}

std::string WebDevice::operating_system() const {
  char* text = flick_host_platform();
  std::string out = text ? text : "";
  std::free(text);
  return out.empty() ? "Unknown" : out;
}

}  // namespace flick
