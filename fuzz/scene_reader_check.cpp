/*
 * Parses the bytes into a description, builds objects from it and compares the two. The engine and
 * its services are created on the first call and shared by all later ones, while the description
 * and the objects belong to a single call. A refusal at either stage ends the check once its
 * message has been examined.
 */
#include "scene_reader_check.h"

#include <memory>
#include <vector>

#include "platform/runtime/device.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/prefs.h"
#include "platform/runtime/scene_builder.h"

namespace flick::fuzz {

namespace {

// Fixed answers keep a run independent of the machine. The country is present but empty, which
// differs from nullopt.
class QuietDevice : public Device {
 public:
  std::string unique_identifier() const override { return "0123456789abcdef0123456789abcdef"; }
  std::string operating_system() const override { return "Linux 6.1.0 fuzz"; }
  std::string system_language() const override { return "English"; }
  std::optional<std::string> network_country() const override { return std::string(); }
};

// Counts whole trees: a root with two children, one of them with a child of its own, gives 4.
std::size_t count_objects(const std::vector<ObjectDesc>& objects) {
  std::size_t n = objects.size();
  for (const ObjectDesc& o : objects) n += count_objects(o.children);
  return n;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
std::string check_refusal(const std::string& error, const std::string& file, const char* stage) {
  if (error.rfind(file + ": ", 0) != 0) return std::string(stage) + ": a refusal does not name the file";
  if (error.find('\n') != std::string::npos) return std::string(stage) + ": a refusal of more than one line";
  return {};
}

}  // namespace

std::string check_scene_bytes(std::string_view bytes, const std::string& assets_root) {
  static auto prefs = make_memory_pref_store();
  static QuietDevice device;
  static Settings settings;
  // Initialised once: the folder of the first call stays in use for later calls.
  static AssetLibrary assets(assets_root);
  // Takes the addresses of the statics above, so they must be declared before it.
  static Engine& engine = *[] {
    Engine* e = new Engine;  // lives for the whole fuzzing run
    e->provide<PrefStore>(prefs.get());
    e->provide<const Device>(&device);
    e->provide<Settings>(&settings);
    e->provide<AssetLibrary>(&assets);
    return e;
  }();

  const std::string file = "fuzz.scene";
  std::string error;
  auto desc = parse_scene_text("fuzz", file, std::string(bytes), &error);
  if (!desc) return check_refusal(error, file, "reader");
  std::vector<std::unique_ptr<GameObject>> made;
  if (!SceneBuilder(engine, "fuzz", file).build(desc->roots, made, &error)) {
    // Checked before the message, as a refused build must also leave the list empty.
    if (!made.empty()) return "builder: a refused file left objects behind";
    return check_refusal(error, file, "builder");
  }
  // Both results are stored first so that the objects are discarded before any failure returns.
  const bool same_count = made.size() == count_objects(desc->roots);
  bool parents_first = true;
  // Looks for a parent later in the list: a child at 0 whose parent is at 2 is caught at i = 0, j
  // = 2.
  for (std::size_t i = 0; i < made.size(); ++i)
    for (std::size_t j = i + 1; j < made.size(); ++j)
      if (made[i]->parent() == made[j].get()) parents_first = false;
  SceneBuilder::discard(made);
  if (!same_count) return "builder: the objects made are not the objects described";
  if (!parents_first) return "builder: a child was made before its parent";
  return {};
}

}  // namespace flick::fuzz
