/*
 * Turns a JSON sound description into samples. Parse validates the document layer by layer and
 * fills a SoundRecipe; Clip wraps the recipe in an AudioClip that renders later, while Render does
 * it at once. Both go through RenderSamples, which makes each layer's sounds with SoundSamples
 * (oscillator or noise, then filter, then envelope), adds them into one buffer and scales the
 * result to the wanted peak. The rendering relies on the ranges Parse enforces for values it
 * divides by, such as duration and q.
 */
#include "engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/str.h"
#include "engine/scene/json_reader.h"

namespace engine {
namespace {

constexpr double kMinFrequency = 20;      // Hz
constexpr double kMaxFrequency = 20000;   // Hz
constexpr double kMaxFilterRatio = 0.45;  // of the sample rate: the filter stays stable below Nyquist
constexpr std::size_t kMaxNotes = 4096;
constexpr double kSilence = 1e-6;  // peak below which a clip counts as silent

// "C4", "F#3", "Bb2" to Hz; "-" is a rest (0). False when the text is not a pitch.
bool ParsePitch(std::string_view text, double& hz) {
  if (text == "-") {
    hz = 0;
    return true;
  }
  // Semitones above C, indexed from A, because octave numbers change at C and not at A.
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
  int semitone = kSemitones[text[0] - 'A'];
  std::size_t i = 1;
  if (text[i] == '#')
    semitone += 1, ++i;
  else if (text[i] == 'b')
    semitone -= 1, ++i;
  // Exactly one octave digit must remain. The length test runs first, so "C#" fails without
  // reading past its end.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return false;
  // "A4" gives (4 + 1) * 12 + 9 = 69, which is 440 Hz, and "C4" gives 60, about 261.6 Hz. A flat
  // on C reaches into the octave below: "Cb4" is 59, the same as "B3".
  const int midi = (text[i] - '0' + 1) * 12 + semitone;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

Status ParseEnvelope(const JsonDocument& doc, const Json& j, const std::string& path,
                     SoundRecipe::Envelope& e) {
  JsonReader r(doc, j, path);
  if (Status s = r.KnownKeys({"attack", "decay", "sustain", "release"}); !s) return s;
  if (Status s = r.Number("attack", 0, SoundRecipe::kMaxLength, e.attack); !s) return s;
  if (Status s = r.Number("decay", 0, SoundRecipe::kMaxLength, e.decay); !s) return s;
  if (Status s = r.Number("sustain", 0, 1, e.sustain); !s) return s;
  return r.Number("release", 0, SoundRecipe::kMaxLength, e.release);
}

Status ParseFilter(const JsonDocument& doc, const Json& j, const std::string& path, SoundRecipe::Filter& f) {
  using F = SoundRecipe::FilterType;
  JsonReader r(doc, j, path);
  if (Status s = r.KnownKeys({"type", "cutoff", "cutoffEnd", "q"}); !s) return s;
  if (!r.Has("type")) return r.Missing("type", "a filter needs a type");
  if (Status s = r.Choice<F>(
          "type", {{"lowpass", F::LowPass}, {"highpass", F::HighPass}, {"bandpass", F::BandPass}}, f.type);
      !s) {
    return s;
  }
  if (Status s = r.Number("cutoff", kMinFrequency, kMaxFrequency, f.cutoff); !s) return s;
  // Set before cutoffEnd is read, so a filter that names no end keeps a fixed cutoff. SweptFilter
  // recognises that case by the two being equal.
  f.cutoffEnd = f.cutoff;
  if (Status s = r.Number("cutoffEnd", kMinFrequency, kMaxFrequency, f.cutoffEnd); !s) return s;
  // The lower bound matters because SweptFilter divides by q: 0.1 gives a damping of 10, and 0
  // would have none to give.
  return r.Number("q", 0.1, 20, f.q);
}

// The layer's tempo and repeat must be set before this call, since its duration is worked out from
// them here.
Status ParseNotes(const JsonReader& r, SoundRecipe::Layer& layer) {
  if (!r.Has("notes")) return r.Missing("notes", "a notes layer needs \"notes\"");
  const Json& list = r.At("notes");
  if (!list.is_array() || list.empty() || list.size() > kMaxNotes) {
    return r.Fail(list, "notes", Cat("expected a list of 1 to ", kMaxNotes, " notes like \"C4:1\""));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& n = list[i];
    const std::string path = Cat("notes[", i, "]");
    if (!n.is_string()) return r.Fail(n, path, "expected \"<pitch>:<beats>\", e.g. \"C4:1\" or \"-:0.5\"");
    const std::string text = n.get<std::string>();
    const std::size_t colon = text.find(':');
    SoundRecipe::Note note;
    // Without a colon the whole text is the pitch and the note lasts one beat, so "C4" equals
    // "C4:1".
    const std::string beats = colon == std::string::npos ? "1" : text.substr(colon + 1);
    char* end = nullptr;
    note.beats = std::strtod(beats.c_str(), &end);
    // strtod stops at the first character it can't use, so the test on end turns down "1x". It
    // also accepts "inf" and "nan", which the finite test catches.
    if (!ParsePitch(std::string_view(text).substr(0, colon), note.frequency) || beats.empty() ||
        *end != '\0' || !std::isfinite(note.beats) || note.beats <= 0 || note.beats > 64) {
      return r.Fail(
          n, path,
          "expected \"<pitch>:<beats>\" with a pitch A0..G8 (# or b allowed) or -, and 0 < beats <= 64");
    }
    layer.notes.push_back(note);
  }
  double beats = 0;
  for (const SoundRecipe::Note& n : layer.notes) beats += n.beats;
  // Four beats at tempo 120 played twice last 4 * 60 / 120 * 2 = 4 s. Rests count as well, as they
  // carry beats like other notes.
  layer.duration = beats * 60.0 / layer.tempo * layer.repeat;
  if (layer.duration > SoundRecipe::kMaxLength) {
    return r.Fail(list, "notes",
                  Cat("the sequence lasts ", layer.duration, " s, more than ", SoundRecipe::kMaxLength));
  }
  return {};
}

Status ParseLayer(const JsonDocument& doc, const Json& j, const std::string& path,
                  SoundRecipe::Layer& layer) {
  using T = SoundRecipe::LayerType;
  using W = SoundRecipe::Wave;
  JsonReader r(doc, j, path);
  if (Status s = r.KnownKeys({"type", "start", "duration", "volume", "wave", "frequency", "frequencyEnd",
                              "envelope", "filter", "notes", "tempo", "repeat"});
      !s) {
    return s;
  }
  if (!r.Has("type")) return r.Missing("type", "a layer needs a type: noise, tone or notes");
  if (Status s =
          r.Choice<T>("type", {{"noise", T::Noise}, {"tone", T::Tone}, {"notes", T::Notes}}, layer.type);
      !s) {
    return s;
  }
  if (Status s = r.Number("start", 0, SoundRecipe::kMaxLength, layer.start); !s) return s;
  if (Status s = r.Number("volume", 0, 1, layer.volume); !s) return s;
  if (Status s = r.Choice<W>("wave",
                             {{"sine", W::Sine},
                              {"square", W::Square},
                              {"triangle", W::Triangle},
                              {"saw", W::Saw},
                              {"noise", W::Noise}},
                             layer.wave);
      !s) {
    return s;
  }
  if (Status s = r.Number("frequency", kMinFrequency, kMaxFrequency, layer.frequency); !s) return s;
  // Starting from the same value makes a layer without frequencyEnd hold a steady pitch;
  // SoundSamples sweeps when the two differ.
  layer.frequencyEnd = layer.frequency;
  if (Status s = r.Number("frequencyEnd", kMinFrequency, kMaxFrequency, layer.frequencyEnd); !s) return s;
  if (r.Has("envelope")) {
    if (Status s = ParseEnvelope(doc, r.At("envelope"), r.Path("envelope"), layer.envelope); !s) return s;
  }
  if (r.Has("filter")) {
    if (Status s = ParseFilter(doc, r.At("filter"), r.Path("filter"), layer.filter); !s) return s;
  }
  if (layer.type == T::Notes) {
    // The duration of a notes layer is computed by ParseNotes, so a given one is an error and not
    // a value to overwrite silently.
    if (r.Has("duration"))
      return r.Fail(r.At("duration"), "duration", "a notes layer lasts as long as its notes");
    if (Status s = r.Number("tempo", 20, 400, layer.tempo); !s) return s;
    // Read as a double so that 1.5 can be reported; a cast straight to int would quietly make it
    // 1.
    double repeat = 1;
    if (Status s = r.Number("repeat", 1, 64, repeat); !s) return s;
    if (repeat != std::floor(repeat)) return r.Fail(r.At("repeat"), "repeat", "must be a whole number");
    layer.repeat = static_cast<int>(repeat);
    return ParseNotes(r, layer);
  }
  // Keys that would have no effect here are rejected, so a mistaken layer type shows up when the
  // recipe is loaded.
  for (const char* key : {"notes", "tempo", "repeat"}) {
    if (r.Has(key)) return r.Fail(r.At(key), key, "only a notes layer has this key");
  }
  if (!r.Has("duration")) return r.Missing("duration", "a noise or tone layer needs a duration in seconds");
  // The minimum keeps the duration above zero, because SoundSamples divides by it to get the
  // progress of a sweep.
  return r.Number("duration", 0.001, SoundRecipe::kMaxLength, layer.duration);
}

// Level of an envelope `t` seconds into a sound of `d` seconds.
double EnvelopeAt(const SoundRecipe::Envelope& e, double t, double d) {
  double attack = e.attack;
  double release = e.release;
  // When attack and release don't fit, both shrink by the same factor: 0.3 s each in a 0.3 s sound
  // become 0.15 s each. The decay keeps its length and is cut off by the end of the sound.
  if (attack + release > d) {
    const double s = d / (attack + release);
    attack *= s;
    release *= s;
  }
  double level = e.sustain;
  // An attack or decay of 0 makes its own test fail, so neither division below can be by zero.
  // With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 = 0.75.
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + e.decay) {
    level = 1 + (e.sustain - 1) * (t - attack) / e.decay;
  }
  // The release scales whatever level was reached, so it begins without a jump even in the middle
  // of the decay. At sustain 0.5 with a 0.2 s release, the level 0.1 s before the end is 0.25.
  if (release > 0 && t > d - release) level *= std::max(0.0, (d - t) / release);
  return level;
}

double WaveAt(SoundRecipe::Wave wave, double phase) {  // phase in [0, 1)
  switch (wave) {
    case SoundRecipe::Wave::Sine:
      return std::sin(2 * std::numbers::pi * phase);
    case SoundRecipe::Wave::Square:
      return phase < 0.5 ? 1.0 : -1.0;
    case SoundRecipe::Wave::Triangle:
      // Rises from -1 at phase 0 to 1 at 0.5, then falls back through 0 at 0.75, so the wave joins
      // up where the phase wraps.
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case SoundRecipe::Wave::Saw:
      return 2 * phase - 1;
    case SoundRecipe::Wave::Noise:
      break;  // drawn by the caller
  }
  return 0;
}

// Topology-preserving state-variable filter: stays stable while its cutoff moves every sample.
class SweptFilter {
 public:
  SweptFilter(const SoundRecipe::Filter& f, double sampleRate) : f_(f), rate_(sampleRate), k_(1 / f.q) {
    // Process skips SetCutoff when the two cutoffs are equal, so the coefficients have to be ready
    // here. k_ must already be set, since SetCutoff uses it.
    if (f_.cutoffEnd == f_.cutoff) SetCutoff(f_.cutoff);  // fixed: the coefficients once
  }
  double Process(double x, double progress) {
    if (f_.type == SoundRecipe::FilterType::None) return x;
    // The sweep is geometric, so equal times cover equal musical intervals: from 200 to 3200 Hz,
    // progress 0.5 gives 800 Hz, not 1700.
    if (f_.cutoffEnd != f_.cutoff) SetCutoff(f_.cutoff * std::pow(f_.cutoffEnd / f_.cutoff, progress));
    // v1 is the band-pass output and v2 the low-pass one; the high-pass is what remains of the
    // input after both. ic1_ and ic2_ carry the state to the next sample and may change only after
    // v1 and v2 have been computed from their old values. One filter therefore serves one sound,
    // with its samples passed in order.
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (f_.type) {
      case SoundRecipe::FilterType::LowPass:
        return v2;
      case SoundRecipe::FilterType::HighPass:
        return x - k_ * v1 - v2;
      case SoundRecipe::FilterType::BandPass:
        return v1;
      case SoundRecipe::FilterType::None:
        break;
    }
    return x;
  }

 private:
  void SetCutoff(double hz) {
    // The tangent grows without limit as the cutoff nears half the sample rate; capped at 0.45 of
    // the rate, g stays at about 6.3 or less.
    const double g = std::tan(std::numbers::pi * std::min(hz, kMaxFilterRatio * rate_) / rate_);
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }

  SoundRecipe::Filter f_;
  double rate_ = AudioClip::kSampleRate;  ///< Hz
  double k_ = 1;
  double a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

// xorshift64*: the recipe's own noise, so clips never disturb the game's random sequence.
class Noise {
 public:
  // Multiplying spreads neighbouring seeds apart, which matters because RenderSamples gives
  // successive layers successive seeds. A state of 0 has to be replaced, as the shifts and xors
  // would keep it 0 and each draw would be -1.
  explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0) state_ = 1;
  }
  double Next() {  // [-1, 1)
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t x = state_ * 0x2545F4914F6CDD1Dull;
    // The shift leaves 53 bits, which a double holds exactly. Dividing by 2^52 gives 0 up to but
    // not including 2, and subtracting 1 centres the range on zero.
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state_;
};

// One enveloped sound (a noise burst, a swept tone or one note), `duration` seconds of samples.
std::vector<double> SoundSamples(double duration, double f0, double f1, const SoundRecipe::Layer& layer,
                                 Noise& noise) {
  const double rate = AudioClip::kSampleRate;
  const std::size_t count = static_cast<std::size_t>(std::llround(duration * rate));
  std::vector<double> samples(count);
  // Made anew for each sound, so no filter state leaks from one note into the next.
  SweptFilter filter(layer.filter, rate);
  const bool sweep = f1 != f0;
  double phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = i / rate;
    const double progress = t / duration;
    double x = 0;
    if (layer.type == SoundRecipe::LayerType::Noise || layer.wave == SoundRecipe::Wave::Noise) {
      x = noise.Next();
    } else {
      x = WaveAt(layer.wave, phase);
      // The phase is accumulated from the current frequency, not computed from t, so a sweep bends
      // the pitch without breaks in the wave. From 200 to 800 Hz it passes 400 Hz halfway.
      phase += (sweep ? f0 * std::pow(f1 / f0, progress) : f0) / rate;
      // Dropping the whole cycles keeps the phase in the range WaveAt expects.
      phase -= std::floor(phase);
    }
    // The envelope comes after the filter, so a filter that still rings is faded out by the
    // release too.
    samples[i] = layer.volume * EnvelopeAt(layer.envelope, t, duration) * filter.Process(x, progress);
  }
  return samples;
}

// Adds `samples` into `out` from sample `first`; what would fall past the end is dropped.
void AddInto(std::vector<double>& out, std::size_t first, const std::vector<double>& samples) {
  for (std::size_t i = 0; i < samples.size() && first + i < out.size(); ++i) out[first + i] += samples[i];
}

}  // namespace

Result<SoundRecipe> SoundRecipe::Parse(const JsonDocument& doc) {
  SoundRecipe recipe;
  JsonReader r(doc, doc.root, "");
  if (Status s = r.KnownKeys({"length", "peak", "seed", "layers"}); !s) return Error{s.ErrorMessage()};
  if (Status s = r.Number("length", 0, kMaxLength, recipe.length); !s) return Error{s.ErrorMessage()};
  if (Status s = r.Number("peak", 0.01, 1, recipe.peak); !s) return Error{s.ErrorMessage()};
  double seed = 1;
  if (Status s = r.Number("seed", 0, 4294967295.0, seed); !s) return Error{s.ErrorMessage()};
  // Whole numbers up to the allowed maximum are exact in a double, so comparing with floor finds
  // every fraction.
  if (seed != std::floor(seed)) return r.Fail(r.At("seed"), "seed", "must be a whole number");
  recipe.seed = static_cast<std::uint64_t>(seed);
  if (!r.Has("layers") || !r.At("layers").is_array() || r.At("layers").empty()) {
    return r.Fail(r.Has("layers") ? r.At("layers") : doc.root, "layers",
                  "expected a list of at least one layer");
  }
  const Json& layers = r.At("layers");
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Layer layer;
    if (Status s = ParseLayer(doc, layers[i], Cat("layers[", i, "]"), layer); !s)
      return Error{s.ErrorMessage()};
    recipe.layers.push_back(std::move(layer));
  }
  // Checked again after the layers are read: start and duration are each within the limit, but
  // their sum may not be.
  if (recipe.TotalLength() > kMaxLength) {
    return r.Fail(doc.root, "",
                  Cat("the clip would last ", recipe.TotalLength(), " s, more than ", kMaxLength));
  }
  return recipe;
}

double SoundRecipe::TotalLength() const {
  // An explicit length wins over the layers: a longer one pads the clip with silence and a shorter
  // one cuts them off. Otherwise the latest end counts, so layers ending at 1.2 s and 1.5 s give
  // 1.5 s.
  if (length > 0) return length;
  double end = 0;
  for (const Layer& l : layers) end = std::max(end, l.start + l.duration);
  return end;
}

// Clip announces this count before anything is rendered and RenderSamples sizes its buffer by it,
// so both have to use this one rounding.
std::size_t SoundRecipe::FrameCount() const {
  return static_cast<std::size_t>(std::llround(TotalLength() * AudioClip::kSampleRate));
}

Result<AudioClip> SoundRecipe::Render(std::string name) const {
  Result<std::vector<float>> samples = RenderSamples(name);
  if (!samples) return Error{samples.ErrorMessage()};
  return AudioClip(std::move(name), samples.Take());
}

AudioClip SoundRecipe::Clip(std::string name, std::string file) const {
  const std::size_t frames = FrameCount();
  // The recipe is captured by value because the renderer may run long after this object is gone.
  // The name is copied, as it is still needed for the clip itself below.
  AudioClip::Renderer render = [recipe = *this, name, file = std::move(file), frames] {
    Result<std::vector<float>> samples = recipe.RenderSamples(name);
    if (samples) return samples.Take();
    LogError(file, ": ", samples.ErrorMessage(), ": played silent");
    // A failed render returns as many zero samples as were announced, so the clip keeps its
    // length.
    return std::vector<float>(frames, 0.0f);
  };
  return AudioClip(std::move(name), frames, std::move(render));
}

Result<std::vector<float>> SoundRecipe::RenderSamples(const std::string& name) const {
  const double rate = AudioClip::kSampleRate;
  std::vector<double> mix(FrameCount(), 0.0);
  for (std::size_t li = 0; li < layers.size(); ++li) {
    const Layer& layer = layers[li];
    // Each layer draws from its own generator: with seed 1, the first layer uses 1 and the second
    // 2. Changing how much noise one layer draws leaves the others as they were.
    Noise noise(seed + li);
    std::size_t first = static_cast<std::size_t>(std::llround(layer.start * rate));
    if (layer.type != LayerType::Notes) {
      AddInto(mix, first, SoundSamples(layer.duration, layer.frequency, layer.frequencyEnd, layer, noise));
      continue;
    }
    // Notes start on exact sample positions counted from the layer start, so a repeated sequence never
    // drifts. A pitched note starts from a fresh phase and filter, so its samples depend only on its pitch
    // and length: each such note is made once per layer and added wherever it plays. Noise drums draw on
    // the running noise and are made each time.
    const bool pitched = layer.wave != Wave::Noise;
    std::map<std::pair<double, double>, std::vector<double>> made;  // (Hz, s) -> samples
    double beat = 0;
    const double secondsPerBeat = 60.0 / layer.tempo;
    for (int rep = 0; rep < layer.repeat; ++rep) {
      for (const Note& n : layer.notes) {
        const std::size_t at = first + static_cast<std::size_t>(std::llround(beat * secondsPerBeat * rate));
        // Advanced after the note's position is taken and before rests are skipped, so that a rest
        // still takes up its time.
        beat += n.beats;
        if (n.frequency <= 0) continue;
        const double duration = n.beats * secondsPerBeat;
        if (!pitched) {
          AddInto(mix, at, SoundSamples(duration, n.frequency, n.frequency, layer, noise));
          continue;
        }
        // The key holds the duration as well as the pitch, since the envelope depends on it.
        // "C4:1" repeated four times is made once and added four times, while "C4:2" gets an entry
        // of its own.
        auto [it, isNew] = made.try_emplace({n.frequency, duration});
        if (isNew) it->second = SoundSamples(duration, n.frequency, n.frequency, layer, noise);
        AddInto(mix, at, it->second);
      }
    }
  }
  double loudest = 0;
  for (double x : mix) loudest = std::max(loudest, std::abs(x));
  // This also catches an empty mix, whose loudest value is 0, and keeps the division below from
  // being by zero.
  if (loudest < kSilence) return Error{"sound \"" + name + "\" renders silence"};
  std::vector<float> samples(mix.size());
  // Quiet mixes are raised as well as loud ones lowered, so layer volumes set the balance between
  // layers and peak sets the final level. A loudest value of 1.6 with peak 0.8 gives a gain of
  // 0.5.
  const double gain = peak / loudest;
  for (std::size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<float>(mix[i] * gain);
  return samples;
}

}  // namespace engine
