#pragma once
// A sound recipe: the few numbers a clip is synthesised from (content/sounds/<name>.json, read at load; the
// format is described in content/sounds/README.md). Noise bursts with envelopes and swept filters make
// explosions, swept tones make blips and thumps, note sequences make stings and the music. Rendering is
// deterministic: the noise comes from the recipe's own seed, never from the game's random source.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/result.h"
#include "engine/scene/json_document.h"

namespace engine {

class SoundRecipe {
 public:
  static constexpr double kMaxLength = 60;  ///< s, the longest clip a recipe may make

  enum class LayerType { Noise, Tone, Notes };
  enum class Wave { Sine, Square, Triangle, Saw, Noise };  ///< Noise makes drum hits of a note sequence
  enum class FilterType { None, LowPass, HighPass, BandPass };

  /// Attack, decay to the sustain level, and a release that ends exactly at the end of the sound. Attack and
  /// release are shortened together when they do not fit.
  struct Envelope {
    double attack = 0.005;  ///< s
    double decay = 0;       ///< s
    double sustain = 1;     ///< level 0..1
    double release = 0.01;  ///< s
  };
  /// A resonant filter whose cutoff sweeps exponentially from `cutoff` to `cutoffEnd` over the sound.
  struct Filter {
    FilterType type = FilterType::None;
    double cutoff = 1000;     ///< Hz
    double cutoffEnd = 1000;  ///< Hz
    double q = 0.707;
  };
  struct Note {
    double frequency = 0;  ///< Hz; 0 is a rest
    double beats = 1;
  };
  struct Layer {
    LayerType type = LayerType::Tone;
    double start = 0;     ///< s into the clip
    double duration = 0;  ///< s; for notes, the whole sequence with its repeats
    double volume = 1;    ///< 0..1
    Wave wave = Wave::Sine;
    double frequency = 440;     ///< Hz
    double frequencyEnd = 440;  ///< Hz, swept exponentially over the sound (each note keeps its pitch)
    Envelope envelope;          ///< of the whole layer; of each note for a sequence
    Filter filter;
    std::vector<Note> notes;
    double tempo = 120;  ///< beats per minute
    int repeat = 1;      ///< times the note sequence plays
  };

  double length = 0;       ///< s; 0 means the end of the last layer
  double peak = 0.8;       ///< loudest sample after normalising, 0..1 (headroom for overlapping sounds)
  std::uint64_t seed = 1;  ///< of the noise
  std::vector<Layer> layers;

  /// Reads and checks a recipe; an error names the file, line and key ("sounds/X.json:7: layers[1].frequency:
  /// ...").
  [[nodiscard]] static Result<SoundRecipe> Parse(const JsonDocument& doc);
  /// s: `length`, or the end of the last layer.
  [[nodiscard]] double TotalLength() const;
  /// Samples the clip will have: its length at the clip rate.
  [[nodiscard]] std::size_t FrameCount() const;
  /// The samples, normalised to `peak`. An error when the recipe renders silence.
  [[nodiscard]] Result<AudioClip> Render(std::string name) const;
  /// A clip rendered on first use (start-up reads every recipe but renders none). A recipe that renders
  /// silence then logs its error, naming `file`, and plays silent.
  [[nodiscard]] AudioClip Clip(std::string name, std::string file) const;

 private:
  [[nodiscard]] Result<std::vector<float>> RenderSamples(const std::string& name) const;
};

}  // namespace engine
