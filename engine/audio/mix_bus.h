#pragma once
// The game's own mix: every voice is summed in floating point, scaled by a fixed headroom, and passed through
// a peak limiter before it becomes 16-bit samples, so however many explosions stack over the music the sum
// never reaches full scale (it stays under kCeiling). The device backend renders through it from the audio
// callback; tests and benchmarks render through it offline, the same code sample for sample.
//
// Thread safety: Start, Stop, SetVolume and IsPlaying (the main thread) and Render (the audio thread) take
// one lock; Render holds it for one device buffer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class MixBus final : public AudioBackend {
 public:
  static constexpr int kMaxVoices = 32;     ///< further starts are refused, as a device runs out of channels
  static constexpr float kHeadroom = 0.7f;  ///< gain on the sum before the limiter
  static constexpr float kCeiling = 0.89f;  ///< the limiter keeps every sample within this (about -1 dBFS)
  static constexpr double kRelease = 0.15;  ///< s for the limiter's gain to recover by about two thirds

  /// `outputRate` is the rate Render produces (the device's), Hz.
  explicit MixBus(int outputRate);

  [[nodiscard]] VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  [[nodiscard]] bool IsPlaying(VoiceId voice) const override;

  /// Mixes the next `frames` frames into interleaved 16-bit samples, `channels` per frame (the same signal in
  /// each), and advances every voice; finished voices are let go.
  void Render(std::int16_t* out, int frames, int channels);
  [[nodiscard]] int OutputRate() const { return outputRate_; }
  [[nodiscard]] int PlayingCount() const;
  /// The limiter's gain now, 0..1 (1: not limiting).
  [[nodiscard]] float LimiterGain() const;
  /// The loudest sample the headroom left before the limiter, since the bus was made (above 1 would have
  /// clipped without the limiter).
  [[nodiscard]] float LoudestBeforeLimiter() const;

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  ///< in clip frames
    double step = 1;      ///< clip frames per output frame
    float volume = 1;
    bool loop = false;
  };

  mutable std::mutex mutex_;
  int outputRate_ = 44100;
  std::vector<Voice> voices_;
  std::vector<float> mix_;  ///< one buffer's sum, reused
  VoiceId nextId_ = 0;
  float envelope_ = 0;  ///< the limiter's peak follower
  float loudest_ = 0;
  float releaseFactor_ = 0;  ///< per output frame
};

}  // namespace engine
