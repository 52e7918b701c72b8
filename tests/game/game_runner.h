#pragma once
// SceneRunner for game behaviour tests: registers the game's types first and starts from an empty memory store.

#include "engine/core/type_registry.h"
#include "engine/prefs/preferences.h"
#include "game/registration.h"
#include "tests/support/scene_runner.h"

namespace game::testing {

struct GameTypesRegistered {
  GameTypesRegistered() {
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::SetPlayerPrefs(nullptr);  // a fresh memory store for every test
  }
};

class GameRunner : private GameTypesRegistered, public engine::testing::SceneRunner {
 public:
  explicit GameRunner(std::string_view sceneJson = R"({"objects": []})", std::uint64_t seed = 1)
      : SceneRunner(sceneJson, seed) {}
};

}  // namespace game::testing
