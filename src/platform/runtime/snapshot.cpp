/*
 * Gathers the engine's state into one JSON object and returns it as text ending in a newline.
 * make_snapshot() writes the scene and clocks, then walks the live roots with write_object(), then
 * adds class-wide fields, preferences and the sections registered with the engine. Values with a
 * field codec go through it, so they look the same here as in component fields. Json keeps
 * insertion order, so the order of the statements below is the order of the keys.
 */
#include "platform/runtime/snapshot.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"

namespace flick {

namespace {

// Supplies the path for codecs that need to write an object as text.
class PathContext : public SaveContext {
 public:
  std::string path_of(const GameObject& o) const override { return o.path(); }
};

Json vec3(Vec3 v, const SaveContext& ctx) {
  Json j;
  FieldCodec<Vec3>::save(v, j, ctx);
  return j;
}

// Appends the object and then its descendants to the same flat array, parents first; the tree can
// be recovered only from the paths.
void write_object(const GameObject& o, Json& out, const SaveContext& ctx) {
  Json j = Json::object();
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["active"] = o.active();
  j["active_self"] = o.active_self();
  if (!o.template_name().empty()) j["template"] = o.template_name();
  j["survives_scene_loads"] = o.survives_scene_loads();
  j["position"] = vec3(o.position(), ctx);
  Json rot;
  FieldCodec<Quat>::save(o.rotation(), rot, ctx);
  j["rotation"] = rot;
  j["scale"] = vec3(o.local_scale(), ctx);
  Json comps = Json::array();
  for (auto& c : o.components()) {
    if (!c->alive()) continue;
    Json cj = Json::object();
    cj["type"] = c->type().name;
    cj["enabled"] = c->enabled();
    Json fields = Json::object();
    // Fields that are not authored are written too, so internal state shows up in the snapshot.
    for (const FieldInfo& f : c->type().fields) {
      Json v;
      f.save(*c, v, ctx);
      fields[f.name] = v;
    }
    cj["fields"] = fields;
    comps.push_back(cj);
  }
  j["components"] = comps;
  out.push_back(j);
  for (GameObject* child : o.children()) write_object(*child, out, ctx);
}

}  // namespace

std::string make_snapshot(Engine& engine, bool pretty) {
  PathContext ctx;
  Json s = Json::object();
  s["scene"] = engine.scene_name();
  s["frames"] = engine.frame_count();
  Json t;
  FieldCodec<double>::save(engine.unscaled_time(), t, ctx);
  s["time"] = t;
  FieldCodec<double>::save(engine.time(), t, ctx);
  s["scaled_time"] = t;
  FieldCodec<float>::save(engine.time_scale(), t, ctx);
  s["time_scale"] = t;
  s["target_frame_rate"] = engine.target_frame_rate();
  s["vsync_count"] = engine.vsync_count();
  s["sleep_timeout"] = engine.sleep_timeout();
  Json objects = Json::array();
  for (GameObject* r : engine.roots())
    if (r->alive()) write_object(*r, objects, ctx);
  s["objects"] = objects;
  // One object holds the fields of all types, so if two shared a name the later would replace the
  // earlier.
  Json statics = Json::object();
  for (const TypeInfo* type : Registry::instance().all())
    for (const StaticFieldInfo& f : type->statics) {
      Json v;
      f.save(v, ctx);
      statics[f.name] = v;
    }
  s["statics"] = statics;
  Json prefs = Json::array();
  for (const PrefEntry& e : engine.prefs().entries()) {
    Json p = Json::object();
    p["key"] = e.key;
    // An entry that is not an int must hold a string, or std::get throws. For a secret key the
    // entry still appears, with a fixed text as its value.
    if (auto* i = std::get_if<std::int32_t>(&e.value)) {
      p["type"] = "int";
      p["value"] = *i;
    } else {
      p["type"] = "string";
      p["value"] = pref_value_is_secret(e.key) ? std::string(kHiddenPrefValue) : std::get<std::string>(e.value);
    }
    prefs.push_back(p);
  }
  s["prefs"] = prefs;
  // Written last, so a section named like a key above would replace that key's value.
  for (auto& [name, write] : engine.snapshot_sections()) {
    Json section;
    write(section);
    s[name] = section;
  }
  // Keys and texts may hold bytes that are not UTF-8; they are written with U+FFFD in their place.
  return s.dump(pretty ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

}  // namespace flick
