#pragma once
// Where sound goes: the audio system hands every voice (one playing of one clip) to a backend. The silent
// backend keeps exact time for headless runs and tests; a device backend (SDL_mixer) implements the same
// calls, so sources and the game never change when it arrives.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine {

/// One playing of a clip; 0 is no voice.
using VoiceId = std::uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Starts `clip` from its beginning at `volume` (0..1; 0 plays silently). A looping voice plays until
  /// stopped. Returns 0 when the voice cannot start (no free channel). The backend keeps the clip alive while
  /// it plays.
  [[nodiscard]] virtual VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume,
                                      bool loop) = 0;
  /// Ends a voice; an unknown or finished voice is ignored.
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  /// Until the clip's end (or its Stop for a looping voice).
  [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
  /// Once a frame, after rendering: reclaim finished voices, pump the device.
  virtual void Update() {}
};

}  // namespace engine
