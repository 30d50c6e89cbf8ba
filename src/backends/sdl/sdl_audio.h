// sdl_audio.h — plays the scene's audio sources through SDL2_mixer. After every frame it looks at
// each audio source: a source that started (or started again) plays its clip once or looped, a
// muted one keeps playing silently so music keeps its place, a stopped, hidden or destroyed one
// is silenced. Clips are assets/audio/NAME.wav or NAME.ogg, loaded once; a clip that cannot be
// read is one error line and stays silent. The first looped source (the scene's music) streams
// from its file as the mixer's music, so a long track costs no decoding at start-up; other
// sources are decoded whole and mixed on channels.
//
// With no sound device (or SDL_AUDIODRIVER=dummy) the game runs the same, silent.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/ref.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class AssetLibrary;
class AudioSource;
class Engine;

class SdlAudio : public FrameService {
 public:
  // Opens the sound device. The window module puts it at its place in the run's service list
  // (WindowPresenter::add_services, app/service_list.h), which provides it and so joins it to the
  // frame.
  explicit SdlAudio(Engine& engine);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void end_frame() override;
  bool has_device() const { return open_; }
  // How many sources are sounding now (muted ones included).
  int voices_playing() const;

 private:
  struct Voice {
    Ref<AudioSource> source;
    int channel = -1;    // -1: finished or never started
    bool music = false;  // sounding as the mixer's music stream
    double started_at = 0;
    bool sounding() const { return music || channel >= 0; }
  };
  std::string clip_file(const std::string& name);  // empty (and an error line) for a bad name
  // The cached clip of that name, loaded on first use; null (and one error line) when it cannot be read.
  void* load_once(std::map<std::string, void*>& cache, const std::string& name,
                  const std::function<void*(const char*)>& load);
  void* clip(const std::string& name);   // Mix_Chunk*
  void* music(const std::string& name);  // Mix_Music*
  // Starts the source's clip at `level` (0 to MIX_MAX_VOLUME), set before it plays, so that the
  // mixer's thread never mixes a buffer of it at another volume (a muted source stays silent).
  bool start(const AudioSource& s, Voice& v, int level);
  void halt(Voice& v);

  Engine& engine_;
  bool open_ = false;
  std::map<const AudioSource*, Voice> voices_;
  std::map<std::string, void*> clips_;
  std::map<std::string, void*> music_;
};

}  // namespace flick
