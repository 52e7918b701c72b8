#pragma once
// ObjectPooler: the scene-wide keeper of named pools of ready-made template copies (bombs, effects, things
// that fall from the sky). A copy is free exactly when it is not active in the hierarchy; users give one back
// by deactivating it. Pools fill at creation and grow by one copy whenever every copy is busy, up to a limit:
// content whose copies never give themselves back (a whole character as an effect) must not fill the world.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/template_ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

struct PoolItem {
  std::string prefabName;  ///< the pool's name, the key callers ask for
  engine::TemplateRef prefab;
  int poolSize = 10;  ///< copies made when the pool is filled

  static void Describe(engine::StructBuilder<PoolItem>& b);
};

class ObjectPooler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ObjectPooler";
  /// A pool grows to at most this many times its size (and never below kMinGrowthLimit copies); past that
  /// GetObject logs one error for the pool and returns nullptr.
  static constexpr int kGrowthFactor = 8;
  static constexpr int kMinGrowthLimit = 64;
  /// Copies made at filling at most, whatever poolSize says.
  static constexpr int kMaxPoolSize = 1024;

  std::vector<PoolItem> poolItems;
  /// The registered pooler: the first live one wins.
  static engine::Ref<ObjectPooler> instance;

  void OnCreate() override;

  /// An active copy from the named pool (its OnEnable has run), or nullptr with the warning
  /// "Prefab name not found in object pool: <name>", or nullptr when every copy is busy and the pool has
  /// reached its limit.
  engine::SceneObject* GetObject(const std::string& prefabName);
  /// Deactivates `obj`, which frees it.
  void ReturnObject(engine::SceneObject* obj);
  /// Fills every pool, in list order; a repeated pool name is an error that ends the filling there.
  void InitializePool();

  /// Copies made so far for a pool, in the order they were made (tests and the trace).
  [[nodiscard]] const std::vector<engine::Ref<engine::SceneObject>>* Pool(
      const std::string& prefabName) const;

  static void Register(engine::TypeRegistry& registry);

 private:
  std::unordered_map<std::string, engine::TemplateRef> prefabDictionary;
  std::unordered_map<std::string, std::vector<engine::Ref<engine::SceneObject>>> poolDictionary;
  std::unordered_map<std::string, int> limits_;    ///< copies a pool may grow to
  std::unordered_set<std::string> limitReported_;  ///< pools whose limit has been logged
};

}  // namespace game
