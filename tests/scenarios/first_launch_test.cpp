// A first launch through the executable, headless: with no preferences the game opens the training level;
// the bot walks, throws at the crates, sees the completion panel and taps "Play", which leads on to "Hexagon"
// and a whole match there. The next run with the same preferences opens the level, not the training. A
// scripted walk and throw completes it too; "Retry" starts it over, the skip control leaves it, and the main
// menu opens it again. The keys and the pause button pause it, and the pause panel restarts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "tests/scenarios/run_blastyard.h"
#include "tests/scenarios/trace_events.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using scenarios::Where;

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("blastyard_first_" + std::to_string(::getpid()) + "_" + name);
}

struct LaunchRun {
  scenarios::RunResult result;
  std::vector<Json> trace;
  Json report;  ///< the one-line report, the last line of output that parses as an object with a scene
};

LaunchRun RunWithTrace(const std::string& arguments, const fs::path& trace) {
  LaunchRun run;
  run.result = scenarios::RunBlastyard("--headless --trace " + trace.string() + " " + arguments);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) run.trace.push_back(Json::parse(line, nullptr, false));
  std::size_t from = 0;
  const std::string& out = run.result.output;
  while (from < out.size()) {
    const std::size_t end = out.find('\n', from);
    const Json line = Json::parse(out.substr(from, end - from), nullptr, false);
    if (line.is_object() && line.contains("scene")) run.report = line;
    from = end == std::string::npos ? out.size() : end + 1;
  }
  return run;
}

std::vector<std::string> Scenes(const std::vector<Json>& trace) {
  std::vector<std::string> names;
  for (std::size_t i : Where(trace, {{"ev", "scene"}})) names.push_back(trace[i]["name"].get<std::string>());
  return names;
}

class FirstLaunch : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const fs::path& p : {prefs, trace, script}) fs::remove(p);
    fs::remove(prefs.string() + "-wal");
    fs::remove(prefs.string() + "-shm");
  }
  const fs::path prefs = TempPath("prefs.db");  // absent: a fresh install
  const fs::path trace = TempPath("trace.jsonl");
  const fs::path script = TempPath("script.txt");
};

TEST_F(FirstLaunch, TheBotFinishesTheTrainingThenPlaysHexagonAndTheNextRunOpensTheLevel) {
  const LaunchRun first = RunWithTrace("--bot --seed 5 --prefs " + prefs.string(), trace);
  ASSERT_EQ(first.result.exitCode, 0) << first.result.output;
  const std::vector<Json>& t = first.trace;
  const std::vector<std::string> scenes = Scenes(t);
  ASSERT_GE(scenes.size(), 2u) << first.result.output;
  EXPECT_EQ(scenes[0], "Training");
  EXPECT_EQ(scenes[1], "Hexagon");

  // Walked until the bomb came, then threw: the panels in their order, then the crates down.
  // The walk panel is up from the start: it goes when the walking starts.
  const std::vector<std::size_t> walk =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/MoveCanvas"}, {"active", false}});
  const std::vector<std::size_t> aim =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/AimCanvas"}, {"active", true}});
  const std::vector<std::size_t> throws = Where(t, {{"ev", "sound"}, {"clip", "ThrowSound"}});
  const std::vector<std::size_t> complete =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/TrainingComplete"}, {"active", true}});
  const std::vector<std::size_t> seen = Where(t, {{"ev", "pref"}, {"key", "TrainingSeen"}, {"int", 1}});
  const std::vector<std::size_t> play =
      Where(t, {{"ev", "tap"}, {"path", "/Canvas/TrainingComplete/Card/Play"}});
  const std::vector<std::size_t> hexagon = Where(t, {{"ev", "scene"}, {"name", "Hexagon"}});
  ASSERT_FALSE(walk.empty());
  ASSERT_FALSE(aim.empty());
  ASSERT_FALSE(throws.empty());
  ASSERT_FALSE(complete.empty()) << "the crates were not all burnt";
  ASSERT_FALSE(seen.empty());
  ASSERT_EQ(play.size(), 1u);
  EXPECT_LT(walk.front(), aim.front());
  EXPECT_LT(aim.front(), throws.front());
  EXPECT_LT(throws.front(), complete.front());
  EXPECT_LE(seen.front(), complete.front()) << "counted as seen when the panel shows";
  EXPECT_LT(complete.front(), play.front());
  EXPECT_LT(play.front(), hexagon.front());
  // The first bomb came after the walking time, not before.
  EXPECT_GE(t[throws.front()]["t"].get<double>(), 3.0);
  // On to a whole match on Hexagon, which the report describes.
  EXPECT_FALSE(Where(t, {{"ev", "call"}, {"op", "UIManager.StartGame"}}).empty());
  EXPECT_EQ(first.report["scene"], "Hexagon");
  EXPECT_NE(first.report["outcome"], "none") << first.result.output;
  EXPECT_EQ(first.report["errors"], 0) << first.result.output;

  // The same preferences, no --scene: the level, not the training.
  const LaunchRun second = RunWithTrace("--seconds 0.5 --prefs " + prefs.string(), trace);
  ASSERT_EQ(second.result.exitCode, 0) << second.result.output;
  ASSERT_FALSE(Scenes(second.trace).empty());
  EXPECT_EQ(Scenes(second.trace)[0], "Hexagon");
  // --scene still decides, the training included.
  const LaunchRun named = RunWithTrace("--seconds 0.5 --scene Training --prefs " + prefs.string(), trace);
  ASSERT_EQ(named.result.exitCode, 0) << named.result.output;
  ASSERT_FALSE(Scenes(named.trace).empty());
  EXPECT_EQ(Scenes(named.trace)[0], "Training");
}

TEST_F(FirstLaunch, AScriptedTrainingCompletesRetriesSkipsAndTheMenuOpensItAgain) {
  std::ofstream(script) << R"(# walk side to side past the walking time, face the crates, let go
0.5  stick 1 0
1.5  stick -1 0
3.5  stick 1 0
4.1  stick 0 1
4.5  stick 0 0
8.0  tap /Canvas/TrainingComplete/Card/Retry
8.5  tap /Canvas/Skip
9.5  tap /Canvas/MainMenu/SideRight/Training
10.5 quit
)";
  const LaunchRun run = RunWithTrace("--prefs " + prefs.string() + " --script " + script.string(), trace);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const std::vector<Json>& t = run.trace;
  EXPECT_EQ(Scenes(t), (std::vector<std::string>{"Training", "Training", "Hexagon", "Training"}));
  const std::vector<std::size_t> scenes = Where(t, {{"ev", "scene"}});
  ASSERT_EQ(scenes.size(), 4u);
  EXPECT_EQ(t[scenes[1]]["index"], t[scenes[0]]["index"]) << "Retry reloads by build index";
  // One throw, after the walking time: the bomb comes only from walking, and the release throws it.
  const std::vector<std::size_t> throws = Where(t, {{"ev", "sound"}, {"clip", "ThrowSound"}});
  ASSERT_EQ(throws.size(), 1u);
  EXPECT_NEAR(t[throws[0]]["t"].get<double>(), 4.5, 0.1);
  // Every crate burnt by that throw: the panel a second after the last one.
  const std::vector<std::size_t> complete =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/TrainingComplete"}, {"active", true}});
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_LT(complete[0], scenes[1]);
  EXPECT_FALSE(Where(t, {{"ev", "pref"}, {"key", "TrainingSeen"}, {"int", 1}}).empty());
  EXPECT_TRUE(Where(t, {{"ev", "log"}, {"level", "error"}}).empty()) << run.result.output;
  // Seen: the next start is the level.
  const LaunchRun next = RunWithTrace("--seconds 0.5 --prefs " + prefs.string(), trace);
  ASSERT_FALSE(Scenes(next.trace).empty());
  EXPECT_EQ(Scenes(next.trace)[0], "Hexagon");
}

// The script's clock runs on through a pause, the game's stands still: the panel is up for a second of frames
// at one game time.
TEST_F(FirstLaunch, TheTrainingPausesOnTheKeysAndItsButtonAndRestartsFromThePanel) {
  std::ofstream(script) << R"(0.5 stick 1 0
1.0 key escape
2.0 key back
2.5 tap /Canvas/PauseButton
3.0 tap /Canvas/PausePanel/Card/Restart
3.5 quit
)";
  const LaunchRun run = RunWithTrace("--prefs :memory: --script " + script.string(), trace);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const std::vector<Json>& t = run.trace;
  EXPECT_EQ(Scenes(t), (std::vector<std::string>{"Training", "Training"}));
  const std::vector<std::size_t> shown =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/PausePanel"}, {"active", true}});
  const std::vector<std::size_t> hidden =
      Where(t, {{"ev", "active"}, {"path", "/Canvas/PausePanel"}, {"active", false}});
  ASSERT_EQ(shown.size(), 2u) << "Escape, then the pause button";
  ASSERT_EQ(hidden.size(), 2u) << "the back key, then Restart";
  EXPECT_EQ(t[shown[0]]["t"], t[hidden[0]]["t"]) << "game time stands still";
  EXPECT_GE(t[hidden[0]]["f"].get<int>() - t[shown[0]]["f"].get<int>(), 59);
  EXPECT_NEAR(t[shown[0]]["t"].get<double>(), 1.0, 0.05);
  const std::vector<std::size_t> restart = Where(t, {{"ev", "call"}, {"op", "PauseMenu.Restart"}});
  const std::vector<std::size_t> scenes = Where(t, {{"ev", "scene"}});
  ASSERT_EQ(restart.size(), 1u);
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_LT(shown[1], restart[0]);
  EXPECT_LT(restart[0], scenes[1]);
  EXPECT_EQ(t[scenes[1]]["index"], t[scenes[0]]["index"]) << "the training again, by build index";
  EXPECT_EQ(run.report["errors"], 0) << run.result.output;
}

}  // namespace
