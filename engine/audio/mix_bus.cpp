/*
 * Mixes playing clips into 16-bit output through a limiter. Start, Stop and SetVolume edit the
 * voice list under the mutex; Render walks the same list, moves the positions on, erases ended
 * voices and limits the sum. The limiter's envelope carries over from one Render call to the next,
 * so its gain continues across buffers.
 */
#include "engine/audio/mix_bus.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

// The finite test comes first because clamp would let NaN through; infinity also gives 0, not 1.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// The envelope shrinks by releaseFactor_ per frame: at 44100 Hz that is exp(-1/6615), so after
// 6615 frames, 0.15 s, about 37% is left.
MixBus::MixBus(int outputRate)
    : outputRate_(outputRate > 0 ? outputRate : AudioClip::kSampleRate),
      releaseFactor_(static_cast<float>(std::exp(-1.0 / (kRelease * outputRate_)))) {}

VoiceId MixBus::Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  // A clip without frames is refused because Render would have no sample to read and would wrap
  // its position by a zero length.
  if (clip == nullptr || clip->FrameCount() == 0) return 0;
  std::lock_guard lock(mutex_);
  if (static_cast<int>(voices_.size()) >= kMaxVoices) return 0;
  Voice v;
  v.id = ++nextId_;
  v.clip = clip;
  // A 22050 Hz clip on a 44100 Hz output steps 0.5 clip frames per output frame, which keeps its
  // pitch.
  v.step = static_cast<double>(clip->SampleRate() > 0 ? clip->SampleRate() : outputRate_) / outputRate_;
  v.volume = Volume(volume);
  v.loop = loop;
  voices_.push_back(std::move(v));
  return nextId_;
}

void MixBus::Stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void MixBus::SetVolume(VoiceId voice, float volume) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id == voice) v.volume = Volume(volume);
  }
}

bool MixBus::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  return voice != 0 &&
         std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

int MixBus::PlayingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

float MixBus::LimiterGain() const {
  std::lock_guard lock(mutex_);
  return envelope_ > kCeiling ? kCeiling / envelope_ : 1.0f;
}

float MixBus::LoudestBeforeLimiter() const {
  std::lock_guard lock(mutex_);
  return loudest_;
}

void MixBus::Render(std::int16_t* out, int frames, int channels) {
  if (out == nullptr || frames <= 0 || channels <= 0) return;
  std::lock_guard lock(mutex_);
  mix_.assign(static_cast<std::size_t>(frames), 0.0f);
  for (Voice& v : voices_) {
    // A clip still being rendered waits at its start: rendering here would stall the device.
    if (!v.clip->Rendered()) continue;
    const std::vector<float>& in = v.clip->Samples();
    const double length = static_cast<double>(in.size());
    for (int i = 0; i < frames; ++i) {
      if (v.position >= length) {
        if (!v.loop) break;
        // Keeping the remainder, not resetting to 0, holds the loop's timing: with length 100,
        // position 100.5 becomes 0.5.
        v.position = std::fmod(v.position, length);
      }
      // Linear interpolation between neighbours; a looping clip's last frame leads into its first.
      const auto k = static_cast<std::size_t>(v.position);
      const std::size_t next = k + 1 < in.size() ? k + 1 : (v.loop ? 0 : k);
      const float t = static_cast<float>(v.position - static_cast<double>(k));
      const float a = in[k], b = in[next];
      mix_[static_cast<std::size_t>(i)] += (a + (b - a) * t) * v.volume;
      v.position += v.step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) {
    return !v.loop && v.position >= static_cast<double>(v.clip->FrameCount());
  });

  // The limiter: the peak follower jumps up at once and decays over kRelease, and the gain keeps the follower
  // at the ceiling, so no sample can pass it.
  for (int i = 0; i < frames; ++i) {
    float x = mix_[static_cast<std::size_t>(i)] * kHeadroom;
    // An infinite sample would stay in envelope_, which could then not decay, and mute everything
    // after it.
    if (!std::isfinite(x)) x = 0;
    loudest_ = std::max(loudest_, std::abs(x));
    // The follower is raised before the gain is taken, so it is at least |x|. A sum of 1.8 becomes
    // 1.26 after headroom and is scaled by 0.89/1.26 to 0.89.
    envelope_ = std::max(std::abs(x), envelope_ * releaseFactor_);
    if (envelope_ > kCeiling) x *= kCeiling / envelope_;
    const auto s = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels) + c] = s;
  }
}

}  // namespace engine
