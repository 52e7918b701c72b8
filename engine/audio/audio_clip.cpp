/*
 * Builds clips from ready samples or from a deferred renderer; either way the frame count and
 * length are fixed at construction.
 */
#include "engine/audio/audio_clip.h"

#include <utility>

#include "engine/base/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      frames_(samples.size()),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {
  samples_ = MadeOnce<std::vector<float>>(std::move(samples));
  // For example, 22050 frames at 44100 Hz last 0.5 s.
  length_ = static_cast<double>(frames_) / sampleRate_;
}

AudioClip::AudioClip(std::string name, std::size_t frames, Renderer render, int sampleRate)
    : name_(std::move(name)),
      frames_(render ? frames : 0),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {
  if (render) {
    // The name is captured by copy, so the renderer does not depend on the clip's address.
    samples_ = MadeOnce<std::vector<float>>([render = std::move(render), name = name_, frames] {
      std::vector<float> made = render();
      if (made.size() != frames) {
        LogError("sound \"", name, "\": its renderer made ", made.size(), " samples, not ", frames,
                 ": played silent");
        // Keeps the sample count equal to the promised `frames`.
        made.assign(frames, 0.0f);
      }
      return made;
    });
  }
  length_ = static_cast<double>(frames_) / sampleRate_;
}

}  // namespace engine
