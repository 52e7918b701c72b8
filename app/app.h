#pragma once
// One run of the game: registers the engine's and the game's types, opens the window (or, headless, nothing
// but an offscreen GL context when a screenshot is asked for), installs the renderer and the audio device,
// loads the first scene and runs World::Frame until the window closes, --seconds have passed or the
// screenshot is written.
//
// Later tools (a bot, scripted input, a trace, the exit report) hook in through the virtual steps below.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/exit_report.h"
#include "app/frame_timer.h"
#include "engine/core/world.h"
#include "engine/platform/frame_pacer.h"

namespace app {

class App {
 public:
  explicit App(AppOptions options);
  virtual ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Runs to the end; returns the process exit code (0 fine, 1 a failure that was reported).
  [[nodiscard]] int Run();

  // The same run in three steps, for a host that calls each frame itself (a browser page, once per display
  // refresh): Run is Start, then Step until it returns false, then Finish.
  /// Sets everything up and loads the first scene; false: the run failed to start (already logged; exit
  /// code 1, no Step or Finish).
  [[nodiscard]] bool Start();
  /// One frame: events, World::Frame, presenting it; false once the run is over.
  [[nodiscard]] bool Step();
  /// After the last Step: the exit code.
  [[nodiscard]] int Finish();

  [[nodiscard]] engine::World& GetWorld() { return *world_; }
  [[nodiscard]] const AppOptions& Options() const { return options_; }
  /// Frames per second in a window, over the run or from `--fps-from` on; none headless.
  [[nodiscard]] std::optional<ExitReport::FrameRate> WindowFps() const;

 protected:
  /// Before Run: a replay sets the options it recorded.
  [[nodiscard]] AppOptions& MutableOptions() { return options_; }
  /// Once the world exists, before the platform starts and the first scene loads (observers that must see
  /// that load attach here); false stops the run (code 1).
  virtual bool OnWorldCreated() { return true; }
  /// After the platform is up and the first scene is loaded, before the first frame; false stops the run
  /// (code 1).
  virtual bool OnStarted() { return true; }
  /// Before each World::Frame, with the frame time the platform measured (1/60 s headless); returns the
  /// frame time to run (a replay gives the recorded one).
  virtual double OnBeforeFrame(double dt) { return dt; }
  /// After each World::Frame; return true to end the run.
  virtual bool OnAfterFrame() { return false; }
  /// Once, after the last frame, with the exit code so far; returns the final one.
  virtual int OnFinished(int exitCode) { return exitCode; }
  /// The scene of the build list to start on when the command line names none; empty: the first one.
  [[nodiscard]] virtual std::string StartSceneName() { return {}; }

 private:
  bool StartPlatform();
  /// The scene a run starts with: its file and build index (-1 for a file outside the build list).
  struct FirstScene {
    std::string path;
    int buildIndex = -1;
  };
  /// From the options (or the game's choice); none, with the reason logged, when there is none.
  [[nodiscard]] std::optional<FirstScene> ChooseFirstScene();
  bool LoadFirstScene(const FirstScene& scene);
  [[nodiscard]] bool Finished() const;

  /// The window, its GL context and real input; empty headless without a screenshot (and in headless-only
  /// builds).
  struct Platform;

  AppOptions options_;
  // The platform (its GL context) outlives the world, whose renderer holds GL objects.
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<engine::World> world_;
  // Both read only where SDL is built in (not in a headless-only build).
  [[maybe_unused]] bool screenshotAsked_ = false;
  FrameTimer frameTimer_;
  engine::FramePacer pacer_;
  std::chrono::steady_clock::time_point created_;
  [[maybe_unused]] bool presented_ = false;  ///< a frame has reached the window
  // What start-up left for first use (sprites to paint), done once the first frame is shown: on a thread of
  // its own, else one job a frame on this one.
  void StartDeferredWork();
  void StopDeferredWork();
  std::vector<std::function<void()>> deferred_;
  std::size_t deferredNext_ = 0;  ///< the next job for this thread, when there is no worker
  std::thread deferredWorker_;
  std::atomic<bool> stopDeferred_{false};
};

}  // namespace app
