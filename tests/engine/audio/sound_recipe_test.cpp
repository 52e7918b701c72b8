// Sound recipes: every recipe of the game loads to a usable clip, synthesis keeps pitch and timing, and
// faulty recipes fail with a message that says where.
#include "engine/audio/sound_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mix_bus.h"
#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/registration.h"
#include "engine/scene/content.h"

namespace engine {
namespace {

double Rms(const AudioClip& clip) {
  double sum = 0;
  for (float x : clip.Samples()) sum += static_cast<double>(x) * x;
  return clip.Samples().empty() ? 0 : std::sqrt(sum / static_cast<double>(clip.Samples().size()));
}

Result<AudioClip> RenderText(const std::string& json) {
  Result<std::shared_ptr<const JsonDocument>> doc = ParseJsonDocument(json, "sounds/Test.json");
  if (!doc) return Error{doc.ErrorMessage()};
  Result<SoundRecipe> recipe = SoundRecipe::Parse(*doc.Value());
  if (!recipe) return Error{recipe.ErrorMessage()};
  return recipe.Value().Render("Test");
}

TEST(SoundRecipes, EveryContentRecipeLoadsToAnAudibleClipOfSensibleLength) {
  RegisterEngineTypes(TypeRegistry::Global());
  Content& content = Content::Default();
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(content.Root() + "/sounds")) {
    if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
  }
  // The clips the game's sound manager and music keeper name.
  for (const char* needed :
       {"ButtonSound", "ThrowSound", "BombExplosion", "BigExplosion", "PlayerHurt", "EnemyHurt", "enemydeath",
        "PlayerDeath", "LevelClear", "LevelFailed", "Music"}) {
    EXPECT_TRUE(names.count(needed)) << "content/sounds has no recipe for " << needed;
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Result<std::shared_ptr<const AudioClip>> clip = content.FindAsset<AudioClip>(name);
    ASSERT_TRUE(clip.Ok()) << clip.ErrorMessage();
    const AudioClip& c = *clip.Value();
    EXPECT_EQ(c.Name(), name);
    EXPECT_GT(Rms(c), 0.02) << "too quiet to hear";
    float peak = 0;
    for (float x : c.Samples()) peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak, 1.0f);
    if (name == "Music") {
      EXPECT_GE(c.Length(), 8.0);
      EXPECT_LE(c.Length(), SoundRecipe::kMaxLength);
      // Made to loop: it starts and ends at rest, so the seam does not click.
      EXPECT_LT(std::abs(c.Samples().front()), 0.02f);
      EXPECT_LT(std::abs(c.Samples().back()), 0.02f);
    } else {
      EXPECT_GE(c.Length(), 0.03);
      EXPECT_LE(c.Length(), 3.0);  // effects, and the stings, are short
    }
  }
}

// Start-up reads every recipe and renders none: a clip is rendered the first time its samples are asked for,
// or by the content's deferred work on another thread (maybe while the game asks for the same clip). The
// mixer, on the device's thread, never renders: a voice on a clip not yet rendered waits at its start.
TEST(SoundRecipes, ContentClipsRenderOnFirstUseAndTheMixerWaitsForThem) {
  RegisterEngineTypes(TypeRegistry::Global());
  Content content(Content::Default().Root());
  const char* const names[] = {"Music", "ButtonSound"};
  for (const char* name : names) ASSERT_TRUE(content.FindAsset<AudioClip>(name).Ok()) << name;
  const AudioClip& music = *content.FindAsset<AudioClip>("Music").Value();
  std::shared_ptr<const AudioClip> button = content.FindAsset<AudioClip>("ButtonSound").Value();
  EXPECT_FALSE(music.Rendered());
  EXPECT_FALSE(button->Rendered());
  Result<std::shared_ptr<const JsonDocument>> doc =
      LoadJsonDocument(content.Root() + "/sounds/Music.json", "sounds/Music.json");
  ASSERT_TRUE(doc.Ok());
  Result<AudioClip> eager = SoundRecipe::Parse(*doc.Value()).Value().Render("Music");
  ASSERT_TRUE(eager.Ok());
  EXPECT_EQ(music.FrameCount(), eager.Value().FrameCount());  // known before rendering: what the game times
  EXPECT_EQ(music.Length(), eager.Value().Length());

  MixBus bus(AudioClip::kSampleRate);
  const VoiceId voice = bus.Start(button, 1, false);
  ASSERT_NE(voice, 0u);
  std::vector<std::int16_t> out(2 * 256);
  bus.Render(out.data(), 256, 2);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t x) { return x == 0; }));
  EXPECT_TRUE(bus.IsPlaying(voice));
  EXPECT_FALSE(button->Rendered()) << "the mixer rendered on the device's thread";

  std::vector<std::function<void()>> jobs = content.DeferredWork();
  EXPECT_EQ(jobs.size(), std::size(names));
  std::thread worker([&jobs] {
    for (const std::function<void()>& job : jobs) job();
  });
  const std::vector<float>& samples = music.Samples();  // races the worker for this one
  worker.join();
  EXPECT_TRUE(music.Rendered());
  EXPECT_EQ(samples, eager.Value().Samples()) << "rendered once, whoever rendered it";
  ASSERT_TRUE(button->Rendered());
  bus.Render(out.data(), 256, 2);  // now it plays, from its start
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t x) { return x != 0; }));

  // A recipe that renders silence is reported when it is rendered, and plays silent at its length.
  doc = ParseJsonDocument(R"({"layers": [{"type": "tone", "duration": 0.5, "volume": 0}]})",
                          "sounds/Quiet.json");
  ASSERT_TRUE(doc.Ok());
  const AudioClip quiet = SoundRecipe::Parse(*doc.Value()).Value().Clip("Quiet", "sounds/Quiet.json");
  LogCapture log;
  EXPECT_EQ(quiet.Samples(), std::vector<float>(AudioClip::kSampleRate / 2, 0.0f));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds/Quiet.json: sound \"Quiet\" renders silence"));
}

TEST(SoundRecipes, ToneKeepsItsPitchAndNotesTheirTempo) {
  // A 440 Hz sine over 1 s crosses zero upwards 440 times.
  Result<AudioClip> tone = RenderText(R"({"layers": [{"type": "tone", "frequency": 440, "duration": 1}]})");
  ASSERT_TRUE(tone.Ok()) << tone.ErrorMessage();
  int rising = 0;
  const auto& s = tone.Value().Samples();
  for (std::size_t i = 1; i < s.size(); ++i) rising += (s[i - 1] < 0 && s[i] >= 0);
  EXPECT_NEAR(rising, 440, 1);
  EXPECT_EQ(tone.Value().FrameCount(), static_cast<std::size_t>(AudioClip::kSampleRate));

  // 3 beats at 90 bpm, twice: 4 s; the rest keeps the second note's place.
  Result<AudioClip> notes = RenderText(
      R"({"layers": [{"type": "notes", "tempo": 90, "repeat": 2, "notes": ["A4:1", "-:1", "A4:1"]}]})");
  ASSERT_TRUE(notes.Ok()) << notes.ErrorMessage();
  EXPECT_NEAR(notes.Value().Length(), 4.0, 1e-4);
  const auto at = [&](double t) {
    return notes.Value().Samples()[static_cast<std::size_t>(t * AudioClip::kSampleRate)];
  };
  double restPeak = 0;
  for (double t = 0.7; t < 1.3; t += 0.001)
    restPeak = std::max(restPeak, static_cast<double>(std::abs(at(t))));
  EXPECT_LT(restPeak, 1e-6) << "the rest is silent";
}

TEST(SoundRecipes, FaultyRecipesFailWithTheirLineAndKey) {
  struct Case {
    const char* json;
    const char* expected;  // a fragment of the error
  } cases[] = {
      // an unknown key is a typo, not ignored
      {"{\"layers\": [{\"type\": \"tone\", \"duration\": 1,\n \"frequncy\": 3}]}",
       "Test.json:2: layers[0].frequncy: unknown key"},
      // out of the audible range
      {R"({"layers": [{"type": "tone", "duration": 1, "frequency": 5}]})",
       "layers[0].frequency: must be between 20"},
      // a pitch that does not exist
      {R"({"layers": [{"type": "notes", "notes": ["H4:1"]}]})", "layers[0].notes[0]"},
      {R"({"layers": [{"type": "notes", "notes": ["C4:-1"]}]})", "layers[0].notes[0]"},
      // a tone without a duration
      {R"({"layers": [{"type": "tone"}]})", "layers[0].duration: a noise or tone layer needs a duration"},
      {R"({"layers": []})", "layers: expected a list"},
      {R"({"layers": [{"type": "noise", "duration": 1, "filter": {"type": "lowpass", "q": 0}}]})",
       "layers[0].filter.q"},
      // longer than a clip may be
      {R"({"layers": [{"type": "tone", "start": 59, "duration": 2}]})", "more than 60"},
      // nothing to hear
      {R"({"layers": [{"type": "tone", "duration": 1, "volume": 0}]})", "renders silence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Result<AudioClip> r = RenderText(c.json);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.ErrorMessage().find(c.expected), std::string::npos) << r.ErrorMessage();
  }
}

TEST(SoundRecipes, MissingOrUnsafeNamesFailWithoutLoading) {
  RegisterEngineTypes(TypeRegistry::Global());
  for (const char* name : {"NoSuchSound", "../scenes/x", ""}) {
    SCOPED_TRACE(name);
    Result<std::shared_ptr<const AudioClip>> clip = Content::Default().FindAsset<AudioClip>(name);
    EXPECT_FALSE(clip.Ok());
  }
}

}  // namespace
}  // namespace engine
