/*
 * Holds the parts of the record reader and writer that need nlohmann/json, which stays out of the
 * header. Writing appends each value's text straight to the output string, without building a
 * document. Reading parses the whole text into a JsonDocument, and the codecs then walk it through
 * JsonIn views, which are bare pointers into that document. When a value does not fit, the error
 * helpers build its path while the codecs return.
 */
#include "platform/core/json_record.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/number_text.h"
#include "platform/core/text_utf.h"

namespace flick {

namespace {
const nlohmann::json& node(const void* p) { return *static_cast<const nlohmann::json*>(p); }
}  // namespace

// ---- writing ----

namespace json_text {

void write_int(std::string& out, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code needs no check.
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void write_float(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {  // also -0
    out.push_back('0');
    return;
  }
  // General form (as printf's %g): at most that many significant digits, trailing zeros and a
  // trailing decimal point dropped. Seven digits unless they read back as another float.
  char buffer[32];
  // 0.1f gives "0.1", which reads back as the same float and is kept. 16777216 shortens to
  // 1.677722e+07, which is another float, so the nine-digit form 16777216 is written instead.
  auto seven = general_to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), 7);
  float back = 0;
  auto parsed = number_from_chars(buffer, seven.ptr, back);
  if (parsed.ec == std::errc() && parsed.ptr == seven.ptr && back == value) {
    out.append(buffer, seven.ptr);
    return;
  }
  auto nine = general_to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), 9);
  out.append(buffer, nine.ptr);
}

void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void write_null(std::string& out) { out += "null"; }

void write_string(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('"');
  for (char16_t unit : utf8_to_utf16(utf8)) {
    switch (unit) {
      case u'"':
        out += "\\\"";
        continue;
      case u'\\':
        out += "\\\\";
        continue;
      case u'\b':
        out += "\\b";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\f':
        out += "\\f";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (unit < 0x20 || unit > 0x7E || unit == u'<') {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
    } else {
      out.push_back(static_cast<char>(unit));
    }
  }
  out.push_back('"');
}

}  // namespace json_text

// ---- reading ----

bool JsonIn::is_null() const { return node(node_).is_null(); }
bool JsonIn::is_array() const { return node(node_).is_array(); }
bool JsonIn::is_object() const { return node(node_).is_object(); }

bool JsonIn::get_bool(bool& out) const {
  if (!node(node_).is_boolean()) return false;
  out = node(node_).get<bool>();
  return true;
}

bool JsonIn::get_int32(std::int32_t& out) const {
  const auto& j = node(node_);
  // nlohmann keeps non-negative parsed integers as unsigned, and is_number_integer() is true for
  // those too. Testing unsigned first matters: read as int64, 18446744073709551615 would become -1
  // and pass the range check. A number written as 7.0 is a float and is refused by both branches.
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  return false;
}

bool JsonIn::get_float(float& out) const {
  const auto& j = node(node_);
  // An infinity, which the writer also stores as null, therefore comes back as NaN.
  if (j.is_null()) {
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // From halfway between the largest float and 2^128 on, the nearest float is infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  // The size is tested before the cast because C++ leaves the conversion of a double too large for
  // float undefined. 1e39 becomes infinity and -1e39 minus infinity.
  if (std::fabs(v) >= kOverflow) {
    out = v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  out = static_cast<float>(v);
  return true;
}

bool JsonIn::get_string(std::string& out) const {
  if (!node(node_).is_string()) return false;
  out = node(node_).get<std::string>();
  return true;
}

std::size_t JsonIn::size() const { return node(node_).is_array() ? node(node_).size() : 0; }

// Neither the kind nor the index is checked. The caller must hold an array and keep `index` below
// size(), as the vector codec's loop does.
JsonIn JsonIn::at(std::size_t index) const { return JsonIn(&node(node_)[index]); }

std::optional<JsonIn> JsonIn::member(std::string_view name) const {
  const auto& j = node(node_);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(std::string(name));
  if (it == j.end()) return std::nullopt;
  return JsonIn(&*it);
}

std::string JsonIn::describe() const {
  const auto& j = node(node_);
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default: {
      // Only numbers and booleans from parsed text get here; they are shown as their JSON text,
      // cut to 40 characters plus "...".
      std::string text = j.dump();
      return text.size() > 40 ? text.substr(0, 40) + "..." : text;
    }
  }
}

struct JsonDocument::Impl {
  nlohmann::json root;
};

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// These members are defaulted here, where Impl is complete, since unique_ptr needs that to delete
// it. Moving hands over the heap-held Impl, so views into the moved document stay valid, but
// root() must not be called on the emptied source.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonIn JsonDocument::root() const { return JsonIn(&impl_->root); }

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string* error) {
  auto impl = std::make_unique<Impl>();
  try {
    impl->root = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = std::string("not JSON: ") + e.what();
    return std::nullopt;
  }
  return JsonDocument(std::move(impl));
}

namespace json_record_detail {

// Called from the innermost value outwards. "expected a number, got null" becomes ".x: expected a
// number, got null", then "[0].x: ..." and ".list[0].x: ...", and finish_path drops the leading
// dot. The first character tells whether a path has begun, so a plain reason must not start with
// "." or "[".
void prefix(std::string& error, std::string_view step) {
  if (!error.empty() && (error.front() == '.' || error.front() == '[')) {
    error.insert(0, step);
  } else {
    error = std::string(step) + ": " + error;
  }
}

void finish_path(std::string& error) {
  if (!error.empty() && error.front() == '.') error.erase(0, 1);
}

void expected(std::string& error, const char* what, const JsonIn& got) {
  error = std::string("expected ") + what + ", got " + got.describe();
}

}  // namespace json_record_detail

}  // namespace flick
