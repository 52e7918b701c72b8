#include "game/combat/object_pooler.h"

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
  if (!instance.Exists()) instance = this;
  InitializePool();
}

void ObjectPooler::InitializePool() {
  engine::World& world = GetWorld();
  for (const PoolItem& item : poolItems) {
    if (prefabDictionary.count(item.prefabName) != 0) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": the pool name \"", item.prefabName,
                       "\" is used twice; pools from this entry on are not filled");
      return;
    }
    prefabDictionary[item.prefabName] = item.prefab;
    std::vector<engine::Ref<engine::SceneObject>> copies;
    if (item.prefab.Exists()) {
      for (int i = 0; i < item.poolSize; ++i) {
        engine::SceneObject* copy = world.Spawn(item.prefab, &Object());
        if (copy == nullptr) break;
        copy->SetActive(false);
        copies.emplace_back(copy);
      }
    } else if (item.poolSize > 0) {
      engine::LogError("ObjectPooler on ", Object().Path(), ": pool \"", item.prefabName,
                       "\" has no template");
    }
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
      o->SetActive(true);
      return o;
    }
  }
  auto prefab = prefabDictionary.find(prefabName);
  if (prefab == prefabDictionary.end() || !prefab->second.Exists()) {
    engine::LogWarning("Prefab name not found in object pool: ", prefabName);
    return nullptr;
  }
  // Every copy is busy: grow by one, at the top level, as the template is stored.
  engine::SceneObject* copy = GetWorld().Spawn(prefab->second);
  if (copy != nullptr) pool->second.emplace_back(copy);
  return copy;
}

void ObjectPooler::ReturnObject(engine::SceneObject* obj) {
  if (obj != nullptr) obj->SetActive(false);
}

const std::vector<engine::Ref<engine::SceneObject>>* ObjectPooler::Pool(const std::string& prefabName) const {
  auto it = poolDictionary.find(prefabName);
  return it == poolDictionary.end() ? nullptr : &it->second;
}

void ObjectPooler::Register(engine::TypeRegistry& registry) {
  registry.Register<ObjectPooler>(kTypeName).Field("poolItems", &ObjectPooler::poolItems);
}

}  // namespace game
