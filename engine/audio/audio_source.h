#pragma once
// AudioSource: plays sounds from a scene object. It has one assigned clip (Play, Stop, IsPlaying) and any
// number of one-shots, which sound alongside it and alongside each other and never change IsPlaying. Its
// volume scales everything it plays, sounds already playing included. Disabling or destroying the source ends
// all its sounds.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/scene/asset_ref.h"

namespace engine {

class TypeRegistry;

class AudioSystem;

class AudioSource : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "AudioSource";

  AssetRef<AudioClip> clip;  ///< the assigned clip (Play)
  float volume = 1;          ///< 0..1; 0 plays silently (the plays are still made and recorded)
  bool loop = false;         ///< the assigned clip repeats until Stop
  bool playOnAwake = true;   ///< plays the assigned clip each time the source is enabled

  /// Plays `sound` once at volume * volumeScale, on top of whatever this source plays.
  void PlayOneShot(const AssetRef<AudioClip>& sound, float volumeScale = 1);
  void PlayOneShot(const std::shared_ptr<const AudioClip>& sound, float volumeScale = 1);
  /// (Re)starts the assigned clip from its beginning.
  void Play();
  /// Ends the assigned clip; one-shots play on.
  void Stop();
  /// The assigned clip is playing (false for one-shots).
  [[nodiscard]] bool IsPlaying() const;
  /// Sets `volume` and applies it at once (a plain write of the field applies by the end of the frame).
  void SetVolume(float value);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Applies a changed volume and forgets finished voices; false when no voice is left (the audio system asks
  /// once a frame).
  bool SyncVoices();
  /// Lets go of every voice without stopping it: the backend that played them has been replaced.
  void ForgetVoices();

 private:
  struct OneShot {
    VoiceId voice = 0;
    float scale = 1;  ///< of the source's volume
  };
  [[nodiscard]] bool CanPlay(const char* what, const AudioClip* sound) const;
  [[nodiscard]] AudioSystem& Audio() const;
  void StopAll();

  VoiceId main_ = 0;
  std::vector<OneShot> oneShots_;
  float appliedVolume_ = 1;  ///< 0..1, the volume the playing voices have
};

/// 0..1; NaN and negatives are 0.
[[nodiscard]] float ClampVolume(float volume);

}  // namespace engine
