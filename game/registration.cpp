/*
 * Passes one registry in turn to the static Register of each listed component class, so the fields
 * and operations a class declares there end up in that registry. Nothing is created and no state
 * is kept here: what a type exposes is decided in its own source file. A new component class needs
 * its own line in this list to be entered by this function.
 */
#include "game/registration.h"

#include "engine/core/type_registry.h"
#include "game/audio/bg_music.h"
#include "game/audio/sound_manager.h"
#include "game/combat/bomb.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/combat/object_behaviour.h"
#include "game/combat/object_pooler.h"
#include "game/combat/pooled_effect.h"
#include "game/combat/ragdol_maintainer.h"
#include "game/enemy/ai_movement.h"
#include "game/hazards/barrel.h"
#include "game/hazards/boxing_glove_anim.h"
#include "game/hazards/car_movement.h"
#include "game/hazards/hexagon.h"
#include "game/hazards/match_hazards.h"
#include "game/hazards/new_behaviour_script.h"
#include "game/hazards/puncher.h"
#include "game/hazards/spawn_objects_in_air.h"
#include "game/hazards/touch_to_die.h"
#include "game/match/enemy_spawner.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/ad_wheel.h"
#include "game/progression/ads_init.h"
#include "game/progression/choose_level.h"
#include "game/progression/player_skin.h"
#include "game/progression/power_progression.h"
#include "game/progression/rewarded_ads.h"
#include "game/training/player_training.h"
#include "game/training/training_guide.h"
#include "game/ui/pause_menu.h"
#include "game/ui/ui_manager.h"

namespace game {

// Every game component class registers itself in its own static Register, next to the class; one line each
// here, bases before the classes built on them.
void RegisterGameTypes(engine::TypeRegistry& r) {
  ObjectPooler::Register(r);
  PooledEffect::Register(r);
  Health::Register(r);
  Bomb::Register(r);
  FieldOfView::Register(r);
  GameManager::Register(r);
  EnemySpawner::Register(r);
  SoundManager::Register(r);
  BGMusic::Register(r);
  RagdolMaintainer::Register(r);
  PlayerMovement::Register(r);
  UIManager::Register(r);
  // Enters the panel, button and icon references and the pause operations; the paused flag and the
  // saved time scale stay out of the registry.
  PauseMenu::Register(r);
  AIMovement::Register(r);
  TouchToDie::Register(r);
  Hexagon::Register(r);
  Barrel::Register(r);
  Puncher::Register(r);
  BoxingGloveAnim::Register(r);
  SpawnObjectsInAir::Register(r);
  CarMovement::Register(r);
  MatchHazards::Register(r);
  NewBehaviourScript::Register(r);
  AdWheel::Register(r);
  AdsInit::Register(r);
  // CoinsVideo, the abstract class this one implements, has no line of its own here; it carries
  // the same kTypeName, "RewardedAds".
  RewardedAds::Register(r);
  ChooseLevel::Register(r);
  PlayerSkinsColor::Register(r);
  PlayerSkin::Register(r);
  PowerProgression::Register(r);
  ObjectBehaviour::Register(r);
  // Private state such as hasMoved and currentTarget is entered too, next to the fields a scene is
  // expected to set.
  PlayerTraining::Register(r);
  TrainingGuide::Register(r);
}

}  // namespace game
