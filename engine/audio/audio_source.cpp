/*
 * Plays an assigned clip and overlapping one-shots for a scene object, holding voice ids while
 * AudioSystem's backend does the playing. Play and PlayOneShot pass CanPlay, then start a voice
 * and record its id. Once a frame AudioSystem calls SyncVoices on a source that holds voices,
 * which drops finished ones and pushes a changed volume to the rest. Id 0 stands for no voice.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

float ClampVolume(float volume) { return volume > 0 ? std::min(volume, 1.0f) : 0.0f; }

AudioSystem& AudioSource::Audio() const { return GetWorld().System<AudioSystem>(); }

bool AudioSource::CanPlay(const char* what, const AudioClip* sound) const {
  if (sound == nullptr) {
    LogWarning("AudioSource.", what, " on ", Object().Path(), ": no clip");
    return false;
  }
  if (!IsActiveAndEnabled()) {
    LogWarning("AudioSource.", what, " on ", Object().Path(), ": the source is disabled or inactive; ",
               sound->Name(), " not played");
    return false;
  }
  return true;
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& sound, float volumeScale) {
  PlayOneShot(sound.asset, volumeScale);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& sound, float volumeScale) {
  if (!CanPlay("PlayOneShot", sound.get())) return;
  // The scale has no upper limit of its own; its product with the volume is clamped. Volume 0.5
  // with scale 1.5 starts at 0.75, volume 1 with the same scale at 1.
  const float scale = volumeScale > 0 ? volumeScale : 0.0f;
  appliedVolume_ = ClampVolume(volume);
  const VoiceId voice =
      Audio().StartVoice(*this, sound, ClampVolume(appliedVolume_ * scale), false, PlayHow::OneShot);
  // A refused start returns 0 and is not kept. The scale is stored so SyncVoices can work out the
  // voice's volume again.
  if (voice != 0) oneShots_.push_back({voice, scale});
}

void AudioSource::Play() {
  if (!CanPlay("Play", clip.Get())) return;
  AudioSystem& audio = Audio();
  audio.StopVoice(main_);
  appliedVolume_ = ClampVolume(volume);
  main_ = audio.StartVoice(*this, clip.asset, appliedVolume_, loop, PlayHow::Play);
}

void AudioSource::Stop() {
  if (main_ == 0) return;
  Audio().StopVoice(main_);
  main_ = 0;
}

bool AudioSource::IsPlaying() const { return main_ != 0 && Audio().IsVoicePlaying(main_); }

void AudioSource::SetVolume(float value) {
  volume = value;
  SyncVoices();
}

// Finished voices go first, so volumes are sent to live ones. A change from 1 to 0.5 sets a
// one-shot of scale 0.5 to 0.25. Returning false takes the source off AudioSystem's list until
// StartVoice puts it back.
bool AudioSource::SyncVoices() {
  AudioSystem& audio = Audio();
  std::erase_if(oneShots_, [&](const OneShot& s) { return !audio.IsVoicePlaying(s.voice); });
  if (main_ != 0 && !audio.IsVoicePlaying(main_)) main_ = 0;
  const float v = ClampVolume(volume);
  if (v != appliedVolume_) {
    appliedVolume_ = v;
    if (main_ != 0) audio.SetVoiceVolume(main_, v);
    for (const OneShot& s : oneShots_) audio.SetVoiceVolume(s.voice, ClampVolume(v * s.scale));
  }
  return main_ != 0 || !oneShots_.empty();
}

void AudioSource::ForgetVoices() {
  main_ = 0;
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  appliedVolume_ = ClampVolume(volume);
  if (playOnAwake && clip.Exists()) Play();
}

void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() { StopAll(); }

void AudioSource::StopAll() {
  // FindSystem may give null, and then there is nothing to stop. Clearing the ids below lets a
  // second call, such as OnDestroy after OnDisable, return at once.
  AudioSystem* audio = GetWorld().FindSystem<AudioSystem>();
  if (audio == nullptr || (main_ == 0 && oneShots_.empty())) return;
  audio->StopVoice(main_);
  main_ = 0;
  for (const OneShot& s : oneShots_) audio->StopVoice(s.voice);
  oneShots_.clear();
}

void AudioSource::Register(TypeRegistry& r) {
  r.Register<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop);
}

}  // namespace engine
