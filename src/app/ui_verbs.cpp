// The input verbs of the UI toolkit:
//   click PATH          the pointer goes down at the centre of that control's hit area in this
//                       frame and comes up there in the next (a real click: every reader of the
//                       pointer sees it)
//   select PATH         selects the control; deselect PATH clears the selection if it is that one
//   scheme mouse|touch|controller
//   gui LABEL           presses, in the next frame it is drawn, the first debug-GUI button drawn
//                       with exactly that label
// PATH and LABEL are the rest of the line, words joined by single spaces. A path that is not an
// active control when its event applies is an error line and the run goes on. The verbs register
// with the others when the program starts; the services they drive are the run's (app/services.h).
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "backends/headless/headless_debug_gui.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

namespace {

std::string rest_of_line(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

std::optional<std::string> needs_words(const std::vector<std::string>& args) {
  if (args.empty()) return "expects a path";
  return std::nullopt;
}

std::optional<std::string> needs_label(const std::vector<std::string>& args) {
  if (args.empty()) return "expects a button label";
  return std::nullopt;
}

std::optional<InputScheme> scheme_named(const std::string& name) {
  if (name == "mouse") return InputScheme::kMouse;
  if (name == "touch") return InputScheme::kTouch;
  if (name == "controller") return InputScheme::kController;
  return std::nullopt;
}

// The control at the event's path, or nullptr after an error line.
UIControl* control_for(VerbContext& c, const ScriptEvent& e) {
  std::string path = rest_of_line(e.args);
  UIControl* control = UIEventSystem::hittable_control(c.engine.find(path));
  if (!control) c.engine.log().error(e.verb + ": " + quoted_text(path) + " is not an active control");
  return control;
}

UIEventSystem* events_for(VerbContext& c, const ScriptEvent& e) {
  auto* events = c.engine.service<UIEventSystem>();
  if (!events) c.engine.log().error(e.verb + ": this run has no UI event system");
  return events;
}

void click(VerbContext& c, const ScriptEvent& e) {
  UIControl* control = control_for(c, e);
  if (!control) return;
  Vec2 centre = control->hit_rect().center();
  c.engine.input().pointer_down(centre);
  Engine& engine = c.engine;
  c.next_frame([&engine, centre] { engine.input().pointer_up(centre); });
}

void select(VerbContext& c, const ScriptEvent& e) {
  UIEventSystem* events = events_for(c, e);
  UIControl* control = events ? control_for(c, e) : nullptr;
  if (!control) return;
  if (e.verb == "select")
    events->select(&control->game_object());
  else
    events->deselect(control->game_object());
}

void scheme(VerbContext& c, const ScriptEvent& e) {
  if (UIEventSystem* events = events_for(c, e)) events->set_scheme(*scheme_named(e.args[0]));
}

void gui(VerbContext& c, const ScriptEvent& e) {
  // The recording debug GUI: the engine's own in headless runs, behind the drawn overlay in a window.
  auto* headless = c.engine.service<HeadlessDebugGui>();
  if (!headless) {
    c.engine.log().error("gui: this run has no headless debug GUI");
    return;
  }
  headless->press(rest_of_line(e.args));
}

[[maybe_unused]] const bool kRegistered = [] {
  InputVerbs& verbs = InputVerbs::instance();
  verbs.add("click", {needs_words, click});
  verbs.add("select", {needs_words, select});
  verbs.add("deselect", {needs_words, select});
  verbs.add("scheme", {[](const std::vector<std::string>& a) -> std::optional<std::string> {
                         if (a.size() != 1 || !scheme_named(a[0])) return "expects mouse, touch or controller";
                         return std::nullopt;
                       },
                       scheme});
  verbs.add("gui", {needs_label, gui});
  return true;
}();

}  // namespace

}  // namespace flick
