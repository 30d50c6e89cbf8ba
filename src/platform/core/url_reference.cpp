#include "platform/core/url_reference.h"

#include <cctype>

namespace flick {

namespace {

// The length of the reference's scheme with its ":", or 0 when it has none (RFC 3986: a letter,
// then letters, digits, "+", "-" or ".", before the first ":" and before any "/", "?" or "#").
std::size_t scheme_length(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ':') return i + 1;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

}  // namespace

std::string resolve_reference(std::string_view base, std::string_view reference) {
  if (reference.empty() || scheme_length(reference) > 0) return std::string(reference);
  const std::size_t scheme = scheme_length(base);
  if (scheme == 0 || base.substr(scheme, 2) != "//") return std::string(reference);
  if (reference.substr(0, 2) == "//") return std::string(base.substr(0, scheme)) + std::string(reference);
  const std::size_t authority_end = base.find_first_of("/?#", scheme + 2);
  const std::string_view origin = base.substr(0, authority_end);
  if (reference[0] == '/') return std::string(origin) + std::string(reference);
  // The base's folder: its path (without query or fragment) up to the last "/".
  const std::string_view path =
      authority_end == std::string_view::npos
          ? std::string_view()
          : base.substr(authority_end, base.find_first_of("?#", authority_end) - authority_end);
  const std::size_t slash = path.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view("/") : path.substr(0, slash + 1);
  return std::string(origin) + std::string(folder) + std::string(reference);
}

}  // namespace flick
