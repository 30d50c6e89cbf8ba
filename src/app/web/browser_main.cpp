// browser_main.cpp — the game in a browser page (web/index.html, web/page.js): the command line
// comes from the page (Module.arguments: none on the player's page; the test page's options on
// the test page), the assets and fonts from the package the page downloaded (/assets, /fonts),
// and the run is one frame iteration per animation frame (app/player.h), never a blocking loop.
//
// After every frame, the data folder is handed to IndexedDB if a file in it changed
// (backends/web_store/). A page cannot close its tab: when the game quits (the lobby's Quit, the
// promotion sheet's quit switch), the run is finished as anywhere else (the trace's "quit", the
// game told it quits), the window is closed, and the page is told (Module.onGameEnded(code)): it
// shows "Thanks for playing", and a tap there starts the game again.
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "app/player.h"
#include "backends/web_store/persisted_pref_store.h"
#include "platform/core/log.h"

namespace {

constexpr const char* kPageAssets = "/assets";

EM_JS(int, flick_page_virtual_clock, (), { return Module["virtualClock"] ? 1 : 0; });
EM_JS(void, flick_page_game_ended, (int code), {
  if (Module["onGameEnded"]) Module["onGameEnded"](code);
});

struct Page {
  flick::StdoutLogSink out;
  std::unique_ptr<flick::GameRun> run;
};
Page* page = nullptr;

void end(int code) {
  std::fflush(stdout);
  flick::sync_data_folder();
  flick_page_game_ended(code);
}

void frame() {
  if (page->run->iterate()) {
    flick::sync_data_folder();
    return;
  }
  emscripten_cancel_main_loop();
  int code = page->run->finish();
  page->run.reset();
  end(code);
}

}  // namespace

int main(int argc, char** argv) {
  flick::Options options;
  std::string message;
  if (auto code = flick::parse_command_line(argc, argv, options, message)) {
    std::puts(message.c_str());
    end(*code);
    return *code;
  }
  if (options.assets.empty()) options.assets = kPageAssets;
  page = new Page();
  flick::RunHost host;
  host.pace = false;  // the animation frame paces the loop
  host.stop_on_signals = false;
  host.virtual_clock = flick_page_virtual_clock() != 0;
  int code = 0;
  page->run = flick::GameRun::start(options, page->out, host, &code);
  if (!page->run) {
    end(code);
    return code;
  }
  flick::sync_data_folder();
  // One iteration per animation frame; main returns and the page's event loop goes on.
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
