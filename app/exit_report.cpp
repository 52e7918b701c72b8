#include "app/exit_report.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "game/ui/ui_manager.h"

namespace app {
namespace {

engine::Json Number(double v) { return std::isfinite(v) ? engine::Json(v) : engine::Json(nullptr); }

}  // namespace

ExitReport::ExitReport(engine::World& world) : world_(world) { world_.AddObserver(this); }

ExitReport::~ExitReport() { world_.RemoveObserver(this); }

void ExitReport::OnSceneLoaded(const std::string&, int) {
  if (matchEnded_) reloadedAfterMatch_ = true;
}

void ExitReport::AfterFrame() {
  if (const game::GameManager* gm = game::GameManager::instance.Get(); gm != nullptr && gm->Started) {
    using Outcome = game::GameManager::Outcome;
    // A decided match is described until another one is decided, with the kills it had when decided (the
    // match controller counts none after that). A match that has only started describes the run only while
    // none has been decided.
    if (gm->outcome != Outcome::None || !matchEnded_) {
      kills_ = gm->currentKilled;
      enemies_ = gm->totalEnemies;
    }
    if (gm->outcome != Outcome::None) {
      matchEnded_ = true;
      outcome_ = gm->outcome == Outcome::Won ? "won" : "lost";
    }
  }
  if (const game::UIManager* ui = game::UIManager::instance.Get()) {
    const engine::SceneObject* decline = ui->Nothanks.Get();
    if (decline != nullptr && decline->ActiveInHierarchy()) declineShown_ = true;
  }
}

engine::Json ExitReport::Build(double wallSeconds, std::optional<FrameRate> rate) const {
  engine::Json j = engine::Json::object();
  j["scene"] = world_.ActiveScene().name;
  j["outcome"] = outcome_;
  j["kills"] = kills_;
  j["enemies"] = enemies_;
  j["coins"] = game::saved_keys::Coins().Read();
  j["game_seconds"] = Number(world_.UnscaledTime());
  j["frames"] = world_.FrameCount();
  j["wall_seconds"] = Number(wallSeconds);
  if (rate) {
    j["fps"] = Number(rate->fps);
    j["fps_frames"] = rate->frames;
  }
  j["errors"] = engine::Log::ErrorCount();
  return j;
}

std::string ExitReport::Line(double wallSeconds, std::optional<FrameRate> rate) const {
  // The JSON type keeps insertion order, so the keys come out as documented.
  return Build(wallSeconds, rate).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

}  // namespace app
