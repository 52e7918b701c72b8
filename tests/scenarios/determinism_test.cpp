// Whole runs repeat exactly: the same seed and the same input give the same trace, byte for byte (physics,
// sequences, the bot's choices, sounds, taps and the end screen all feed it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scenarios/run_blastyard.h"

namespace {

namespace fs = std::filesystem;

/// The trace of one run with `arguments` (headless unless `environment` is given, then in a window);
/// fails the test when the run does.
std::string TraceOf(const std::string& arguments, const std::string& name,
                    const std::string& environment = {}) {
  const fs::path path = fs::temp_directory_path() / ("blastyard_" + std::to_string(::getpid()) + "_" + name);
  const scenarios::RunResult run =
      scenarios::RunBlastyard((environment.empty() ? "--headless " : "") +
                                  std::string("--prefs :memory: --trace ") + path.string() + " " + arguments,
                              environment);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  fs::remove(path);
  return bytes.str();
}

TEST(WholeRun, TheSameSeedGivesTheSameTraceAndAnotherSeedAnother) {
  for (const char* scene : {"Hexagon", "Platforms"}) {
    SCOPED_TRACE(scene);
    const std::string args = std::string("--bot --scene ") + scene + " --seed ";
    const std::string first = TraceOf(args + "3", "first.jsonl");
    ASSERT_GT(first.size(), 1000u) << "a whole match leaves a long trace";
    EXPECT_EQ(first, TraceOf(args + "3", "second.jsonl"));
    EXPECT_NE(first, TraceOf(args + "4", "other.jsonl"));
  }
  // A first launch: the training, then the match it leads to.
  const std::string launch = TraceOf("--bot --seed 3", "launch_first.jsonl");
  ASSERT_NE(launch.find("\"name\":\"Training\""), std::string::npos);
  EXPECT_EQ(launch, TraceOf("--bot --seed 3", "launch_second.jsonl"));
}

TEST(WholeRun, TheSameScriptedInputGivesTheSameTrace) {
  const fs::path script =
      fs::temp_directory_path() / ("blastyard_" + std::to_string(::getpid()) + "_input.txt");
  std::ofstream(script) << "0.5 tap /Canvas/MainMenu/Play\n"
                           "1.5 stick 1 0\n"
                           "2.5 stick 0 0\n"
                           "3.0 stick 0 1\n"
                           "4.0 stick 0 0\n";
  const std::string args = "--seed 9 --seconds 8 --scene Hexagon --script " + script.string();
  const std::string first = TraceOf(args, "script_first.jsonl");
  EXPECT_EQ(first, TraceOf(args, "script_second.jsonl"));
  EXPECT_NE(first.find("/Canvas/MainMenu/Play"), std::string::npos) << "the script's tap is in the trace";
  fs::remove(script);
}

TEST(WholeRun, AWindowAtAFixedStepPlaysTheFramesOfAHeadlessRun) {
  // Drawn as fast as it goes, a window's frames take whatever they take; at a fixed step its game still
  // advances as a headless run's does, so the two traces agree but for the window's and the audio
  // device's start-up lines.
  auto withoutStartUp = [](const std::string& trace) {
    std::istringstream lines(trace);
    std::string kept, line;
    while (std::getline(lines, line)) {
      const bool startUp = line.find("\"ev\":\"log\"") != std::string::npos &&
                           (line.find("\"msg\":\"window ") != std::string::npos ||
                            line.find("audio device") != std::string::npos);
      if (!startUp) kept += line + "\n";
    }
    return kept;
  };
  const std::string args = "--bot --scene Hexagon --seed 3 --seconds 4";
  const std::string window =
      TraceOf(args + " --uncapped --fixed-step", "window.jsonl", "env -u DISPLAY SDL_VIDEODRIVER=offscreen");
  ASSERT_NE(window.find("\"msg\":\"window "), std::string::npos) << "the run opened a window";
  EXPECT_EQ(withoutStartUp(window), TraceOf(args, "headless.jsonl"));
}

TEST(WholeRun, AWindowMeasuresItsFrameRateFromTheGameTimeAsked) {
  // 2 s at 60 frames a game second: the whole run's frames after the first, or the last half second's.
  auto framesTimed = [](const std::string& fps) -> long long {
    const scenarios::RunResult run = scenarios::RunBlastyard(
        "--bot --scene Hexagon --seed 3 --seconds 2 --prefs :memory: --uncapped --fixed-step " + fps,
        "env -u DISPLAY SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t at = run.output.find("\"fps_frames\":");
    EXPECT_NE(run.output.find("\"fps\":"), std::string::npos) << run.output;
    return at == std::string::npos ? -1 : std::atoll(run.output.c_str() + at + 13);
  };
  EXPECT_EQ(framesTimed("--fps"), 119);
  EXPECT_EQ(framesTimed("--fps-from 1.5"), 30);
}

}  // namespace
