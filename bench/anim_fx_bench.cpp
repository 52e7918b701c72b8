// Cost of posing characters (the animator's step 7 work) and of simulating particles, measured on the
// engine's own components without rendering. Prints the headline figures after Google Benchmark's output.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/figure_reporter.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/registration.h"
#include "engine/scene/content.h"

namespace {

using namespace engine;

constexpr int kCharacters = 20;  ///< more than a match holds (player, enemies, training targets)
// The figure name printed in main spells out 1000, so the two have to change together.
constexpr int kParticles = 1000;
// A skeleton like the game's primitive characters: parent index per bone (-1: child of the character root).
constexpr const char* kBoneNames[] = {"hip",    "spine", "chest",     "head",   "arm_l", "forearm_l",
                                      "hand_l", "arm_r", "forearm_r", "hand_r", "leg_l", "shin_l",
                                      "foot_l", "leg_r", "shin_r",    "foot_r"};
// Runs parallel to kBoneNames, 16 entries each. A parent's index is always lower than its child's,
// which lets the skeleton be built in one pass: forearm_l is entry 5 and its parent 4 is arm_l;
// arm_r is entry 7 and its parent 2 is chest.
constexpr int kBoneParents[] = {-1, 0, 1, 2, 2, 4, 5, 2, 7, 8, 0, 10, 11, 0, 13, 14};

std::string ClipJson(float amplitude) {
  std::string tracks;
  for (const char* bone : kBoneNames) {
    if (!tracks.empty()) tracks += ",";
    // Three keys per bone, at 0, 0.4 and 0.8 s, with the first and last equal so that the loop
    // closes without a jump. An amplitude of 30 gives the middle key [0.4, 30.000000, 0, 5].
    tracks += std::string(R"({"bone": ")") + bone + R"(", "rotation": [[0, 0, 0, 0], [0.4, )" +
              std::to_string(amplitude) + R"(, 0, 5], [0.8, 0, 0, 0]])";
    // The std::string makes this compare text, not pointers. Either branch also closes the track's
    // brace; the hip alone gets a second, position track.
    tracks += std::string(bone) == "hip"
                  ? R"(, "position": [[0, 0, 1, 0], [0.4, 0, 1.05, 0], [0.8, 0, 1, 0]]})"
                  : "}";
  }
  return R"({"loop": true, "tracks": [)" + tracks + "]}";
}

std::shared_ptr<const AnimatorController> CharacterController() {
  Content& content = Content::Default();
  const struct {
    const char* name;
    float amplitude;
  } clips[] = {{"BenchIdle", 3}, {"BenchRun", 30}, {"BenchThrow", -45}};
  // The controller text below names these clips and is read against the same content, so they are
  // added first.
  for (const auto& c : clips)
    content.AddAsset<AnimationClip>(c.name, AnimationClip::FromText(ClipJson(c.amplitude), c.name).Take());
  auto def = AnimatorController::FromText(R"({
    "parameters": [{"name": "Run", "type": "bool"}, {"name": "Throw", "type": "bool"}],
    "layers": [
      {"states": [{"name": "idle", "clip": "BenchIdle"}, {"name": "run", "clip": "BenchRun"}],
       "transitions": [{"from": "idle", "to": "run", "when": [{"parameter": "Run", "is": true}], "duration": 0.15},
                       {"from": "run", "to": "idle", "when": [{"parameter": "Run", "is": false}], "duration": 0.15}]},
      {"weight": 1, "mask": ["spine"], "states": [{"name": "empty"}, {"name": "throw", "clip": "BenchThrow"}],
       "transitions": [{"from": "empty", "to": "throw", "when": [{"parameter": "Throw", "is": true}], "duration": 0.1},
                       {"from": "throw", "to": "empty", "when": [{"parameter": "Throw", "is": false}], "duration": 0.1}]}
    ]})",
                                          "BenchCharacter", content);
  return def.Take();
}

// Every character runs and throws on its own rhythm, so fades are going on somewhere most frames.
void BM_AnimatorEvaluate(benchmark::State& state) {
  // Google Benchmark may call this function several times while it settles on an iteration count.
  // Each call builds its own World, but the type registry and the default content are shared
  // between calls.
  RegisterEngineTypes(TypeRegistry::Global());
  World world;
  const auto def = CharacterController();
  std::vector<Animator*> animators;
  for (int c = 0; c < kCharacters; ++c) {
    SceneObject* root = world.CreateObject("Character");
    std::vector<SceneObject*> bones;
    for (std::size_t b = 0; b < std::size(kBoneNames); ++b) {
      SceneObject* parent = kBoneParents[b] < 0 ? root : bones[static_cast<std::size_t>(kBoneParents[b])];
      bones.push_back(world.CreateObject(kBoneNames[b], parent));
    }
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(def);
    animators.push_back(animator);
  }
  // One whole frame runs before the timed loop, so first-frame work on the new objects is not
  // measured.
  world.Frame(World::kHeadlessFrameTime);
  AnimatorSystem& system = world.System<AnimatorSystem>();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int c = 0; c < kCharacters; ++c) {
      // Integer division turns the frame count into blocks: Run flips every 40 frames, Throw every
      // 25. Character 0 runs in frames 1 to 39 and idles from 40 to 79; character 19 already stops
      // at frame 21. The Throw offsets, 0 to 57, spread over its full cycle of 50 frames.
      animators[static_cast<std::size_t>(c)]->SetBool("Run", (frame + c) / 40 % 2 == 0);
      animators[static_cast<std::size_t>(c)]->SetBool("Throw", (frame + 3 * c) / 25 % 2 == 0);
    }
    // Calls the animation step directly, so the rest of a world frame stays out of the figure; the
    // SetBool calls above are inside it.
    system.OnAnimate();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AnimatorEvaluate);

void BM_ParticleSimulate(benchmark::State& state) {
  RegisterEngineTypes(TypeRegistry::Global());
  World world;
  SceneObject* o = world.CreateObject("Fx");
  auto* fx = o->AddComponent<ParticleEffect>();
  fx->loop = true;
  fx->maxParticles = kParticles;
  fx->rateOverTime = 1e6f;  // refills at once what dies
  fx->lifetime = {0.5f, 2.0f};
  fx->gravity = 9.8f;
  fx->spread = 60;
  fx->endSizeFactor = 0.2f;
  fx->endColor = {1, 0.3f, 0, 0};
  fx->Play();
  // Fills the effect before timing starts: 0.1 s at this rate asks for 100,000 particles, far over
  // the cap of 1000, and the shortest lifetime of 0.5 s lets none die yet.
  fx->Simulate(0.1f);
  for (auto _ : state) {
    fx->Simulate(static_cast<float>(World::kHeadlessFrameTime));
    // Keeps the compiler from dropping the simulation as work whose result nobody reads.
    benchmark::DoNotOptimize(fx->Particles().data());
  }
  // The count is read once, after the loop, and stands for every iteration, which fits as long as
  // the effect stays full.
  state.SetItemsProcessed(state.iterations() * fx->ParticleCount());
}
BENCHMARK(BM_ParticleSimulate);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithFigures(argc, argv, [](const bench::FigureReporter& r) {
    // The names must match the benchmark functions exactly. A benchmark without a result, such as
    // one filtered out on the command line, prints no figure.
    if (const auto ns = r.Nanoseconds("BM_AnimatorEvaluate")) {
      // One iteration poses all 20 characters, so 40,000 ns would print as 2.00 us per character.
      // The particle figure below is for the whole step, not per particle.
      std::printf("figure anim_pose_per_character_us %.2f us\n", *ns / kCharacters / 1000.0);
    }
    if (const auto ns = r.Nanoseconds("BM_ParticleSimulate")) {
      std::printf("figure fx_simulate_1000_particles_us %.2f us\n", *ns / 1000.0);
    }
  });
}
