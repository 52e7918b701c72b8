// The shipped content: every level of the build list and every template loads and runs a few frames of the
// real loop without an error or an unresolved reference; the levels and characters have the parts the game
// expects.

#include "engine/scene/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template_ref.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/rich_text_label.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/enemy/ai_movement.h"
#include "game/hazards/hexagon.h"
#include "game/match/enemy_spawner.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/choose_level.h"
#include "game/progression/player_skin.h"
#include "game/progression/power_progression.h"
#include "game/progression/rewarded_ads.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using testing::GameRunner;

TEST(Content, EveryLevelOfTheBuildListLoadsAndRunsCleanly) {
  const std::vector<const engine::BuildEntry*> levels = ChooseLevel::LevelScenes(engine::Content::Default());
  ASSERT_GE(levels.size(), 2u);
  ASSERT_EQ(levels.size() + 1, engine::Content::Default().BuildList().size())
      << "the levels and the training";
  for (const engine::BuildEntry* level : levels) {
    const engine::BuildEntry& entry = *level;
    SCOPED_TRACE(entry.name);
    GameRunner run;
    ASSERT_TRUE(run.LoadLevel(entry.name, 0));
    run.AdvanceSeconds(1.0);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning), 0) << run.Log().Dump();
    const auto* spawner = run.GetWorld().FindComponent<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_GE(spawner->waypoints.size(), 4u);
    EXPECT_EQ(run.GetWorld().FindObjectsWithTag("Enemy").size(), spawner->waypoints.size())
        << "one enemy per spawn point";
    EXPECT_GE(run.GetWorld().FindObjectsWithTag("WayPoints").size(), 2u);
    for (const char* path :
         {"/Canvas/EndPanel", "/Canvas/EndPanel/Nothanks", "/Canvas/DeathCounter", "/Canvas/MainMenu",
          "/Canvas/MainMenu/Play", "/StartCam", "/FollowCam", "/WonCam",
          "/Player/hip/spine/arm_upper_r/arm_lower_r/myBomb", "/Player/HealthBar"}) {
      EXPECT_NE(run.Find(path), nullptr) << path;
    }
  }
}

TEST(Content, EveryLevelOffersSixCharactersWithFiveSkinsAndAPowerTableForEveryLevel) {
  for (const engine::BuildEntry* level : ChooseLevel::LevelScenes(engine::Content::Default())) {
    const engine::BuildEntry& entry = *level;
    SCOPED_TRACE(entry.name);
    GameRunner run;
    ASSERT_TRUE(run.LoadLevel(entry.name));
    const auto* select = run.GetWorld().FindComponent<PlayerSkin>();
    ASSERT_NE(select, nullptr);
    EXPECT_GE(select->AllSkins.size(), 6u);
    EXPECT_EQ(select->AllSkinsColor.size(), 5u);
    EXPECT_EQ(select->AllSelcteables.size(), 5u);
    int active = 0;
    for (const auto& character : select->AllSkins) {
      ASSERT_TRUE(character.Exists());
      SCOPED_TRACE(character->Name());
      active += character->ActiveSelf() ? 1 : 0;
      EXPECT_EQ(character->Tag(), "Player");
      EXPECT_NE(character->GetComponent<PlayerMovement>(), nullptr);
      const auto* colours = character->GetComponent<PlayerSkinsColor>();
      ASSERT_NE(colours, nullptr);
      EXPECT_EQ(colours->Skins.size(), 5u);
      EXPECT_LT(
          glm::distance(character->GetTransform().Position(), select->AllSkins[0]->GetTransform().Position()),
          0.01f)
          << "all on the one spot";
    }
    EXPECT_EQ(active, 1);
    const auto* power = run.GetWorld().FindComponent<PowerProgression>();
    ASSERT_NE(power, nullptr);
    EXPECT_GE(power->powerProgression.size(), static_cast<std::size_t>(power->maxLevel));
    EXPECT_GT(power->UpgradeCost, 0);
  }
}

TEST(Content, TheHexagonLevelFallsAwayFromAtLeast37Tiles) {
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel("Hexagon", 0));
  auto* floor = run.GetWorld().FindByPath("/FallingFloor");
  ASSERT_NE(floor, nullptr);
  auto* hexagon = floor->GetComponent<Hexagon>();
  ASSERT_NE(hexagon, nullptr);
  EXPECT_GE(hexagon->AllPlatforms.size(), 37u);
  for (const auto& tile : hexagon->AllPlatforms) {
    ASSERT_TRUE(tile.Exists());
    EXPECT_NE(tile->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(tile->Tag(), "Ground");
  }
  EXPECT_TRUE(hexagon->RedMat.Exists());
  EXPECT_FALSE(floor->ActiveSelf()) << "switched on by the match";
}

TEST(Content, AKnockedDownPlayerGetsUpOnTheFloorWhereItLay) {
  // The real character on the real floor: flung by a blast, it lies, then stands up at its hip and stays put.
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel("Hexagon"));
  for (engine::SceneObject* enemy : run.GetWorld().FindObjectsWithTag("Enemy"))
    enemy->SetActive(false);  // no bombs
  GameManager::instance->StartGame(0.0f);
  run.AdvanceSeconds(1.5);
  auto* player = run.Get<PlayerMovement>("/Player");
  ASSERT_TRUE(player->GameStarted());
  player->KnockBack();
  for (auto* bone : player->Object().GetComponentsInChildren<engine::RigidBody>()) {
    if (!bone->IsKinematic()) bone->AddImpulse({3, 3, 0});
  }
  // The stick is held throughout, so the character walks on the moment it stands.
  const std::vector<engine::Joystick*> sticks = run.GetWorld().FindComponents<engine::Joystick>(true);
  ASSERT_FALSE(sticks.empty());
  sticks.front()->Hold({0, 1});
  run.AdvanceSeconds(player->knockbackTime - 0.05);
  ASSERT_TRUE(player->gettingDamage);
  const engine::Vec3 hip = run.Find("/Player/hip")->GetTransform().Position();
  const float walk = 0.5f;  // s
  run.AdvanceSeconds(0.05 + walk);
  ASSERT_FALSE(player->gettingDamage);
  const engine::Vec3 root = player->GetTransform().Position();
  EXPECT_NEAR(root.x, hip.x, 0.4f);
  EXPECT_NEAR(root.z, hip.z + player->movementSpeed * walk, 0.6f) << "walked on from where it lay";
  EXPECT_NEAR(root.y, 0, 0.05f) << "on the floor";
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(Content, APlayerStandingStillOnASinkingTileFallsIntoTheKillZone) {
  // Long enough on the tile to fall asleep before it sinks: the sinking must still take the player down.
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel("Hexagon"));
  for (engine::SceneObject* enemy : run.GetWorld().FindObjectsWithTag("Enemy"))
    enemy->SetActive(false);  // no bombs
  auto* player = run.Get<PlayerMovement>("/Player");
  auto* hexagon = run.Get<Hexagon>("/FallingFloor");
  // Only the tile under the player falls.
  const engine::Vec3 at = player->GetTransform().Position();
  engine::Ref<engine::SceneObject> under;
  float nearest = 1e9f;
  for (const auto& tile : hexagon->AllPlatforms) {
    const engine::Vec3 d = tile->GetTransform().Position() - at;
    if (const float flat = std::hypot(d.x, d.z); flat < nearest) {
      nearest = flat;
      under = tile;
    }
  }
  ASSERT_LT(nearest, 0.5f);
  hexagon->AllPlatforms = {under};
  hexagon->limitedPlatforms = 0;
  GameManager::instance->StartGame(0.0f);
  auto* body = player->GetComponent<engine::RigidBody>();
  const double sinks = hexagon->waiting_Time + hexagon->flickerDuration;
  run.AdvanceSeconds(sinks - 0.1);
  ASSERT_TRUE(player->GameStarted());
  ASSERT_TRUE(body->IsSleeping()) << "asleep when the tile goes";
  run.AdvanceSeconds(3);
  EXPECT_LT(player->GetTransform().Position().y, -3.9f) << "down in the kill zone";
  EXPECT_LE(player->GetComponent<Health>()->currentHealth, 0) << "died in the kill zone";
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(Content, EveryEnemyKindStandingStillLandsItsBombWhereItAimed) {
  // Each kind stands 4 m from the player, facing it, and throws from its hand, which is inside its own body.
  // The player is a ghost here (held in place, its capsule a trigger the enemy still sees), so the bomb comes
  // down on the floor where it was aimed.
  for (const char* kind : {"EnemyBrute", "EnemyRunner", "EnemyBomber", "EnemySniper", "EnemyNinja"}) {
    SCOPED_TRACE(kind);
    GameRunner run;
    ASSERT_TRUE(run.LoadLevel("Hexagon"));
    for (engine::SceneObject* enemy : run.GetWorld().FindObjectsWithTag("Enemy")) enemy->SetActive(false);
    run.Find("/WayPoints")->SetActive(false);  // nowhere to walk: it stands
    run.Get<engine::RigidBody>("/Player")->SetKinematic(true);
    run.Get<engine::Collider>("/Player")->SetTrigger(true);
    const engine::Vec3 aimed = run.Find("/Player")->GetTransform().Position();
    engine::SceneObject* enemy =
        run.GetWorld().Spawn(engine::FindTemplate(run.GetWorld().GetContent(), kind),
                             aimed + engine::Vec3{0, 0, 4}, engine::EulerToQuat({0, 180, 0}));
    ASSERT_NE(enemy, nullptr);
    run.Frames(1);
    enemy->GetComponent<AIMovement>()->SetEnabled(true);
    enemy->GetComponent<engine::OffScreenIndicator>()->SetEnabled(true);
    // Follow the first bomb out of the pool until it is down on the floor.
    engine::SceneObject* bomb = nullptr;
    bool rose = false, landed = false;
    for (int frame = 0; frame < 5 * 60 && !landed; ++frame) {
      run.Frames(1);
      if (bomb == nullptr) {
        for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) {
          if (copy->ActiveInHierarchy()) bomb = copy.Get();
        }
      }
      if (bomb == nullptr) continue;
      const float y = bomb->GetTransform().Position().y;
      rose = rose || y > 2;
      landed = rose && y < 0.3f;
    }
    ASSERT_TRUE(landed) << "thrown, and down";
    const engine::Vec3 at = bomb->GetTransform().Position();
    EXPECT_LT(std::hypot(at.x - aimed.x, at.z - aimed.z), 0.5f) << "came down at " << at.x << ", " << at.z;
  }
}

TEST(Content, TheFreeCoinsButtonSaysWhatAVideoPays) {
  for (const engine::BuildEntry* level : ChooseLevel::LevelScenes(engine::Content::Default())) {
    const engine::BuildEntry& entry = *level;
    SCOPED_TRACE(entry.name);
    GameRunner run;
    ASSERT_TRUE(run.LoadLevel(entry.name, 0));
    const auto* label = run.Get<engine::RichTextLabel>("/Canvas/MainMenu/SideRight/FreeCoins/FreeCoinsText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "+" + std::to_string(RewardedAds::kVideoCoins) + "<sprite=0>");  // the coin icon
  }
}

TEST(Content, BlindEnemiesPatrolTheIntactFloorAtTheirSpeedAndStayOnIt) {
  // The real enemies on the real floor, none of them attacked and none seeing anyone: they walk from waypoint
  // to waypoint at their own speed and never leave the floor.
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel("Hexagon"));
  std::vector<engine::SceneObject*> enemies = run.GetWorld().FindObjectsWithTag("Enemy");
  ASSERT_GE(enemies.size(), 4u);
  std::vector<AIMovement*> ais;
  std::vector<engine::Vec3> last;
  for (engine::SceneObject* enemy : enemies) {
    enemy->GetComponent<FieldOfView>()->viewRadius = 0;
    ais.push_back(enemy->GetComponent<AIMovement>());
    ais.back()->SetEnabled(true);
    enemy->GetComponent<engine::OffScreenIndicator>()->SetEnabled(true);
    last.push_back(enemy->GetTransform().Position());
  }
  const float dt = static_cast<float>(engine::World::kFixedDeltaTime);
  std::vector<int> walking(enemies.size()), slow(enemies.size());
  for (int step = 0; step < 60 * 50; ++step) {  // a minute
    run.PhysicsSteps(1);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      const engine::Vec3 now = enemies[i]->GetTransform().Position();
      const engine::Vec3 moved{now.x - last[i].x, 0, now.z - last[i].z};
      last[i] = now;
      if (ais[i]->IsStanding()) continue;
      ++walking[i];
      if (glm::length(moved) < 0.5f * ais[i]->movementSpeed * dt) ++slow[i];
    }
  }
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    SCOPED_TRACE(enemies[i]->Name());
    EXPECT_GT(last[i].y, -0.5f) << "still on the floor";
    EXPECT_GT(walking[i], 2500);
    // Held up now and then by another enemy in its way, never for long.
    EXPECT_LT(slow[i], walking[i] * 3 / 100) << "steps at under half its speed";
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(Content, ADecidedMatchLeavesNoArrowsAndNoBarsOfTheDead) {
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel("Hexagon"));
  GameManager::instance->StartGame(0);
  run.AdvanceSeconds(1);
  const std::vector<engine::SceneObject*> enemies = run.GetWorld().FindObjectsWithTag("Enemy");
  ASSERT_GE(enemies.size(), 2u);
  for (engine::SceneObject* e : enemies)
    ASSERT_TRUE(e->GetComponent<engine::OffScreenIndicator>()->Enabled());
  // An enemy's bar shows from its first hit on, and goes with its life.
  Health& enemy = *enemies[0]->GetComponent<Health>();
  engine::Image* enemyBar = enemy.healthBar.Get();
  ASSERT_NE(enemyBar, nullptr);
  enemies[0]->GetComponent<AIMovement>()->KnockBack();
  ASSERT_GT(enemy.currentHealth, 0);
  EXPECT_TRUE(enemyBar->Object().ActiveInHierarchy());
  run.AdvanceSeconds(3);  // up again
  enemy.currentHealth = 1;
  enemies[0]->GetComponent<AIMovement>()->KnockBack();
  ASSERT_LE(enemy.currentHealth, 0);
  EXPECT_FALSE(enemyBar->Object().ActiveInHierarchy()) << "a dead enemy's bar hides";

  auto* player = run.Get<Health>("/Player");
  engine::Image* playerBar = player->healthBar.Get();
  ASSERT_NE(playerBar, nullptr);
  player->Kill();  // the loss: every arrow goes, the enemies still standing too
  run.Frames(1);
  EXPECT_FALSE(playerBar->Object().ActiveInHierarchy());
  for (engine::SceneObject* e : enemies)
    EXPECT_FALSE(e->GetComponent<engine::OffScreenIndicator>()->Enabled());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(Content, EveryTemplateSpawnsAndEachCharacterHasElevenBonesAndFiveSkins) {
  const std::string dir = engine::Content::Default().Root() + "/templates";
  int characters = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (file.path().extension() != ".json") continue;
    const std::string name = file.path().stem().string();
    SCOPED_TRACE(name);
    // Its panels and throw spot come from the level that places it: the training level's own test covers it.
    if (name == "PlayerTrainee") continue;
    // In a level, where the joystick, pools and singletons the characters look for exist.
    GameRunner run;
    ASSERT_TRUE(run.LoadLevel("Hexagon", 0));
    const engine::TemplateRef templ = engine::FindTemplate(run.GetWorld().GetContent(), name);
    ASSERT_TRUE(templ.Exists());
    engine::SceneObject* copy = run.GetWorld().Spawn(templ, {0, 5, 0}, engine::Quat{1, 0, 0, 0});
    ASSERT_NE(copy, nullptr);
    run.Frames(3);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning), 0) << run.Log().Dump();
    if (copy->Tag() != "Player" && copy->Tag() != "Enemy") continue;
    ++characters;
    engine::Transform* hip = copy->GetTransform().Find("hip");
    ASSERT_NE(hip, nullptr);
    EXPECT_EQ(hip->Owner().GetComponentsInChildren<engine::RigidBody>(true).size(), 11u);
    ASSERT_GE(copy->GetTransform().ChildCount(), 6);
    for (int i = 0; i < 5; ++i) {
      const std::string skin = copy->GetTransform().Child(i)->Owner().Name();
      EXPECT_EQ(skin, "Skin" + std::to_string(i));
    }
  }
  EXPECT_GE(characters, 5) << "the player and at least four enemies";
}

}  // namespace
}  // namespace game
