#include "engine/platform/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine {
namespace {
int MixVolume(float volume) {
  return static_cast<int>(
      std::lround(std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning("no audio: ", SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    LogWarning("no audio device (", Mix_GetError(), "): playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  int rate = kSampleRate, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  if (Mix_QuerySpec(&rate, &format, &channels) != 0 && rate > 0) backend->deviceRate_ = rate;
  Mix_AllocateChannels(kChannels);
  LogMessage("audio device open: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", ", ",
             backend->deviceRate_, " Hz");
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (const auto& c : converted_) Mix_FreeChunk(c->chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  for (const auto& c : converted_) {
    if (!c->clip.owner_before(clip) && !clip.owner_before(c->clip)) return c->chunk;
  }
  auto c = std::make_unique<Converted>();
  c->clip = clip;
  // Mono float at the clip's rate to stereo 16-bit at the device's, by linear interpolation.
  const std::vector<float>& in = clip->Samples();
  const int clipRate = clip->SampleRate() > 0 ? clip->SampleRate() : deviceRate_;
  const double step = static_cast<double>(clipRate) / deviceRate_;
  const std::size_t frames = in.empty() ? 0 : static_cast<std::size_t>(static_cast<double>(in.size()) / step);
  c->samples.resize(std::max<std::size_t>(frames, 1) * 2, 0);
  for (std::size_t i = 0; i < frames; ++i) {
    const double at = static_cast<double>(i) * step;
    const std::size_t k = std::min(static_cast<std::size_t>(at), in.size() - 1);
    const float t = static_cast<float>(at - static_cast<double>(k));
    const float a = in[k], b = in[std::min(k + 1, in.size() - 1)];
    float v = (a + (b - a) * t) * kHeadroom;
    v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    c->samples[i * 2] = s;
    c->samples[i * 2 + 1] = s;
  }
  c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->samples.data()),
                               static_cast<Uint32>(c->samples.size() * sizeof(std::int16_t)));
  if (c->chunk == nullptr) {
    LogWarning("clip ", clip->Name(), " cannot be prepared for the device: ", Mix_GetError());
    return nullptr;
  }
  converted_.push_back(std::move(c));
  return converted_.back()->chunk;
}

VoiceId MixerAudioBackend::Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  if (clip == nullptr) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) return 0;
  const int channel = Mix_GroupAvailable(-1);
  if (channel < 0 || channel >= kChannels) return 0;
  Mix_Volume(channel, MixVolume(volume));
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  c.voice = ++nextVoice_;
  c.clip = clip;
  return c.voice;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (int i = 0; i < kChannels; ++i) {
    if (channels_[static_cast<std::size_t>(i)].voice == voice) return i;
  }
  return -1;
}

void MixerAudioBackend::Stop(VoiceId voice) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channels_[static_cast<std::size_t>(channel)] = {};
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  const int channel = ChannelOf(voice);
  if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool MixerAudioBackend::IsPlaying(VoiceId voice) const {
  const int channel = ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

int MixerAudioBackend::PlayingCount() const {
  int n = 0;
  for (int i = 0; i < kChannels; ++i)
    n += channels_[static_cast<std::size_t>(i)].voice != 0 && Mix_Playing(i) != 0;
  return n;
}

void MixerAudioBackend::Update() {
  for (int i = 0; i < kChannels; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    if (c.voice != 0 && Mix_Playing(i) == 0) c = {};
  }
  // Drop conversions of clips nobody holds any more (no channel holds them either: channels keep theirs
  // alive).
  std::erase_if(converted_, [](const std::unique_ptr<Converted>& c) {
    if (!c->clip.expired()) return false;
    Mix_FreeChunk(c->chunk);
    return true;
  });
}

}  // namespace engine
