#include "engine/platform/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/base/log.h"

namespace engine {
namespace {

/// While it lives, the process's standard error goes nowhere: the sound libraries under SDL print their own
/// lines when there is no device, before the game's one clear warning.
class QuietStderr {
 public:
  QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
  int opened = 0;
  {
    QuietStderr quiet;
    opened = SDL_InitSubSystem(SDL_INIT_AUDIO) != 0                   ? -1
             : Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, 1024) != 0 ? -2
                                                                      : 0;
  }
  if (opened == -1) {
    LogWarning("no audio: ", SDL_GetError());
    return nullptr;
  }
  if (opened == -2) {
    // The audio subsystem stays up: quitting it joins SDL's device-watching thread, which sleeps in 100 ms
    // steps, and so held up the first frame by up to a tenth of a second on a machine without sound.
    LogWarning("no audio device (", Mix_GetError(), "): playing silently");
    return nullptr;
  }
  int rate = kSampleRate, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0) rate = kSampleRate;
  if (format != AUDIO_S16SYS || channels != 2) {
    LogWarning("the audio device gave another format than 16-bit stereo: playing silently");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend(rate));
  Mix_HookMusic(&MixerAudioBackend::Fill, backend.get());
  LogMessage("audio device open: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", ", ",
             rate, " Hz");
  return backend;
}

MixerAudioBackend::MixerAudioBackend(int deviceRate) : bus_(std::make_unique<MixBus>(deviceRate)) {}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HookMusic(nullptr, nullptr);  // waits for the callback, which then no longer sees this object
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::Fill(void* self, unsigned char* stream, int len) {
  constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(std::int16_t));
  static_cast<MixerAudioBackend*>(self)->bus_->Render(reinterpret_cast<std::int16_t*>(stream),
                                                      len / kBytesPerFrame, 2);
}

}  // namespace engine
