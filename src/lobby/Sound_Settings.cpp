/*
 * Drives a settings panel from scene messages: describe registers the open, close and toggle
 * handlers under names that senders use. The component holds no on/off state of its own. Each
 * press writes the new state through AudioSource, then both switches are redrawn from what
 * AudioSource reports, so picture and preference agree. Opening and closing also push and pop the
 * panel on the OverlayLayer service, if the engine has one.
 */
#include "lobby/Sound_Settings.h"

#include <string>

#include "platform/scene/audio_source.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_sprite.h"

namespace flick {

namespace {

// Looks at direct children and returns the first match; a null result lets show_switch skip a part
// that the track lacks.
GameObject* child_named(GameObject& parent, const char* name) {
  for (GameObject* c : parent.children())
    if (c->name() == name) return c;
  return nullptr;
}

}  // namespace

void Sound_Settings::start() {
  if (UI_SETTINGS) UI_SETTINGS->set_active(false);
  show_switches();
}

bool Sound_Settings::is_open() const { return UI_SETTINGS && UI_SETTINGS->active_self(); }

void Sound_Settings::tosettings() {
  if (!UI_SETTINGS) return report_error("UI_SETTINGS is not set: no settings are shown");
  // Redrawn before the panel appears, so a state changed elsewhere since the last draw is not
  // shown stale.
  show_switches();
  UI_SETTINGS->set_active(true);
  if (auto* overlays = engine().service<OverlayLayer>()) overlays->push(*this, *UI_SETTINGS);
}

void Sound_Settings::toclose() {
  // Undoes tosettings in reverse order. The pop does not depend on UI_SETTINGS, so the overlay
  // entry is released even when the panel reference is empty.
  if (auto* overlays = engine().service<OverlayLayer>()) overlays->pop(*this);
  if (UI_SETTINGS) UI_SETTINGS->set_active(false);
}

void Sound_Settings::tomusic() { flip(AudioKind::kMusic); }

void Sound_Settings::toeffects() { flip(AudioKind::kEffect); }

void Sound_Settings::flip(AudioKind kind) {
  // Writes the opposite of the state just read, so two presses restore the first one.
  AudioSource::set_kind_on(engine(), kind, !AudioSource::kind_on(engine(), kind));
  show_switches();
}

void Sound_Settings::update() {
  if (is_open() && input_above_overlays(engine()).back_key_went_down()) toclose();
}

void Sound_Settings::show_switches() {
  show_switch(Music_Switch, "Music_Switch", AudioSource::kind_on(engine(), AudioKind::kMusic));
  show_switch(Effects_Switch, "Effects_Switch", AudioSource::kind_on(engine(), AudioKind::kEffect));
}

void Sound_Settings::show_switch(const Ref<GameObject>& track, const char* field, bool on) {
  // An unset track is reported by its field name and skipped; the other switch is still drawn.
  if (!track) return report_error(std::string(field) + " is not set");
  if (auto* sprite = track->get_component<UISprite>()) sprite->set_color(on ? OnColor : OffColor);
  // The offset is assigned, not added to, so repeated draws do not drift: with KnobTravel 30 the
  // knob sits at 30 or -30.
  if (GameObject* knob = child_named(*track, "Knob"))
    if (auto* sprite = knob->get_component<UISprite>()) sprite->offset.x = on ? KnobTravel : -KnobTravel;
  if (GameObject* word = child_named(*track, "On")) word->set_active(on);
  if (GameObject* word = child_named(*track, "Off")) word->set_active(!on);
}

void Sound_Settings::describe(Describe<Sound_Settings>& d) {
  d.field("UI_SETTINGS", &Sound_Settings::UI_SETTINGS)
      .field("Music_Switch", &Sound_Settings::Music_Switch)
      .field("Effects_Switch", &Sound_Settings::Effects_Switch)
      .field("OnColor", &Sound_Settings::OnColor)
      .field("OffColor", &Sound_Settings::OffColor)
      .field("KnobTravel", &Sound_Settings::KnobTravel);
  d.message("tosettings", &Sound_Settings::tosettings)
      .message("toclose", &Sound_Settings::toclose)
      .message("tomusic", &Sound_Settings::tomusic)
      .message("toeffects", &Sound_Settings::toeffects);
}

FLICK_COMPONENT(Sound_Settings)

}  // namespace flick
