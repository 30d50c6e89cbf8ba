// Sound_Settings.h — the lobby's sound settings: the gear button opens a small panel with two
// switches, music and sound effects. Each switch is the player's preference ("music_off",
// "effects_off"; AudioSource::set_kind_on), applied at once and kept across starts: music switched
// off stops the lobby's music and keeps every scene's music from starting, effects switched off
// keep the match's sounds from starting. The match's own muting ("bgm") is a separate matter.
//
// The panel is a modal overlay while it is open (nothing under it takes the pointer or the back
// key); its Close button or the back key closes it. A switch object is a track sprite whose
// colour shows the state, with the children "Knob" (moved to the right when on) and "On" / "Off"
// (the state's word; one is shown).
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

enum class AudioKind;

class Sound_Settings : public Component {
 public:
  Ref<GameObject> UI_SETTINGS;             // authored: the panel, hidden until the gear is pressed
  Ref<GameObject> Music_Switch;            // authored
  Ref<GameObject> Effects_Switch;          // authored
  Color OnColor{0.18f, 0.62f, 0.28f, 1};   // authored: the track of a switch that is on
  Color OffColor{0.33f, 0.37f, 0.45f, 1};  // authored: and off
  float KnobTravel = 30;                   // authored: pixels the knob sits right (on) or left (off) of the centre

  void tosettings();
  void toclose();
  void tomusic();
  void toeffects();
  bool is_open() const;

  static void describe(Describe<Sound_Settings>& d);

 protected:
  void start() override;
  void update() override;

 private:
  void flip(AudioKind kind);
  void show_switches();
  void show_switch(const Ref<GameObject>& track, const char* field, bool on);
};

}  // namespace flick
