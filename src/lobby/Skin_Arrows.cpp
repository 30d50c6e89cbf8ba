/*
 * Compares the lobby's shown skin with both ends of the catalogue each frame and dims or restores
 * the matching arrow. Each arrow has its own Arrow state, which remembers the original alphas and
 * whether it is dimmed, so widgets are touched only when that changes.
 */
#include "lobby/Skin_Arrows.h"

#include <functional>

#include "lobby/DataBaseScript.h"
#include "lobby/Robby_Script.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_sprite.h"

namespace flick {

namespace {

// The arrow's sprite and every label below it, in a fixed order.
std::vector<UIWidget*> dimmed_widgets(GameObject& arrow) {
  std::vector<UIWidget*> out;
  if (auto* s = arrow.get_component<UISprite>()) out.push_back(s);
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    for (GameObject* c : o.children()) {
      if (auto* l = c->get_component<UILabel>()) out.push_back(l);
      walk(*c);
    }
  };
  walk(arrow);
  return out;
}

float alpha_of(UIWidget* w) {
  if (auto* s = dynamic_cast<UISprite*>(w)) return s->alpha();
  // dimmed_widgets collects only sprites and labels, so whatever is not a sprite here is a label.
  return static_cast<UILabel*>(w)->color().a;
}

void set_alpha(UIWidget* w, float a) {
  if (auto* s = dynamic_cast<UISprite*>(w)) return s->set_alpha(a);
  auto* l = static_cast<UILabel*>(w);
  Color c = l->color();
  c.a = a;
  l->set_color(c);
}

}  // namespace

void Skin_Arrows::late_update() {
  Robby_Script* lobby = Lobby.get();
  DataBaseScript* catalogue = DataBaseScript::instance.get();
  if (!lobby || !catalogue) return;
  int shown = lobby->shown_skin();
  show(Left, left_, shown <= 1);
  show(Right, right_, shown >= catalogue->MAX_INDEX_SKIN);
}

void Skin_Arrows::show(const Ref<GameObject>& arrow, Arrow& state, bool dim) {
  // Skips the walk through the children on frames where nothing changes.
  if (!arrow || (state.known && dim == state.dimmed)) return;
  std::vector<UIWidget*> widgets = dimmed_widgets(*arrow);
  // The alphas must be read before the first dimming, or the dimmed values would be kept as the
  // originals.
  if (!state.known) {
    state.known = true;
    for (UIWidget* w : widgets) state.alphas.push_back(alpha_of(w));
  }
  if (dim == state.dimmed) return;
  state.dimmed = dim;
  // Scaling starts from the saved alpha, so repeated dimming does not add up: 0.8 at DimAlpha 0.35
  // gives 0.28 each time. Widgets and alphas are paired by position, which relies on the fixed
  // order of the walk.
  for (std::size_t i = 0; i < widgets.size() && i < state.alphas.size(); ++i)
    set_alpha(widgets[i], dim ? DimAlpha * state.alphas[i] : state.alphas[i]);
}

void Skin_Arrows::describe(Describe<Skin_Arrows>& d) {
  d.field("Lobby", &Skin_Arrows::Lobby)
      .field("Left", &Skin_Arrows::Left)
      .field("Right", &Skin_Arrows::Right)
      .field("DimAlpha", &Skin_Arrows::DimAlpha);
}

FLICK_COMPONENT(Skin_Arrows)

}  // namespace flick
