#pragma once
// The world's audio: owns the backend (silent until the platform installs a device backend), starts voices
// for audio sources and tells observers (the trace, tests) about every play. Audio runs on the world's
// unscaled clock, as a device does: a clip lasts its length whatever the time scale.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine_system.h"
#include "engine/core/object_id.h"

namespace engine {

class AudioSource;
class SilentAudioBackend;

enum class PlayHow { OneShot, Play };
/// "oneshot" or "play": the words the trace uses.
[[nodiscard]] const char* PlayHowName(PlayHow how);

/// One play request that reached the backend, volume 0 included.
struct SoundPlay {
  std::string clip;        ///< asset name
  std::string sourcePath;  ///< the source's object path at the time ("/SoundManager")
  ObjectId source;         ///< the AudioSource component
  PlayHow how = PlayHow::OneShot;
  float volume = 1;  ///< effective, 0..1: the source's volume times the one-shot's scale
  double time = 0;   ///< s of unscaled world time
};

class AudioObserver {
 public:
  virtual ~AudioObserver() = default;
  /// Runs inside the call that played; it must not play, stop or destroy sources.
  virtual void OnSoundPlayed(const SoundPlay& play) = 0;
};

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// Replaces the backend (the platform does it before the first scene loads; voices of the old one end).
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  [[nodiscard]] AudioBackend& Backend() const { return *backend_; }
  /// The silent backend when it is the one in use (tests read its history), else nullptr.
  [[nodiscard]] SilentAudioBackend* Silent() const;
  /// s: the clock audio runs on (the world's unscaled time).
  [[nodiscard]] double Now() const;

  // Used by AudioSource.
  [[nodiscard]] VoiceId StartVoice(AudioSource& source, const std::shared_ptr<const AudioClip>& clip,
                                   float volume, bool loop, PlayHow how);
  void StopVoice(VoiceId voice) { backend_->Stop(voice); }
  void SetVoiceVolume(VoiceId voice, float volume) { backend_->SetVolume(voice, volume); }
  [[nodiscard]] bool IsVoicePlaying(VoiceId voice) const { return voice != 0 && backend_->IsPlaying(voice); }

  void AddObserver(AudioObserver* observer);
  void RemoveObserver(AudioObserver* observer);

  /// Step 9: sources apply volume changes and let go of finished voices; the backend updates.
  void OnRender() override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<ObjectId> sources_;  ///< sources that hold voices
  std::vector<AudioObserver*> observers_;
};

}  // namespace engine
