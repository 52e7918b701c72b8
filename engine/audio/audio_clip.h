#pragma once
// A sound held in memory: mono float PCM. Clips are synthesised from recipes in content/sounds (see
// SoundRecipe) and shared between every source that plays them.
//
// A clip may be made with a renderer instead of samples: its length is known at once and the samples are
// made the first time something asks for them (once, on whichever thread asks first; another thread asking
// meanwhile waits). The mixer only plays a clip once it is rendered, so the audio thread never renders.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/made_once.h"

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  ///< Hz, every synthesised clip
  /// Makes the clip's samples, as many as its frame count.
  using Renderer = std::function<std::vector<float>()>;

  AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);
  /// `frames` samples, made on first use. A renderer that makes another number of samples leaves the clip
  /// silent, with an error.
  AudioClip(std::string name, std::size_t frames, Renderer render, int sampleRate = kSampleRate);

  /// The asset name ("BombExplosion"): what the trace reports.
  [[nodiscard]] const std::string& Name() const { return name_; }
  /// Samples in [-1, 1]; rendered first if they are not yet.
  [[nodiscard]] const std::vector<float>& Samples() const { return samples_.Get(); }
  /// False while a renderer has not run yet.
  [[nodiscard]] bool Rendered() const { return samples_.Made(); }
  [[nodiscard]] int SampleRate() const { return sampleRate_; }
  [[nodiscard]] std::size_t FrameCount() const { return frames_; }
  /// s
  [[nodiscard]] double Length() const { return length_; }

 private:
  std::string name_;
  MadeOnce<std::vector<float>> samples_;
  std::size_t frames_ = 0;
  int sampleRate_ = kSampleRate;
  double length_ = 0;  ///< s
};

}  // namespace engine
