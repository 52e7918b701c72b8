#pragma once
// The sound card through SDL_mixer: every voice plays on a mixer channel (32 of them, so several one-shots
// overlap), with its own volume, looping until stopped when asked (the music, which the audio system keeps
// across scene loads). Clips are converted once to the device's 16-bit stereo and kept while any source can
// still play them. Open returns nothing when there is no device; the game then keeps the silent backend, and
// a device lost later only goes quiet.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kSampleRate = 44100;  ///< Hz
  static constexpr float kHeadroom = 0.7f;   ///< scales every clip, so three explosions at once do not clip

  /// Opens the default audio device (or the one SDL_AUDIODRIVER names); nullptr, with a warning, when none
  /// opens.
  [[nodiscard]] static std::unique_ptr<MixerAudioBackend> Open();
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  [[nodiscard]] VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
  void Update() override;

  [[nodiscard]] int PlayingCount() const;

 private:
  struct Converted {
    std::weak_ptr<const AudioClip> clip;
    std::vector<std::int16_t> samples;  ///< interleaved stereo at the device rate; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    VoiceId voice = 0;
    std::shared_ptr<const AudioClip> clip;  ///< kept alive while it plays
  };

  MixerAudioBackend() = default;
  [[nodiscard]] Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  [[nodiscard]] int ChannelOf(VoiceId voice) const;

  int deviceRate_ = kSampleRate;
  std::vector<std::unique_ptr<Converted>> converted_;
  std::vector<Channel> channels_ = std::vector<Channel>(kChannels);
  VoiceId nextVoice_ = 0;
};

}  // namespace engine
