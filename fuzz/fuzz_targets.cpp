#include "fuzz/fuzz_targets.h"

#include <string>

#include "app/replay.h"
#include "app/script.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/prefs/preferences.h"
#include "engine/registration.h"
#include "game/registration.h"

namespace fuzz {
namespace {

// Once per process: the types, a quiet log (the inputs are meant to be wrong) and a fixed random source.
void Prepare() {
  static const bool ready = [] {
    engine::RegisterEngineTypes(engine::TypeRegistry::Global());
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)ready;
  engine::Random::Global().Seed(1);
  engine::SetPlayerPrefs(nullptr);  // a fresh store in memory for every input
}

// Frames a fuzzed scene runs: enough for first-frame hooks, a physics step and a deferred destruction.
constexpr int kFrames = 3;

}  // namespace

void SceneLoader(std::string_view bytes) {
  Prepare();
  engine::World world;
  if (!world.LoadSceneText(bytes, "fuzz")) return;
  for (int i = 0; i < kFrames; ++i) world.Frame(engine::World::kHeadlessFrameTime);
}

void ScriptParser(std::string_view bytes) {
  Prepare();
  (void)app::Script::Parse(bytes, "fuzz");
}

void ReplayParser(std::string_view bytes) {
  Prepare();
  (void)app::Replay::Parse(bytes, "fuzz");
}

}  // namespace fuzz
