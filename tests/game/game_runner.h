#pragma once
// SceneRunner for game behaviour tests: registers the game's types first and starts from an empty memory
// store.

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
  explicit GameRunner(std::string_view sceneJson = R"({"objects": []})", std::uint64_t seed = 1,
                      engine::Content* content = nullptr)
      : SceneRunner(sceneJson, seed, content) {}
};

/// A game runner with a content of its own, of type C (a Content with a test's templates and assets): made
/// before the scene loads and dropped with the runner, so no test adds to the process-wide content.
template <class C>
struct ContentHolder {
  C content;
};
template <class C>
class RunnerWith : private ContentHolder<C>, public GameRunner {
 public:
  explicit RunnerWith(std::string_view sceneJson = R"({"objects": []})", std::uint64_t seed = 1)
      : ContentHolder<C>(), GameRunner(sceneJson, seed, &this->content) {}
  [[nodiscard]] C& TestContent() { return this->content; }
};

}  // namespace game::testing
