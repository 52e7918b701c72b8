/*
 * Simulates playback by comparing a clock with each voice's start and length. Start writes two
 * copies of a voice, one in active_ for the playing tests and one in history_ for the record, so
 * Stop and SetVolume have to update both.
 */
#include "engine/audio/silent_audio_backend.h"

#include <algorithm>

namespace engine {

SilentAudioBackend::SilentAudioBackend(std::function<double()> clock) : clock_(std::move(clock)) {
  // Without a clock, time stands still at 0 and a clip of positive length plays until stopped.
  if (!clock_) clock_ = [] { return 0.0; };
}

VoiceId SilentAudioBackend::Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  if (clip == nullptr) return 0;
  Voice v;
  v.id = nextId_++;
  v.clip = clip->Name();
  v.volume = v.startVolume = volume;
  v.loop = loop;
  v.start = clock_();
  v.length = clip->Length();
  active_[v.id] = v;
  history_.push_back(v);
  if (history_.size() > kHistoryLimit) history_.pop_front();
  return v.id;
}

void SilentAudioBackend::Stop(VoiceId voice) {
  auto it = active_.find(voice);
  if (it == active_.end()) return;
  // A voice that already ran out gets no stoppedAt: a 2 s voice started at 10 and stopped at 11
  // records 11, but stopped at 12.5 it records nothing.
  if (Playing(it->second)) {
    const double now = clock_();
    for (Voice& h : history_) {
      if (h.id == voice) h.stoppedAt = now;
    }
  }
  active_.erase(it);
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = volume;
  for (Voice& h : history_) {
    if (h.id == voice) h.volume = volume;
  }
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v != nullptr && Playing(*v);
}

// This frees entries; IsPlaying and PlayingCount check the clock themselves and are right without
// it.
void SilentAudioBackend::Update() {
  std::erase_if(active_, [this](const auto& entry) { return !Playing(entry.second); });
}

int SilentAudioBackend::PlayingCount() const {
  return static_cast<int>(
      std::count_if(active_.begin(), active_.end(), [this](const auto& e) { return Playing(e.second); }));
}

SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId voice) {
  auto it = active_.find(voice);
  return it == active_.end() ? nullptr : &it->second;
}

const SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId voice) const {
  auto it = active_.find(voice);
  return it == active_.end() ? nullptr : &it->second;
}

// The end is exclusive: a 2 s voice started at 10 no longer plays at 12.
bool SilentAudioBackend::Playing(const Voice& v) const { return v.loop || clock_() < v.start + v.length; }

}  // namespace engine
