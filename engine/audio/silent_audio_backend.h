#pragma once
// The backend of headless runs and tests: makes no sound but keeps exact time (a voice plays for its clip's
// length on the clock it is given) and records every voice it started.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
 public:
  static constexpr std::size_t kHistoryLimit = 4096;  ///< voices kept in History(); the oldest go first

  /// What one voice did.
  struct Voice {
    VoiceId id = 0;
    std::string clip;
    float volume = 1;       ///< the latest volume, 0..1
    float startVolume = 1;  ///< 0..1
    bool loop = false;
    double start = 0;                 ///< s on the clock
    double length = 0;                ///< s, the clip's
    std::optional<double> stoppedAt;  ///< s on the clock, when stopped early
  };

  /// `clock` gives seconds; the audio system passes the world's unscaled time.
  explicit SilentAudioBackend(std::function<double()> clock);

  [[nodiscard]] VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
  void Update() override;

  /// Every voice started, oldest first (up to kHistoryLimit).
  [[nodiscard]] const std::deque<Voice>& History() const { return history_; }
  /// Voices playing now.
  [[nodiscard]] int PlayingCount() const;
  void ClearHistory() { history_.clear(); }

 private:
  [[nodiscard]] Voice* Find(VoiceId voice);
  [[nodiscard]] const Voice* Find(VoiceId voice) const;
  [[nodiscard]] bool Playing(const Voice& v) const;

  std::function<double()> clock_;
  std::unordered_map<VoiceId, Voice> active_;
  std::deque<Voice> history_;
  VoiceId nextId_ = 1;
};

}  // namespace engine
