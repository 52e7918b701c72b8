/*
 * Connects audio sources to one backend and reports play requests to observers. StartVoice lists
 * the source by id in sources_; OnRender asks the listed sources to sync and removes those with no
 * voice left. Ids are resolved at each use, so a source that is gone drops out of the list instead
 * of leaving a dangling pointer.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

const char* PlayHowName(PlayHow how) { return how == PlayHow::OneShot ? "oneshot" : "play"; }

AudioSystem::AudioSystem(World& world)
    : EngineSystem(world),
      backend_(std::make_unique<SilentAudioBackend>([&world] { return world.UnscaledTime(); })) {}

AudioSystem::~AudioSystem() = default;

// A null backend brings the silent one back, so backend_ is not left empty and Backend() can
// dereference it.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend == nullptr) {
    World& world = GetWorld();
    backend = std::make_unique<SilentAudioBackend>([&world] { return world.UnscaledTime(); });
  }
  // Voice ids are the old backend's: a new one may hand out the same numbers.
  for (ObjectId id : sources_) {
    if (auto* source = dynamic_cast<AudioSource*>(ResolveObject(id))) source->ForgetVoices();
  }
  sources_.clear();
  backend_ = std::move(backend);
}

SilentAudioBackend* AudioSystem::Silent() const { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

double AudioSystem::Now() const { return GetWorld().UnscaledTime(); }

// The clip must not be null, which AudioSource::CanPlay checks beforehand. The source is listed
// and the play reported even when the backend returns 0; the next OnRender drops a source left
// with no voice.
VoiceId AudioSystem::StartVoice(AudioSource& source, const std::shared_ptr<const AudioClip>& clip,
                                float volume, bool loop, PlayHow how) {
  const VoiceId voice = backend_->Start(clip, volume, loop);
  if (std::find(sources_.begin(), sources_.end(), source.Id()) == sources_.end())
    sources_.push_back(source.Id());
  const SoundPlay play{clip->Name(), source.Object().Path(), source.Id(), how, volume, Now()};
  // Indexing, not iterators, keeps the loop valid if an observer adds another during the call and
  // the vector reallocates.
  for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnSoundPlayed(play);
  return voice;
}

void AudioSystem::AddObserver(AudioObserver* observer) {
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void AudioSystem::RemoveObserver(AudioObserver* observer) { std::erase(observers_, observer); }

void AudioSystem::OnRender() {
  std::erase_if(sources_, [](ObjectId id) {
    auto* source = dynamic_cast<AudioSource*>(ResolveObject(id));
    return source == nullptr || !source->SyncVoices();
  });
  backend_->Update();
}

}  // namespace engine
