/*
 * Collects page events in a JavaScript queue and replays them into Input once poll is called. The
 * listeners push numbers as the browser fires them; poll shifts them out one by one until the
 * queue is empty. The queue belongs to Module, so all instances drain the same one.
 */
#include "backends/web_page/web_page_events.h"

#include <emscripten.h>

#include "platform/runtime/input.h"

namespace flick {

namespace {

// These must match the numbers that the JavaScript below pushes; 0 is also what an empty queue
// returns.
constexpr int kNoEvent = 0;
constexpr int kBack = 1;
constexpr int kHidden = 2;
constexpr int kShown = 3;

// The listeners, installed once per page into Module.flickPageEvents: `queue` holds the events
// (1 back, 2 hidden, 3 shown) not yet polled.
// clang-format off
EM_JS(void, flick_page_listen, (), {
  if (Module["flickPageEvents"] || typeof window != "object") return;
  var page = {queue: [], entry: false};
  Module["flickPageEvents"] = page;
  var state = {flickgame: "back"};
  function activated() {
    if (!page.entry) {
      page.entry = true;
      history.pushState(state, "");
    }
    var sdl = Module["SDL2"];
    var context = sdl && sdl.audioContext;
    if (context && context.state == "suspended") context.resume();
  }
  ["touchend", "mousedown", "pointerup", "keydown"].forEach(function(type) {
    window.addEventListener(type, activated, true);
  });
  window.addEventListener("popstate", function() {
    // Before the first activation there is no entry of the page's own for Back to have taken.
    if (!page.entry) return;
    page.queue.push(1);
    // Without a new entry, the next Back would leave the game's address.
    history.pushState(state, "");
  });
  document.addEventListener("visibilitychange", function() { page.queue.push(document.hidden ? 2 : 3); });
  window.addEventListener("pagehide", function() { page.queue.push(2); });
  window.addEventListener("pageshow", function(e) {
    // pageshow also fires on an ordinary load, where persisted is false and no focus was lost.
    if (e.persisted) page.queue.push(3);
  });
});
// clang-format on

EM_JS(int, flick_page_next_event, (), {
  var page = Module["flickPageEvents"];
  return page && page.queue.length ? page.queue.shift() : 0;
});

}  // namespace

WebPageEvents::WebPageEvents() { flick_page_listen(); }

void WebPageEvents::poll(Input& input) {
  for (int event = flick_page_next_event(); event != kNoEvent; event = flick_page_next_event()) {
    if (event == kBack)
      input.press_back_key();
    else if (event == kHidden || event == kShown)
      input.set_focus(event == kShown);
  }
}

}  // namespace flick
