#pragma once
// The sound card through SDL_mixer's device: the game mixes every voice itself on a MixBus (headroom and a
// peak limiter, so the sum never clips) and SDL_mixer's music hook hands the bus each device buffer to fill.
// Open returns nothing when there is no device; the game then keeps the silent backend, and a device lost
// later only goes quiet.

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mix_bus.h"

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  static constexpr int kSampleRate = 44100;  ///< Hz asked of the device

  /// Opens the default audio device (or the one SDL_AUDIODRIVER names); nullptr, with a warning, when none
  /// opens.
  [[nodiscard]] static std::unique_ptr<MixerAudioBackend> Open();
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  [[nodiscard]] VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume,
                              bool loop) override {
    return bus_->Start(clip, volume, loop);
  }
  void Stop(VoiceId voice) override { bus_->Stop(voice); }
  void SetVolume(VoiceId voice, float volume) override { bus_->SetVolume(voice, volume); }
  [[nodiscard]] bool IsPlaying(VoiceId voice) const override { return bus_->IsPlaying(voice); }

  [[nodiscard]] int PlayingCount() const { return bus_->PlayingCount(); }
  [[nodiscard]] const MixBus& Bus() const { return *bus_; }

 private:
  explicit MixerAudioBackend(int deviceRate);
  /// The device's callback: fills `len` bytes of 16-bit stereo from the bus.
  static void Fill(void* self, unsigned char* stream, int len);

  std::unique_ptr<MixBus> bus_;
};

}  // namespace engine
