#include "engine/audio/audio_clip.h"

#include <utility>

#include "engine/base/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      store_(std::make_shared<Store>()),
      frames_(samples.size()),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {
  store_->samples = std::move(samples);
  std::call_once(store_->once, [] {});
  store_->rendered = true;
  length_ = static_cast<double>(frames_) / sampleRate_;
}

AudioClip::AudioClip(std::string name, std::size_t frames, Renderer render, int sampleRate)
    : name_(std::move(name)),
      store_(std::make_shared<Store>()),
      frames_(render ? frames : 0),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {
  store_->render = std::move(render);
  if (!store_->render) {
    std::call_once(store_->once, [] {});
    store_->rendered = true;
  }
  length_ = static_cast<double>(frames_) / sampleRate_;
}

const std::vector<float>& AudioClip::Samples() const {
  std::call_once(store_->once, [this] {
    Store& s = *store_;
    std::vector<float> made = s.render();
    if (made.size() != frames_) {
      LogError("sound \"", name_, "\": its renderer made ", made.size(), " samples, not ", frames_,
               ": played silent");
      made.assign(frames_, 0.0f);
    }
    s.samples = std::move(made);
    s.render = nullptr;  // frees what the renderer held (the recipe)
    s.rendered.store(true, std::memory_order_release);
  });
  return store_->samples;
}

}  // namespace engine
