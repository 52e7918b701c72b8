#pragma once
// Records every sound play that reaches the audio backend (volume 0 included) while alive.

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace game::testing {

class PlayRecorder : public engine::AudioObserver {
 public:
  explicit PlayRecorder(engine::World& world) : audio_(world.System<engine::AudioSystem>()) {
    audio_.AddObserver(this);
  }
  ~PlayRecorder() override { audio_.RemoveObserver(this); }
  PlayRecorder(const PlayRecorder&) = delete;
  PlayRecorder& operator=(const PlayRecorder&) = delete;

  void OnSoundPlayed(const engine::SoundPlay& play) override { plays.push_back(play); }

  [[nodiscard]] int Count(const std::string& clip) const {
    int n = 0;
    for (const engine::SoundPlay& p : plays) n += p.clip == clip ? 1 : 0;
    return n;
  }
  /// The first play of `clip`, or nullptr.
  [[nodiscard]] const engine::SoundPlay* First(const std::string& clip) const {
    for (const engine::SoundPlay& p : plays) {
      if (p.clip == clip) return &p;
    }
    return nullptr;
  }

  std::vector<engine::SoundPlay> plays;

 private:
  engine::AudioSystem& audio_;
};

}  // namespace game::testing
