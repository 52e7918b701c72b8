// The game as a player gets it in a real window: the bot plays "Hexagon" in an X11 window of a virtual
// display (Xvfb) with Mesa's software GL, the process pinned to two cores (taskset, and two llvmpipe
// threads), drawing as fast as it can (--uncapped) for 20 s of game time at a fixed step (--fixed-step: the
// same 1200 frames every run, whatever each took, so that two builds are measured on the same pictures); the
// figure is the run's frames per second from its exit report. Skipped with a message when Xvfb or taskset is
// missing (scripts/setup installs them for benchmarks).
//
//   build/bench/bench/bench_render_window_bench
//
//   fps_window_540x960_2cores    frames per second at the phone's size
//   fps_window_1080x1920_2cores  the same at twice the size each way
//   cpu_ms_per_frame_window_540x960, cpu_ms_per_frame_window_1080x1920
//                                the processor time of those runs (every thread of the process) per frame
//   fps_window_1080x1920_end_screen_2cores
//                                the same over a match's end panel and its rewarded video (the 6 s after
//                                seed 6's defeat, timed by the game itself with --fps-from)
//   first_frame_ms               from the start of the process to the first frame in the window (540 x 960),
//                                the median of five short runs of their own (one run is too noisy to judge)
//   first_frame_best_ms          the fastest of those five
//   first_frame_cold_ms          the same median with the driver's shader cache off, as on a machine's very
//                                first launch: the software GL compiles every shader state the frame draws
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

/// A virtual X display of its own, stopped when this goes.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int n = 90; n < 140; ++n) {
      if (Exists("/tmp/.X" + std::to_string(n) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      const std::string display = ":" + std::to_string(n);
      pid_ = fork();
      if (pid_ == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1200x2000x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100 && !Exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (Exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        name_ = display;
        return;
      }
      Stop();
    }
  }
  ~VirtualDisplay() { Stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string name_;
};

struct WindowRun {
  double fps = 0;            ///< the exit report's
  double fpsFrames = 0;      ///< the frames that rate counts
  double firstFrameMs = 0;   ///< from the start of the process to the first frame in the window
  double cpuMsPerFrame = 0;  ///< the process's processor time (every thread: game, GL, rasteriser) a frame
};

/// What one windowed run plays.
struct WindowPlan {
  int width = 540;
  int height = 960;
  double seconds = 20;     ///< of game time
  bool coldCache = false;  ///< Mesa's on-disk shader cache off
  int seed = 3;
  double fpsFrom = 0;  ///< s of game time from which the game measures its frame rate
};

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

/// The number in `line` just after `key`, if the key is there.
std::optional<double> NumberAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::atof(line.c_str() + at + key.size());
}

/// One windowed run, or none when it failed.
std::optional<WindowRun> RunWindow(const std::string& display, const WindowPlan& plan) {
  char timesText[64];
  std::snprintf(timesText, sizeof timesText, "--seconds %g --fps-from %g", plan.seconds, plan.fpsFrom);
  const int width = plan.width, height = plan.height;
  const std::string command =
      std::string(plan.coldCache ? "MESA_SHADER_CACHE_DISABLE=true " : "") + "DISPLAY=" + display +
      " LP_NUM_THREADS=2 taskset -c 0,1 " BLASTYARD_GAME_BINARY
      " --scene Hexagon --bot --prefs :memory: --seed " +
      std::to_string(plan.seed) + " --uncapped --fixed-step --fps " + timesText + " --width " +
      std::to_string(width) + " --height " + std::to_string(height) + " 2>&1";
  const double cpuBefore = ChildrenCpuSeconds();
  FILE* run = popen(command.c_str(), "r");
  if (run == nullptr) return std::nullopt;
  std::optional<double> fps;
  double frames = 0, fpsFrames = 0;
  double firstFrameMs = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, run) != nullptr) {
    const std::string s(line);
    if (s.find("[message] fps ") != std::string::npos) std::printf("%dx%d: %s", width, height, line);
    constexpr const char* kFirst = "first frame shown ";
    if (const std::optional<double> ms = NumberAfter(s, kFirst)) {
      std::printf("%dx%d: %s", width, height, line);
      firstFrameMs = *ms;
    }
    if (const std::optional<double> v = NumberAfter(s, "\"fps\":")) fps = v;
    frames = NumberAfter(s, "\"frames\":").value_or(frames);
    fpsFrames = NumberAfter(s, "\"fps_frames\":").value_or(fpsFrames);
  }
  const int status = pclose(run);
  if (status != 0) {
    std::fprintf(stderr, "the windowed run at %dx%d failed (status %d)\n", width, height, status);
    return std::nullopt;
  }
  if (!fps) return std::nullopt;
  const double cpu = ChildrenCpuSeconds() - cpuBefore;
  return WindowRun{*fps, fpsFrames, firstFrameMs, frames > 0 ? cpu * 1000 / frames : 0};
}

}  // namespace

int main() {
  if (!OnPath("Xvfb") || !OnPath("taskset")) {
    std::puts("window benchmark skipped: Xvfb or taskset is not installed (scripts/setup installs xvfb)");
    return 0;
  }
  const VirtualDisplay display;
  if (display.Name().empty()) {
    std::puts("window benchmark skipped: no virtual display could be started");
    return 0;
  }
  const std::optional<WindowRun> small = RunWindow(display.Name(), {});
  const std::optional<WindowRun> large = RunWindow(display.Name(), {.width = 1080, .height = 1920});
  if (small) std::printf("figure fps_window_540x960_2cores %.1f fps\n", small->fps);
  if (large) std::printf("figure fps_window_1080x1920_2cores %.1f fps\n", large->fps);
  // The work behind those frames, which a busy machine disturbs less than their rate.
  if (small) std::printf("figure cpu_ms_per_frame_window_540x960 %.2f ms\n", small->cpuMsPerFrame);
  if (large) std::printf("figure cpu_ms_per_frame_window_1080x1920 %.2f ms\n", large->cpuMsPerFrame);
  // The end of a match at the larger size: seed 6 loses at 20.08 s of game time, and the end panel, its
  // rewarded video (3 s), the panel again, the level's reload and the next match's start fill the next 6 s
  // (360 frames at the fixed step). The game times them itself: the difference of a run to the defeat and a
  // run to the end was as noisy as the whole runs' wall times.
  const std::optional<WindowRun> ended = RunWindow(
      display.Name(), {.width = 1080, .height = 1920, .seconds = 26.08, .seed = 6, .fpsFrom = 20.08});
  if (ended) {
    std::printf("figure fps_window_1080x1920_end_screen_2cores %.1f fps (over %.0f frames)\n", ended->fps,
                ended->fpsFrames);
  }
  // The first frame from short runs of their own, after the long ones have warmed the files' cache.
  auto firstFrames = [&](bool coldCache) {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      const std::optional<WindowRun> run =
          RunWindow(display.Name(), {.seconds = 0.3, .coldCache = coldCache});
      if (run && run->firstFrameMs > 0) ms.push_back(run->firstFrameMs);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
  };
  const std::vector<double> warm = firstFrames(false);
  if (warm.size() == 5) {
    std::printf("figure first_frame_ms %.0f ms\n", warm[2]);
    std::printf("figure first_frame_best_ms %.0f ms\n", warm[0]);
  }
  const std::vector<double> cold = firstFrames(true);
  if (cold.size() == 5) std::printf("figure first_frame_cold_ms %.0f ms\n", cold[2]);
  return small && large && ended && warm.size() == 5 && cold.size() == 5 ? 0 : 1;
}
