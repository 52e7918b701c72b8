// Audio at start-up and per frame: how long synthesising every sound recipe takes (each clip is made once,
// when a scene first names it) and what a burst of one-shots costs on the silent backend.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_recipe.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/registration.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  engine::RegisterEngineTypes(engine::TypeRegistry::Global());
  const std::string dir = engine::Content::Default().Root() + "/sounds";
  std::vector<std::shared_ptr<const engine::JsonDocument>> docs;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    auto doc = engine::LoadJsonDocument(e.path().string());
    if (!doc) {
      std::fprintf(stderr, "%s\n", doc.ErrorMessage().c_str());
      return 1;
    }
    docs.push_back(doc.Take());
    names.push_back(e.path().stem().string());
  }

  // Parse and render every recipe; the median of several rounds.
  constexpr int kRounds = 7;
  std::vector<double> all, music;
  std::shared_ptr<const engine::AudioClip> blip;
  for (int round = 0; round < kRounds; ++round) {
    double total = 0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const auto start = Clock::now();
      auto recipe = engine::SoundRecipe::Parse(*docs[i]);
      auto clip = recipe.Value().Render(names[i]);
      const double ms = Ms(Clock::now() - start);
      total += ms;
      if (names[i] == "Music") music.push_back(ms);
      if (names[i] == "ButtonSound") blip = std::make_shared<const engine::AudioClip>(clip.Take());
      if (round == 0) std::printf("%-14s %8.2f ms\n", names[i].c_str(), ms);
    }
    all.push_back(total);
  }
  std::sort(all.begin(), all.end());
  std::sort(music.begin(), music.end());

  // 64 one-shots in one frame on one source, then frames until they end.
  engine::World world;
  engine::SceneObject* object = world.CreateObject("Sfx");
  auto* source = object->AddComponent<engine::AudioSource>();
  constexpr int kShots = 64;
  constexpr int kBursts = 200;
  const auto start = Clock::now();
  for (int b = 0; b < kBursts; ++b) {
    for (int i = 0; i < kShots; ++i) source->PlayOneShot(blip, 0.5f);
    for (int f = 0; f < 6; ++f) world.Frame(engine::World::kHeadlessFrameTime);  // 0.1 s: the blips end
  }
  const double perShotUs = Ms(Clock::now() - start) * 1000.0 / (kShots * kBursts);

  std::printf("recipes %zu, all rendered (median of %d) %.2f ms\n", docs.size(), kRounds, all[kRounds / 2]);
  std::printf("figure sound_recipes_render_ms %.2f ms\n", all[kRounds / 2]);
  std::printf("figure music_render_ms %.2f ms\n", music.empty() ? 0.0 : music[kRounds / 2]);
  std::printf("figure oneshot_play_us %.3f us\n", perShotUs);
  return 0;
}
