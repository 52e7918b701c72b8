#include "game/combat/object_pooler.h"

#include <gtest/gtest.h>

#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

constexpr const char* kPoolScene = R"({"objects": [{"name": "Pooler", "components": [{"type": "ObjectPooler",
  "poolItems": [{"prefabName": "Bomb", "prefab": "PoolBomb", "poolSize": 2},
                {"prefabName": "Empty", "prefab": "PoolBomb", "poolSize": 0}]}]}]})";

class Pooling : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        engine::Content::Default()
            .AddTemplateText("PoolBomb", R"({"name": "PoolBomb", "tag": "Bomb", "position": [0, 3, 0]})")
            .Ok());
  }
};

TEST_F(Pooling, FillsReusesInOrderAndGrowsAtTopLevel) {
  testing::GameRunner run(kPoolScene);
  ObjectPooler* pooler = ObjectPooler::instance.Get();
  ASSERT_NE(pooler, nullptr);
  ASSERT_EQ(pooler->Pool("Bomb")->size(), 2u);
  engine::SceneObject* root = run.Find("/Pooler");
  for (const auto& copy : *pooler->Pool("Bomb")) {
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &root->GetTransform());
  }
  engine::SceneObject* a = pooler->GetObject("Bomb");
  engine::SceneObject* b = pooler->GetObject("Bomb");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);  // two requests in a row: two copies
  EXPECT_TRUE(a->ActiveInHierarchy());

  a->GetTransform().SetPosition({7, 0, 0});
  a->SetActive(false);
  EXPECT_EQ(pooler->GetObject("Bomb"), a);                         // the earliest free copy comes back first
  EXPECT_EQ(a->GetTransform().Position(), engine::Vec3(7, 0, 0));  // as it was left

  engine::SceneObject* grown = pooler->GetObject("Bomb");  // every copy busy
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->GetTransform().Parent(), nullptr);
  EXPECT_TRUE(grown->ActiveInHierarchy());
  EXPECT_EQ(grown->GetTransform().Position(), engine::Vec3(0, 3, 0));  // the template's stored pose
  EXPECT_EQ(pooler->Pool("Bomb")->size(), 3u);

  EXPECT_NE(pooler->GetObject("Empty"), nullptr);  // size 0 grows on the first request
  EXPECT_EQ(pooler->Pool("Empty")->size(), 1u);
}

TEST_F(Pooling, UnknownAndRepeatedNames) {
  testing::GameRunner run(R"({"objects": [{"name": "Pooler", "components": [{"type": "ObjectPooler",
    "poolItems": [{"prefabName": "Bomb", "prefab": "PoolBomb", "poolSize": 1},
                  {"prefabName": "Bomb", "prefab": "PoolBomb", "poolSize": 1},
                  {"prefabName": "Late", "prefab": "PoolBomb", "poolSize": 1}]}]}]})");
  ObjectPooler* pooler = ObjectPooler::instance.Get();
  ASSERT_NE(pooler, nullptr);
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Error, "\"Bomb\" is used twice"));
  EXPECT_EQ(pooler->Pool("Late"), nullptr);  // filling ended at the repeated entry
  EXPECT_EQ(pooler->GetObject("Bomb2"), nullptr);
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Warning, "Prefab name not found in object pool: Bomb2"));
}

// Copies that never give themselves back (a whole character as an effect) stop growing the pool at its
// limit, with one error, instead of filling the world; a huge poolSize fills no more than the cap.
TEST_F(Pooling, GrowthAndFillingAreBounded) {
  testing::GameRunner run(R"({"objects": [{"name": "Pooler", "components": [{"type": "ObjectPooler",
    "poolItems": [{"prefabName": "Bomb", "prefab": "PoolBomb", "poolSize": 2},
                  {"prefabName": "Huge", "prefab": "PoolBomb", "poolSize": 2000000000}]}]}]})");
  ObjectPooler* pooler = ObjectPooler::instance.Get();
  ASSERT_NE(pooler, nullptr);
  EXPECT_EQ(pooler->Pool("Huge")->size(), static_cast<std::size_t>(ObjectPooler::kMaxPoolSize));
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Error, "\"Huge\" asks for 2000000000"));

  int handedOut = 0;
  for (int i = 0; i < 3 * ObjectPooler::kMinGrowthLimit; ++i)
    handedOut += pooler->GetObject("Bomb") != nullptr;
  EXPECT_EQ(handedOut, ObjectPooler::kMinGrowthLimit);
  EXPECT_EQ(pooler->Pool("Bomb")->size(), static_cast<std::size_t>(ObjectPooler::kMinGrowthLimit));
  EXPECT_EQ(run.Log().Count(engine::LogLevel::Error, "may not grow"), 1) << run.Log().Dump();

  // A copy given back is handed out again, and a destroyed one makes room.
  engine::SceneObject* first = pooler->Pool("Bomb")->front().Get();
  first->SetActive(false);
  EXPECT_EQ(pooler->GetObject("Bomb"), first);
  run.GetWorld().Destroy(pooler->Pool("Bomb")->back().Get());
  run.Frames(1);
  EXPECT_NE(pooler->GetObject("Bomb"), nullptr);
}

TEST_F(Pooling, FirstLivePoolerIsTheInstance) {
  testing::GameRunner run(R"({"objects": [
    {"name": "A", "components": [{"type": "ObjectPooler"}]},
    {"name": "B", "components": [{"type": "ObjectPooler"}]}]})");
  EXPECT_EQ(ObjectPooler::instance.Get(), run.Get<ObjectPooler>("/A"));
  run.GetWorld().Destroy(run.Find("/A"));
  run.Frames(1);
  EXPECT_FALSE(ObjectPooler::instance.Exists());  // a reload's new pooler takes over a destroyed one
}

}  // namespace
}  // namespace game
