// scene_layout.h — where a widget of a scene or template file sits on the logical screen, laid
// out from the file the way the UI toolkit lays it out (anchors in the parent widget's rectangle,
// size, offset, pivot), so that a test presses and looks at what the game draws without copying
// its numbers. Rectangles are in logical pixels from the bottom-left corner, as the pointer is.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace flick::testing {

struct LayoutRect {
  float x = 0, y = 0, width = 0, height = 0;
  float centre_x() const { return x + width / 2; }
  float centre_y() const { return y + height / 2; }
  // The same rectangle in picture rows (from the top) of a screen `screen_height` high.
  int top(float screen_height) const { return static_cast<int>(screen_height - (y + height)); }
  int bottom(float screen_height) const { return static_cast<int>(screen_height - y); }
  int left() const { return static_cast<int>(x); }
  int right() const { return static_cast<int>(x + width); }
};

class SceneLayout {
 public:
  // `file` is a scene (its "objects") or a template (its "object").
  explicit SceneLayout(const std::string& file, float screen_width = 720, float screen_height = 1280)
      : screen_{0, 0, screen_width, screen_height} {
    nlohmann::json doc = nlohmann::json::parse(read_text_file(file), nullptr, false);
    if (doc.is_object() && doc.contains("objects"))
      roots_ = doc["objects"];
    else if (doc.is_object() && doc.contains("object"))
      roots_ = nlohmann::json::array({doc["object"]});
  }

  // The first widget's rectangle of the object at PATH (names joined by "/"), or nothing when
  // there is no such object or it has no widget.
  std::optional<LayoutRect> rect(const std::string& path) const {
    std::vector<const nlohmann::json*> chain = objects_on(path);
    if (chain.empty() || !widget_of(*chain.back())) return std::nullopt;
    LayoutRect r = screen_;
    for (const nlohmann::json* o : chain)
      if (const nlohmann::json* w = widget_of(*o)) r = place(*w, r);
    return r;
  }
  // A field of the object's first widget (e.g. "color", "text"), or null.
  nlohmann::json widget_field(const std::string& path, const std::string& name) const {
    std::vector<const nlohmann::json*> chain = objects_on(path);
    const nlohmann::json* w = chain.empty() ? nullptr : widget_of(*chain.back());
    return w && w->contains(name) ? (*w)[name] : nlohmann::json();
  }

 private:
  // The objects from the root to PATH's object; empty when there is none.
  std::vector<const nlohmann::json*> objects_on(const std::string& path) const {
    std::vector<const nlohmann::json*> chain;
    const nlohmann::json* level = &roots_;
    std::size_t from = 0;
    while (from <= path.size()) {
      std::size_t slash = path.find('/', from);
      std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      const nlohmann::json* found = nullptr;
      for (const nlohmann::json& o : *level)
        if (o.value("name", "") == name) {
          found = &o;
          break;
        }
      if (!found) return {};
      chain.push_back(found);
      if (slash == std::string::npos) break;
      static const nlohmann::json kNone = nlohmann::json::array();
      level = found->contains("children") ? &(*found)["children"] : &kNone;
      from = slash + 1;
    }
    return chain;
  }
  static const nlohmann::json* widget_of(const nlohmann::json& object) {
    if (!object.contains("components")) return nullptr;
    for (const nlohmann::json& c : object["components"]) {
      std::string type = c.value("type", "");
      if (type == "UIWidget" || type == "UISprite" || type == "UILabel" || type == "UITexture") return &c;
    }
    return nullptr;
  }
  static float at(const nlohmann::json& w, const char* name, int i, float fallback) {
    return w.contains(name) ? w[name][i].get<float>() : fallback;
  }
  // A widget's rectangle in its parent's: the anchors' points, the span between them grown by
  // the size, the pivot placed at the anchors' pivot point plus the offset.
  static LayoutRect place(const nlohmann::json& w, const LayoutRect& parent) {
    float min_x = parent.x + parent.width * at(w, "anchor_min", 0, 0.5f);
    float min_y = parent.y + parent.height * at(w, "anchor_min", 1, 0.5f);
    float max_x = parent.x + parent.width * at(w, "anchor_max", 0, 0.5f);
    float max_y = parent.y + parent.height * at(w, "anchor_max", 1, 0.5f);
    float width = max_x - min_x + at(w, "size", 0, 100), height = max_y - min_y + at(w, "size", 1, 100);
    float pivot_x = at(w, "pivot", 0, 0.5f), pivot_y = at(w, "pivot", 1, 0.5f);
    float px = min_x + (max_x - min_x) * pivot_x + at(w, "offset", 0, 0);
    float py = min_y + (max_y - min_y) * pivot_y + at(w, "offset", 1, 0);
    return {px - width * pivot_x, py - height * pivot_y, width, height};
  }

  LayoutRect screen_;
  nlohmann::json roots_ = nlohmann::json::array();
};

}  // namespace flick::testing
