#include "game/registration.h"

#include "engine/core/type_registry.h"

// Every game component class registers itself with a static Register(TypeRegistry&) next to the class; a class
// whose header exists is registered here (one line per class below).

#if __has_include("game/combat/object_pooler.h")
#include "game/combat/object_pooler.h"
#endif
#if __has_include("game/combat/health.h")
#include "game/combat/health.h"
#endif
#if __has_include("game/combat/bomb.h")
#include "game/combat/bomb.h"
#endif
#if __has_include("game/combat/field_of_view.h")
#include "game/combat/field_of_view.h"
#endif
#if __has_include("game/match/game_manager.h")
#include "game/match/game_manager.h"
#endif
#if __has_include("game/match/enemy_spawner.h")
#include "game/match/enemy_spawner.h"
#endif
#if __has_include("game/audio/sound_manager.h")
#include "game/audio/sound_manager.h"
#endif
#if __has_include("game/audio/bg_music.h")
#include "game/audio/bg_music.h"
#endif
#if __has_include("game/player/player_movement.h")
#include "game/player/player_movement.h"
#endif
#if __has_include("game/combat/ragdol_maintainer.h")
#include "game/combat/ragdol_maintainer.h"
#endif
#if __has_include("game/ui/ui_manager.h")
#include "game/ui/ui_manager.h"
#endif
#if __has_include("game/enemy/ai_movement.h")
#include "game/enemy/ai_movement.h"
#endif
#if __has_include("game/hazards/touch_to_die.h")
#include "game/hazards/touch_to_die.h"
#endif
#if __has_include("game/hazards/hexagon.h")
#include "game/hazards/hexagon.h"
#endif
#if __has_include("game/hazards/barrel.h")
#include "game/hazards/barrel.h"
#endif
#if __has_include("game/hazards/puncher.h")
#include "game/hazards/puncher.h"
#endif
#if __has_include("game/hazards/boxing_glove_anim.h")
#include "game/hazards/boxing_glove_anim.h"
#endif
#if __has_include("game/hazards/spawn_objects_in_air.h")
#include "game/hazards/spawn_objects_in_air.h"
#endif
#if __has_include("game/hazards/car_movement.h")
#include "game/hazards/car_movement.h"
#endif
#if __has_include("game/hazards/new_behaviour_script.h")
#include "game/hazards/new_behaviour_script.h"
#endif
#if __has_include("game/progression/ad_wheel.h")
#include "game/progression/ad_wheel.h"
#endif
#if __has_include("game/progression/ads_init.h")
#include "game/progression/ads_init.h"
#endif
#if __has_include("game/progression/rewarded_ads.h")
#include "game/progression/rewarded_ads.h"
#endif
#include "game/progression/choose_level.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& r) {
  static bool done = false;
  if (done) return;
  done = true;
#if __has_include("game/combat/object_pooler.h")
  ObjectPooler::Register(r);
#endif
#if __has_include("game/combat/health.h")
  Health::Register(r);
#endif
#if __has_include("game/combat/bomb.h")
  Bomb::Register(r);
#endif
#if __has_include("game/combat/field_of_view.h")
  FieldOfView::Register(r);
#endif
#if __has_include("game/match/game_manager.h")
  GameManager::Register(r);
#endif
#if __has_include("game/match/enemy_spawner.h")
  EnemySpawner::Register(r);
#endif
#if __has_include("game/audio/sound_manager.h")
  SoundManager::Register(r);
#endif
#if __has_include("game/audio/bg_music.h")
  BGMusic::Register(r);
#endif
#if __has_include("game/combat/ragdol_maintainer.h")
  RagdolMaintainer::Register(r);
#endif
#if __has_include("game/player/player_movement.h")
  PlayerMovement::Register(r);
#endif
#if __has_include("game/ui/ui_manager.h")
  UIManager::Register(r);
#endif
#if __has_include("game/enemy/ai_movement.h")
  AIMovement::Register(r);
#endif
#if __has_include("game/hazards/touch_to_die.h")
  TouchToDie::Register(r);
#endif
#if __has_include("game/hazards/hexagon.h")
  Hexagon::Register(r);
#endif
#if __has_include("game/hazards/barrel.h")
  Barrel::Register(r);
#endif
#if __has_include("game/hazards/puncher.h")
  Puncher::Register(r);
#endif
#if __has_include("game/hazards/boxing_glove_anim.h")
  BoxingGloveAnim::Register(r);
#endif
#if __has_include("game/hazards/spawn_objects_in_air.h")
  SpawnObjectsInAir::Register(r);
#endif
#if __has_include("game/hazards/car_movement.h")
  CarMovement::Register(r);
#endif
#if __has_include("game/hazards/new_behaviour_script.h")
  NewBehaviourScript::Register(r);
#endif
#if __has_include("game/progression/ad_wheel.h")
  AdWheel::Register(r);
#endif
#if __has_include("game/progression/ads_init.h")
  AdsInit::Register(r);
#endif
#if __has_include("game/progression/rewarded_ads.h")
  RewardedAds::Register(r);
#endif
  ChooseLevel::Register(r);
}

}  // namespace game
