// ui_verbs.h — the UI toolkit in the headless player: its event system, the recording debug GUI,
// and the input verbs that drive them (click, select, deselect, scheme, gui; registered with
// the other verbs when the program starts).
#pragma once

#include <memory>

namespace flick {

class Engine;

// The UI services of a headless run; they leave the engine when this is destroyed.
class HeadlessUi {
 public:
  virtual ~HeadlessUi() = default;
};

// Gives the engine a UI event system, the modal overlay layer and a recording debug GUI.
std::unique_ptr<HeadlessUi> install_headless_ui(Engine& engine);

}  // namespace flick
