#pragma once
// A sound held in memory: mono float PCM. Clips are synthesised from recipes in content/sounds (see
// SoundRecipe) and shared between every source that plays them.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  ///< Hz, every synthesised clip

  AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);

  /// The asset name ("BombExplosion"): what the trace reports.
  [[nodiscard]] const std::string& Name() const { return name_; }
  /// Samples in [-1, 1].
  [[nodiscard]] const std::vector<float>& Samples() const { return samples_; }
  [[nodiscard]] int SampleRate() const { return sampleRate_; }
  [[nodiscard]] std::size_t FrameCount() const { return samples_.size(); }
  /// s
  [[nodiscard]] double Length() const { return length_; }

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_ = kSampleRate;
  double length_ = 0;  ///< s
};

}  // namespace engine
