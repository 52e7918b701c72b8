/*
 * Keeps named sets of copies and treats the active state as the whole record of use: an inactive
 * copy is free, a request activates the first free one, and switching it off gives it back. When
 * none is free the set grows by one spawned copy, up to a limit worked out while the pools were
 * filled. Filling happens in OnCreate, and a request made before that finds no pool and gets null.
 */
#include "game/combat/object_pooler.h"

#include <algorithm>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

engine::Ref<ObjectPooler> ObjectPooler::instance;

void PoolItem::Describe(engine::StructBuilder<PoolItem>& b) {
  b.Field("prefabName", &PoolItem::prefabName)
      .Field("prefab", &PoolItem::prefab)
      .Field("poolSize", &PoolItem::poolSize);
}

void ObjectPooler::OnCreate() {
  // The first pooler stays the shared instance for as long as it exists; a later one still fills
  // its own pools but does not replace it.
  if (!instance.Exists()) instance = this;
  InitializePool();
}

void ObjectPooler::InitializePool() {
  engine::World& world = GetWorld();
  for (const PoolItem& item : poolItems) {
    // The first pool of that name and all entries before the repeat remain usable; names that
    // appear only after it stay unknown to GetObject.
    if (prefabDictionary.count(item.prefabName) != 0) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": the pool name \"", item.prefabName,
                       "\" is used twice; pools from this entry on are not filled");
      return;
    }
    prefabDictionary[item.prefabName] = item.prefab;
    // The limit is the pool size, held between 0 and kMaxPoolSize, times kGrowthFactor, and never
    // below kMinGrowthLimit. The product is formed as long long so that it cannot overflow before
    // it is cut to the range of int.
    limits_[item.prefabName] =
        std::max(kMinGrowthLimit,
                 static_cast<int>(std::min<long long>(
                     static_cast<long long>(std::clamp(item.poolSize, 0, kMaxPoolSize)) * kGrowthFactor,
                     std::numeric_limits<int>::max())));
    std::vector<engine::Ref<engine::SceneObject>> copies;
    int fill = item.poolSize;
    if (fill > kMaxPoolSize) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": pool \"", item.prefabName, "\" asks for ",
                       fill, " copies; it gets ", kMaxPoolSize);
      fill = kMaxPoolSize;
    }
    if (item.prefab.Exists()) {
      for (int i = 0; i < fill; ++i) {
        engine::SceneObject* copy = world.Spawn(item.prefab, &Object());
        // A failed spawn ends the filling of this pool only; the copies made so far are kept.
        if (copy == nullptr) break;
        // A copy left active would count as in use and would not be handed out.
        copy->SetActive(false);
        copies.emplace_back(copy);
      }
    } else if (item.poolSize > 0) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": pool \"", item.prefabName,
                       "\" has no template");
    }
    // Stored even when empty, so that GetObject knows the name and can grow the pool from its
    // template.
    poolDictionary[item.prefabName] = std::move(copies);
  }
}

engine::SceneObject* ObjectPooler::GetObject(const std::string& prefabName) {
  auto pool = poolDictionary.find(prefabName);
  if (pool == poolDictionary.end()) {
    engine::LogWarning("Prefab name not found in object pool: ", prefabName);
    return nullptr;
  }
  for (const engine::Ref<engine::SceneObject>& copy : pool->second) {
    engine::SceneObject* o = copy.Get();
    if (o != nullptr && !o->ActiveInHierarchy()) {
      // Activating is what claims the copy: the next request passes over it, even within the same
      // frame.
      o->SetActive(true);
      return o;
    }
  }
  auto prefab = prefabDictionary.find(prefabName);
  if (prefab == prefabDictionary.end() || !prefab->second.Exists()) {
    engine::LogWarning("Prefab name not found in object pool: ", prefabName);
    return nullptr;
  }
  // Every copy is busy: grow by one, at the top level, as the template is stored, unless the pool is full.
  std::vector<engine::Ref<engine::SceneObject>>& copies = pool->second;
  // Destroyed copies are dropped before the count, otherwise they would use up the limit for good.
  std::erase_if(copies, [](const engine::Ref<engine::SceneObject>& c) { return !c.Exists(); });
  const auto limit = limits_.find(prefabName);
  // With a limit of 20, a request that finds 19 busy copies adds the twentieth, and one that finds
  // 20 gets null.
  if (limit != limits_.end() && static_cast<long long>(copies.size()) >= limit->second) {
    // The insertion succeeds only the first time for a name, so a full pool is logged once and
    // later requests get null silently.
    if (limitReported_.insert(prefabName).second) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": all ", copies.size(), " copies of the pool \"",
                       prefabName,
                       "\" are in use and it may not grow further (do its copies give themselves "
                       "back?); further requests get none");
    }
    return nullptr;
  }
  engine::SceneObject* copy = GetWorld().Spawn(prefab->second);
  if (copy != nullptr) pool->second.emplace_back(copy);
  return copy;
}

// There is no free list to update, so a copy that deactivates itself is returned just as well as
// one passed in here.
void ObjectPooler::ReturnObject(engine::SceneObject* obj) {
  if (obj != nullptr) obj->SetActive(false);
}

// Null means an unknown name, as distinct from a pool with no copies. The list is the live one: a
// later GetObject may add entries or remove destroyed ones while the caller holds the pointer.
const std::vector<engine::Ref<engine::SceneObject>>* ObjectPooler::Pool(const std::string& prefabName) const {
  auto it = poolDictionary.find(prefabName);
  return it == poolDictionary.end() ? nullptr : &it->second;
}

void ObjectPooler::Register(engine::TypeRegistry& registry) {
  registry.Register<ObjectPooler>(kTypeName).Field("poolItems", &ObjectPooler::poolItems);
}

}  // namespace game
