#pragma once
// The one line of JSON a run prints on standard output at exit, and the match state it needs, watched frame
// by frame because a reload replaces the match controller that held it:
//
//   {"scene":"Hexagon","outcome":"won","kills":4,"enemies":4,"coins":260,"game_seconds":41.2,"frames":2472,
//    "wall_seconds":0.31,"errors":0}
//
// A windowed run adds "fps" (its frames per second) after "wall_seconds".
//
// It also knows the moments a headless run without --seconds stops at: the level loaded again after a match
// has ended, and the end panel's decline control shown.

#include <optional>
#include <string>

#include "engine/core/json.h"
#include "engine/core/world.h"

namespace app {

class ExitReport final : public engine::WorldObserver {
 public:
  explicit ExitReport(engine::World& world);
  ~ExitReport() override;
  ExitReport(const ExitReport&) = delete;
  ExitReport& operator=(const ExitReport&) = delete;

  /// Reads the match controller and the screen controller; after each World::Frame.
  void AfterFrame();
  void OnSceneLoaded(const std::string& name, int buildIndex) override;

  /// "won", "lost" or "none" (no match decided in this run).
  /// The outcome, kills and enemies describe the last match the match controller decided; before any match
  /// is decided, the latest match that started.
  [[nodiscard]] const std::string& Outcome() const { return outcome_; }
  [[nodiscard]] int Kills() const { return kills_; }
  [[nodiscard]] int Enemies() const { return enemies_; }
  /// A match ended and a scene has loaded since.
  [[nodiscard]] bool ReloadedAfterMatch() const { return reloadedAfterMatch_; }
  /// The end panel's decline control has been shown.
  [[nodiscard]] bool DeclineShown() const { return declineShown_; }

  /// A windowed run's frame rate and the frames it was measured over.
  struct FrameRate {
    double fps = 0;
    long long frames = 0;
  };
  /// The report; `wallSeconds` is the run's real time, `rate` a windowed run's frame rate (reported as "fps"
  /// and "fps_frames" when given).
  [[nodiscard]] engine::Json Build(double wallSeconds, std::optional<FrameRate> rate = std::nullopt) const;
  [[nodiscard]] std::string Line(double wallSeconds, std::optional<FrameRate> rate = std::nullopt) const;

 private:
  engine::World& world_;
  std::string outcome_ = "none";
  int kills_ = 0;
  int enemies_ = 0;
  bool matchEnded_ = false;  ///< some match has been decided
  bool reloadedAfterMatch_ = false;
  bool declineShown_ = false;
};

}  // namespace app
