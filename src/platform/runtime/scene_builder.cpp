/*
 * Turns authored object descriptions into GameObjects that stay detached from the world, in three
 * passes: create every object and component, load the authored fields, then run the work that
 * field loaders deferred. A Context shared by the passes holds the path table for looking up
 * references, the templates named so far and the faults. Faults are collected rather than thrown,
 * so loading goes on past a bad field. Only at the end does a single recorded fault make the build
 * discard everything it made.
 */
#include "platform/runtime/scene_builder.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/runtime/engine.h"

namespace flick {

class SceneBuilder::Context : public LoadContext {
 public:
  Context(Engine& engine, const std::string& file) : engine_(engine), file_(file) {}

  void fail(const std::string& message) override { faults_.push_back(file_ + ": " + where_ + part() + ": " + message); }
  // The location is stored with the closure because where_ will have moved on to other fields by
  // the time it runs.
  void defer(std::function<void()> resolve) override { deferred_.push_back({where_ + part(), std::move(resolve)}); }
  GameObject* resolve_object(const std::string& path) override {
    // The table is complete only after the creation pass, which is why no field is loaded before
    // that pass ends.
    auto it = paths_.find(path);
    if (it == paths_.end()) {
      fail("no object at path \"" + path + "\"");
      return nullptr;
    }
    return it->second;
  }
  bool resolve_template(const std::string& name, TemplateRef& out) override {
    std::string error;
    auto desc = engine_.assets().template_desc(name, &error);
    if (!desc) {
      fail(error);
      return false;
    }
    out.name = name;
    // The aliasing constructor points at the first root but shares ownership of the whole
    // description, so the root stays valid for as long as the reference is held. It needs at least
    // one root.
    out.desc = std::shared_ptr<const ObjectDesc>(desc, &desc->roots.front());
    // The linear search keeps the list in first-named order without duplicates.
    if (std::find(templates_.begin(), templates_.end(), name) == templates_.end()) templates_.push_back(name);
    return true;
  }
  bool resolve_text(const std::string& name, TextAsset& out) override {
    std::string error;
    out = engine_.assets().text(name, &error);
    if (!out) fail(error);
    return out != nullptr;
  }
  bool check_named_asset(const char* kind, const std::string& name) override {
    std::string error;
    if (engine_.assets().named_asset_exists(kind, name, &error)) return true;
    // The reason given by the asset store wins; the generic text is used only when it left the
    // reason empty.
    fail(error.empty() ? std::string("no ") + kind + " named \"" + name + "\"" : error);
    return false;
  }
  std::optional<std::string> setting(const std::string& name) override {
    const Settings* settings = engine_.service<Settings>();
    if (!settings || !settings->has(name)) return std::nullopt;
    return settings->get(name);
  }

  void set_where(std::string where) { where_ = std::move(where); }
  bool failed() const { return !faults_.empty(); }
  std::vector<std::string>& faults() { return faults_; }
  std::vector<std::string>& templates() { return templates_; }
  void run_deferred() {
    // A reference may be deferred while another is resolved; walk by index.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      where_ = deferred_[i].first;
      // The closure is moved out before it is called: if it defers another, deferred_ may
      // reallocate, which would destroy a closure still running inside it.
      auto resolve = std::move(deferred_[i].second);
      resolve();
    }
  }
  std::map<std::string, GameObject*>& paths() { return paths_; }

 private:
  Engine& engine_;
  // Refers to the builder's own string, which outlives the Context because that exists only inside
  // build.
  const std::string& file_;
  std::string where_;
  std::vector<std::string> faults_;
  std::vector<std::string> templates_;
  std::vector<std::pair<std::string, std::function<void()>>> deferred_;
  std::map<std::string, GameObject*> paths_;
};

SceneBuilder::SceneBuilder(Engine& engine, std::string name, std::string file)
    : engine_(engine), name_(std::move(name)), file_(std::move(file)) {}

bool SceneBuilder::build(const std::vector<ObjectDesc>& roots, std::vector<std::unique_ptr<GameObject>>& made,
                         std::string* error, std::vector<std::string>* faults) {
  Context ctx(engine_, file_);
  // Holds plain pointers: desc points into the caller's roots, and component to a heap object that
  // keeps its address while the owning vectors grow.
  struct Pending {
    const ComponentDesc* desc;
    Component* component;
    std::string where;
  };
  std::vector<Pending> pending;

  // Objects and components first, so that references may point anywhere in the file. The
  // description's depth is bounded when it is read, so this recursion is too.
  std::function<void(const std::vector<ObjectDesc>&, GameObject*, const std::string&)> make =
      [&](const std::vector<ObjectDesc>& list, GameObject* parent, const std::string& prefix) {
        // Names are counted before any path is made, since the first of several equal siblings
        // already needs an index. Siblings Coin, Coin, Door under Level become Level/Coin[0],
        // Level/Coin[1] and Level/Door, and Level/Coin also finds the first Coin.
        std::map<std::string, int> seen, total;
        for (const ObjectDesc& d : list) ++total[d.name];
        for (const ObjectDesc& d : list) {
          auto owned = std::make_unique<GameObject>(engine_, d.name);
          GameObject* o = owned.get();
          o->tag_ = d.tag;
          o->active_self_ = d.active;
          o->local_position_ = d.position;
          o->local_rotation_ = d.rotation;
          o->local_scale_ = d.scale;
          o->parent_ = parent;
          if (parent) parent->children_.push_back(o);
          int index = seen[d.name]++;
          std::string seg = total[d.name] > 1 ? d.name + "[" + std::to_string(index) + "]" : d.name;
          std::string path = prefix.empty() ? seg : prefix + "/" + seg;
          ctx.paths()[path] = o;
          // The plain name reaches the first of several siblings that share it.
          if (index == 0) ctx.paths().emplace(prefix.empty() ? d.name : prefix + "/" + d.name, o);
          for (const ComponentDesc& cd : d.components) {
            std::unique_ptr<Component> c = cd.type->create();
            c->set_type(*cd.type);
            c->object_ = o;
            c->enabled_ = cd.enabled;
            pending.push_back({&cd, c.get(), path + ": " + cd.type->name});
            o->components_.push_back(std::move(c));
          }
          // Handed over before the recursion so that parents precede their children in made; o
          // stays valid because only the owning pointer moves.
          made.push_back(std::move(owned));
          make(d.children, o, path);
        }
      };
  make(roots, nullptr, "");

  // Every field is tried, so that a check of the assets hears of every fault at once.
  for (const Pending& p : pending) {
    if (!p.desc->fields) continue;
    for (auto it = p.desc->fields->begin(); it != p.desc->fields->end(); ++it) {
      const FieldInfo* f = p.desc->type->field(it.key());
      ctx.set_where(p.where + "." + it.key());
      // A field that is registered but not authored is refused just like an unknown one.
      if (!f || !f->authored) {
        ctx.fail("no authored field of that name");
        continue;
      }
      f->load(*p.component, it.value(), ctx);
    }
  }
  // Runs even when faults are already recorded, so that broken references are reported in the same
  // build.
  ctx.run_deferred();
  templates_ = std::move(ctx.templates());
  if (ctx.failed()) {
    // Empties the whole vector, including anything the caller had in it before the build.
    discard(made);
    if (error) *error = one_line(ctx.faults().front());  // names and values come from the file
    if (faults)
      for (const std::string& f : ctx.faults()) faults->push_back(one_line(f));
    return false;
  }
  return true;
}
void SceneBuilder::discard(std::vector<std::unique_ptr<GameObject>>& made) {
  for (auto& o : made) {
    // Every lifetime is ended while all the objects still exist; destruction begins only with the
    // clear below.
    for (auto& c : o->components_) c->lifetime_.end();
    o->lifetime_.end();
  }
  made.clear();
}

}  // namespace flick
