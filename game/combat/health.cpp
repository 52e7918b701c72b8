/*
 * Holds hit points that are refilled on every enable and sends both ordinary damage and outright
 * kills into one shared death path. Hits on a character at or below zero are dropped, while a flag
 * that outlives re-enabling lets only the first death reach the match. From there the path splits:
 * an enemy is counted and loses its indicator, whereas the player's body runs a timed sequence and
 * the match is lost. Enabling has to come before any damage, since hit points start at zero.
 */
#include "game/combat/health.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/combat/match_referee.h"
#include "game/combat/ragdol_maintainer.h"

namespace game {

void Health::OnEnable() {
  currentHealth = maxHealth;
  // Read on every enable, so a level stored by Upgrade on another Health takes effect here the
  // next time this one is enabled.
  upgradeLevel = saved_keys::ReadUpgradeLevel();
}

void Health::OnFirstFrame() {
  gameManager = GetWorld().FindComponent<MatchReferee>();
  if (enemyHealth) EnableRandomSkin();
}

void Health::EnableRandomSkin() {
  const auto& children = GetTransform().Children();
  // A root with fewer than kSkinCount children chooses among those it has; children beyond that
  // count are left as they are.
  const int m = std::min(static_cast<int>(children.size()), kSkinCount);
  if (m == 0) return;
  const int r = engine::Random::Global().Range(0, m);
  for (int i = 0; i < m; ++i) children[static_cast<std::size_t>(i)]->Owner().SetActive(i == r);
}

void Health::TakeDamage(float damage) {
  if (currentHealth <= 0) return;
  // The level scales the loss but not the reported figure: at level 0.5 a hit of 20 costs 10
  // points, while subscribers are told 20.
  currentHealth -= upgradeLevel * damage;
  if (DamageTaken.HasSubscribers()) DamageTaken.Raise(damage);
  if (engine::Image* bar = healthBar.Get()) bar->SetFillAmount(maxHealth > 0 ? currentHealth / maxHealth : 0);
  if (engine::Animator* anim = animator.Get()) anim->SetTrigger("TakeDamage");
  if (currentHealth > 0) return;
  Die();
}

void Health::Kill() {
  if (currentHealth <= 0) return;
  // Zeroed before Die, so that a Died subscriber that deals damage or kills again returns at once
  // instead of starting a second death.
  currentHealth = 0;
  if (engine::Image* bar = healthBar.Get()) bar->SetFillAmount(0);
  Die();
}

void Health::Die() {
  if (Died.HasSubscribers()) Died.Raise();
  Object().SetLayer(kDeadLayer);
  // Subscribers and the layer change come before this check and so follow every death. A character
  // enabled again after dying has its points back but goes no further than here the next time.
  if (alreadyDied) return;
  alreadyDied = true;
  // An empty bar floating over a body (or over the void it fell into) says nothing: its panel goes.
  if (engine::Image* bar = healthBar.Get()) {
    if (engine::Canvas* panel = bar->Object().GetComponentInParent<engine::Canvas>())
      panel->Object().SetActive(false);
  }
  if (enemyHealth) {
    engine::Require(GetComponent<engine::OffScreenIndicator>(), "OffScreenIndicator").SetEnabled(false);
    // The training level's dummy dies with no match around it: nothing to count, nothing wrong.
    if (MatchReferee* match = gameManager.Get()) {
      match->EnemyDied();
    } else {
      engine::LogMessage("Health on ", Object().Path(), ": no match controller counts this enemy's death");
    }
    SoundManager::soundManager->EnemyDiedSound();
  } else {
    StartSequence(DeactivateAfterTime(), "DeactivateAfterTime");
    gameManager->PlayerLose();
  }
}

engine::Sequence Health::DeactivateAfterTime() {
  engine::Require(GetComponent<RagdolMaintainer>(), "RagdolMaintainer").TurnOnRagdoll();
  co_await engine::Seconds{kRagdollToSound};
  SoundManager::soundManager->PlayPlayerDeath();
  co_await engine::Seconds{kSoundToDisappear};
  // Comes last because deactivating the owner also ends its sequences; any step placed after it
  // could be lost.
  Object().SetActive(false);
}

void Health::Upgrade(float upgradeAmount) {
  // The level multiplies incoming damage, so a negative amount makes the character tougher: 1 and
  // -0.1 give 0.9, and a hit of 50 then costs 45.
  upgradeLevel += upgradeAmount;
  saved_keys::PlayerUpgradeLevel().Write(upgradeLevel);
}

void Health::Register(engine::TypeRegistry& r) {
  r.Register<Health>(kTypeName)
      .Field("maxHealth", &Health::maxHealth)
      .Field("healthBar", &Health::healthBar)
      .Field("animator", &Health::animator)
      .Field("enemyHealth", &Health::enemyHealth)
      .Field("gameManager", &Health::gameManager)  // taken on the first frame; named in the log when missing
      .Operation("TakeDamage", &Health::TakeDamage)
      .Operation("Kill", &Health::Kill)
      .Operation("Upgrade", &Health::Upgrade)
      .Operation("EnableRandomSkin", &Health::EnableRandomSkin)
      .Operation("DeactivateAfterTime", &Health::DeactivateAfterTime);
}

}  // namespace game
