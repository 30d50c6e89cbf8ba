// screenshot.h — runs the real game binary in screenshot mode with no display (SDL's offscreen
// video driver, the dummy sound driver) and reads the picture back, for the renderer's tests.
// Pictures are kept under the build folder's artefacts/ so a reviewer can look at them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "backends/sdl/sdl_image_decoder.h"
#include "support/process.h"

#ifndef FLICK_KEEP_LOADED
#define FLICK_KEEP_LOADED ""
#endif
#ifndef FLICK_ARTEFACTS_DIR
#define FLICK_ARTEFACTS_DIR "/tmp/flick-artefacts"
#endif

namespace flick::testing {

inline std::string artefact_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(FLICK_ARTEFACTS_DIR, ec);
  return std::string(FLICK_ARTEFACTS_DIR) + "/" + name;
}

// The environment a windowed run needs here: no display, no sound card, its log file in `state`,
// and the sanitizer build's known leaks of Mesa and D-Bus set aside.
inline std::string sanitizer_env() {
  return "LD_PRELOAD=" FLICK_KEEP_LOADED
         " ASAN_OPTIONS=verify_asan_link_order=0 LSAN_OPTIONS=suppressions=" FLICK_TEST_DATA_DIR
         "/../support/lsan.supp:print_suppressions=0 ";
}
inline std::string windowed_env(const std::string& state) {
  // Mesa draws on the calling thread and keeps no shader cache (LP_NUM_THREADS=0,
  // MESA_SHADER_CACHE_DISABLE): the picture is the same, and the sanitizer build's leak checker
  // meets none of Mesa's helper threads at exit.
  return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true "
         "XDG_STATE_HOME='" +
         state + "' " + sanitizer_env();
}

struct Picture {
  Image image;
  // RGBA of a pixel, x from the left, y from the top.
  const std::uint8_t* at(int x, int y) const {
    return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  }
  template <class Pred>
  int count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(at(x, y))) ++n;
    return n;
  }
};

inline bool read_picture(const std::string& path, Picture& out) {
  std::string bytes = read_text_file(path);
  SdlImageDecoder decoder;
  std::string error;
  return decoder.decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), {}, out.image, &error);
}

}  // namespace flick::testing
