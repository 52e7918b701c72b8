#pragma once
// The game's run: the App's loop with the preferences store, the trace, scripted input, the bot, the
// rewarded-video panel and the exit report hooked in.

#include <chrono>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/bot.h"
#include "app/exit_report.h"
#include "app/replay.h"
#include "app/script.h"
#include "app/trace.h"

namespace app {

class GameApp final : public App {
 public:
  static constexpr double kHeadlessLimit =
      300;  ///< s of game time a headless run without --seconds lasts at most
  /// s of the run's clock a headless run without --seconds stays paused, with no script line left to resume
  /// it, before it ends: nothing else can press Resume there (a headless run has no window to refocus).
  static constexpr double kHeadlessPauseLimit = 5;

  explicit GameApp(AppOptions options);
  ~GameApp() override;

  /// Checks the paths (a preferences path that is no regular file, a trace, replay or screenshot over a file
  /// the game reads), reads the script or the replay (whose start replaces the options) and opens the trace
  /// and replay files; an error here is a usage error (exit code 2).
  [[nodiscard]] engine::Status Prepare();

 protected:
  bool OnWorldCreated() override;
  bool OnStarted() override;
  double OnBeforeFrame(double dt) override;
  bool OnAfterFrame() override;
  int OnFinished(int exitCode) override;
  /// The training level on a first launch, else the level last started from the level selection, else the
  /// first level.
  std::string StartSceneName() override;

 private:
  [[nodiscard]] double WallSeconds() const;
  /// Without --seconds the run stops by itself after a match (headless runs, a bot in a browser page).
  [[nodiscard]] bool EndsOnItsOwn() const;

  std::string prefsPath_;  ///< the store's file, or ":memory:"
  std::optional<Script> script_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<ScriptPlayer> scriptPlayer_;
  std::unique_ptr<Bot> bot_;
  std::unique_ptr<ExitReport> report_;
  std::optional<Replay> replay_;  ///< read in Prepare, played from OnWorldCreated
  std::unique_ptr<ReplayPlayer> replayPlayer_;
  std::unique_ptr<Recorder> recorder_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::optional<double> pausedSince_;  ///< the run's clock when the match last paused, while it stays paused
};

}  // namespace app
