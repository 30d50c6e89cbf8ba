/*
 * Brings the mixer in line with the scene's audio sources once per frame. end_frame() walks the
 * object tree, compares each audible source with the Voice recorded for it, starts or restarts
 * clips, updates volumes and halts voices whose source is no longer audible. The constructor sets
 * open_ when a device was opened; without one, voices are still recorded but make no sound. Clips
 * load on first use and stay cached until the destructor frees them.
 */
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/runtime/asset_library.h"
#include "platform/runtime/engine.h"
#include "platform/scene/audio_source.h"

namespace flick {

namespace {

constexpr int kChannels = 32;

void collect(GameObject& o, std::vector<AudioSource*>& out) {
  // An object that is not alive leaves out its whole subtree.
  if (!o.alive()) return;
  for (AudioSource* s : o.get_components<AudioSource>()) out.push_back(s);
  for (GameObject* c : o.children()) collect(*c, out);
}

}  // namespace

SdlAudio::SdlAudio(Engine& engine) : engine_(engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine_.log().info(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    engine_.log().info(std::string("audio: no sound device (") + Mix_GetError() + "); the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Playback stops before the clips are freed, and the clips go before the mixer closes. Names
  // that failed to load are cached as null, hence the tests.
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& [name, m] : music_)
    if (m) Mix_FreeMusic(static_cast<Mix_Music*>(m));
  for (auto& [name, chunk] : clips_)
    if (chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::clip_file(const std::string& name) {
  if (!AssetLibrary::is_plain_name(name)) {
    engine_.log().error("audio: \"" + name + "\" is not an audio clip name");
    return {};
  }
  std::string root = engine_.assets().root() + "/audio/" + name;
  std::error_code ec;
  return std::filesystem::is_regular_file(root + ".ogg", ec) ? root + ".ogg" : root + ".wav";
}

void* SdlAudio::load_once(std::map<std::string, void*>& cache, const std::string& name,
                          const std::function<void*(const char*)>& load) {
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  void* loaded = nullptr;
  std::string file = clip_file(name);
  if (!file.empty()) {
    loaded = load(file.c_str());
    if (!loaded) engine_.log().error("audio: cannot read the clip " + file + ": " + Mix_GetError());
  }
  // Null is cached too, so a bad or unreadable clip is logged once and not looked for on later
  // starts.
  cache[name] = loaded;
  return loaded;
}

void* SdlAudio::clip(const std::string& name) {
  return load_once(clips_, name, [](const char* file) -> void* { return Mix_LoadWAV(file); });
}

void* SdlAudio::music(const std::string& name) {
  return load_once(music_, name, [](const char* file) -> void* { return Mix_LoadMUS(file); });
}

bool SdlAudio::start(const AudioSource& s, Voice& v, int level) {
  bool music_free = true;
  // The mixer has one music stream, so a second looped source plays on a channel instead.
  for (auto& [key, other] : voices_)
    if (other.music) music_free = false;
  if (s.loop && music_free) {
    auto* m = static_cast<Mix_Music*>(music(s.clip.name));
    if (!m) return false;
    Mix_VolumeMusic(level);
    v.music = Mix_PlayMusic(m, -1) == 0;
    if (v.music) return true;
  }
  auto* chunk = static_cast<Mix_Chunk*>(clip(s.clip.name));
  // The channel is picked here because its volume must be set before the clip starts. When all are
  // busy the result is -1 and the clip is not played.
  int channel = chunk ? Mix_GroupAvailable(-1) : -1;
  if (channel < 0) return false;
  Mix_Volume(channel, level);
  v.channel = Mix_PlayChannel(channel, chunk, s.loop ? -1 : 0);
  return v.channel >= 0;
}

void SdlAudio::halt(Voice& v) {
  if (!open_) return;
  if (v.music) Mix_HaltMusic();
  if (v.channel >= 0) Mix_HaltChannel(v.channel);
  v.music = false;
  v.channel = -1;
}

int SdlAudio::voices_playing() const {
  int n = 0;
  for (auto& [key, v] : voices_)
    if (v.sounding()) ++n;
  return n;
}

void SdlAudio::end_frame() {
  // Voices whose clip has ended free their channel first, so that no channel is shared below.
  for (auto& [key, v] : voices_) {
    if (v.channel >= 0 && (!open_ || !Mix_Playing(v.channel))) v.channel = -1;
    if (v.music && (!open_ || !Mix_PlayingMusic())) v.music = false;
  }

  std::vector<AudioSource*> sources;
  for (GameObject* root : engine_.roots()) collect(*root, sources);
  std::set<const AudioSource*> seen;
  for (AudioSource* s : sources) {
    bool audible = s->is_playing() && s->active_and_enabled() && s->clip;
    if (!audible) continue;
    seen.insert(s);
    // Stays the same while a source plays on: 2 s played at time 10 gives 8, and 3 s at 11 gives 8
    // again. A restart at 11 gives 11, well past the tolerance.
    double started = engine_.unscaled_time() - s->played_seconds();
    auto it = voices_.find(s);
    bool restarted = it != voices_.end() && std::fabs(it->second.started_at - started) > 1e-6;
    float volume = s->mute ? 0.0f : std::fmin(std::fmax(s->volume, 0.0f), 1.0f);
    int level = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    // An empty Ref under a known key also counts as a new voice, since the key is a bare address
    // that a later source may be given again.
    if (it == voices_.end() || restarted || !it->second.source) {
      if (it != voices_.end()) halt(it->second);
      Voice v;
      v.source = s;
      v.started_at = started;
      if (open_) start(*s, v, level);
      // Recorded even when start() failed, so the attempt is not repeated every frame.
      it = voices_.insert_or_assign(s, v).first;
    }
    if (it->second.sounding() && open_) {
      if (it->second.music)
        Mix_VolumeMusic(level);
      else
        Mix_Volume(it->second.channel, level);
    }
  }
  // Stopped, hidden and destroyed sources fall silent.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (seen.count(it->first) && it->second.source) {
      ++it;
      continue;
    }
    halt(it->second);
    it = voices_.erase(it);
  }
}

}  // namespace flick
