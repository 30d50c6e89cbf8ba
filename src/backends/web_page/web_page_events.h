// web_page_events.h — what the page around the game's canvas tells the game beyond the pointer
// and keys SDL reads from the canvas (the mouse, the first finger, Escape):
//
//   - the browser's Back (a phone's back gesture): the page keeps one history entry of its own
//     above the game's address. Back takes it; the game gets the back key, and the entry is put
//     back. Browsers let Back skip an entry that a page made before the player touched it, so the
//     entry is made at the first touch, click or key;
//   - the page hidden (visibilitychange to hidden, pagehide) is the focus lost, so a match in
//     play pauses; shown again (visible, or pageshow back from the browser's cache), the focus
//     is gained;
//   - sound: browsers start a page's Web Audio suspended until the player touches it; each touch,
//     click or key resumes SDL's audio context until it runs.
//
// The page's events queue up while no frame runs (a hidden page gets no animation frames) and
// reach the game, in the order they came, at the next poll.
#pragma once

namespace flick {

class Input;

class WebPageEvents {
 public:
  // Starts listening to the page (once per page; a second instance shares the listeners).
  WebPageEvents();
  // The events since the last poll, into `input`.
  void poll(Input& input);
};

}  // namespace flick
