// json_document.h — reading a JSON document that came from outside (a downloaded feed): parse the
// text, index objects by member name and arrays by position, read a member as text. A lookup that
// does not fit the document (a missing member, an index past the end, a value of another kind)
// gives an empty value rather than failing, so a caller checks once at the end.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace flick {

// Whether the text nests arrays and objects deeper than `limit` levels; it stops reading at the
// first level past the limit, so it costs nothing like parsing the text would.
bool json_nested_deeper_than(std::string_view text, int limit);

class JsonValue {
 public:
  JsonValue() = default;
  // The document, or an empty value with `error` set when the text is not JSON (or is nested
  // deeper than 64 levels).
  static JsonValue parse(std::string_view text, std::string* error);

  bool present() const { return node_ != nullptr; }
  bool is_object() const;
  bool is_array() const;
  std::size_t size() const;  // of an array or object; 0 otherwise
  JsonValue operator[](std::string_view member) const;
  JsonValue operator[](std::size_t index) const;
  // A string value; nothing for any other kind.
  std::optional<std::string> text() const;

 private:
  JsonValue(std::shared_ptr<const void> root, const void* node) : root_(std::move(root)), node_(node) {}
  std::shared_ptr<const void> root_;  // keeps the parsed document alive
  const void* node_ = nullptr;        // a value inside it
};

}  // namespace flick
