// The level selection through the executable, headless and scripted: open the level window, buy the second
// level, play it (saved, then loaded by name), and a second run with the same preferences starts on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/prefs/preferences.h"
#include "tests/scenarios/run_blastyard.h"
#include "tests/scenarios/trace_events.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using scenarios::Where;

// The process id in the name keeps test processes running at the same time off each other's files.
fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("blastyard_levels_" + std::to_string(::getpid()) + "_" + name);
}

// Runs the executable and returns its trace as one parsed event per line, in file order, so an
// index into the vector also tells which event came first. The run's exit code and output go out
// through `result`.
std::vector<Json> RunWithTrace(const std::string& arguments, const fs::path& trace,
                               scenarios::RunResult& result) {
  result = scenarios::RunBlastyard("--headless --trace " + trace.string() + " " + arguments);
  std::vector<Json> events;
  std::ifstream in(trace);
  // With exceptions off, a line that is not valid JSON becomes a discarded value instead of ending
  // the test, and later events keep their line positions.
  for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line, nullptr, false));
  return events;
}

// Three runs share one preferences file, so their order matters: the first buys and saves the
// level, and the other two start from what it left.
TEST(LevelSelect, UnlockPlayAndTheNextRunStartsOnThatLevel) {
  const fs::path prefs = TempPath("prefs.db");
  const fs::path script = TempPath("script.txt");
  const fs::path trace = TempPath("trace.jsonl");
  {
    // Enough for exactly one unlock.
    std::unique_ptr<engine::Preferences> store = engine::OpenPreferences(prefs.string());
    store->SetInt("Coins", 1000);
    // The store goes out of scope right after the save, before the executable opens the same file.
    store->Save();
  }
  // The stream is a temporary, destroyed at the end of this statement, so the script is complete
  // on disk before the run reads it.
  std::ofstream(script)
      << R"(# sound off in the settings; the level window: to the second level, buy it, play it
0.2  tap /Canvas/MainMenu/Gear
0.3  tap /Canvas/MainMenu/SettingsPanel/Card/SoundSwitch
0.4  tap /Canvas/MainMenu/SettingsPanel/Card/Close
0.5  tap /Canvas/MainMenu/SideLeft/Levels
1.0  tap /Canvas/MainMenu/LevelWindow/Card/Next
1.5  tap /Canvas/MainMenu/LevelWindow/Card/Action
2.0  tap /Canvas/MainMenu/LevelWindow/Card/Action
3.0  tap /Canvas/MainMenu/Play
5.0  quit
)";
  scenarios::RunResult first;
  const std::vector<Json> events =
      RunWithTrace("--prefs " + prefs.string() + " --script " + script.string(), trace, first);
  ASSERT_EQ(first.exitCode, 0) << first.output;

  const std::vector<std::size_t> scenes = Where(events, {{"ev", "scene"}});
  // One scene at startup and one after the purchase; the exact count also makes the two indexings
  // below valid.
  ASSERT_EQ(scenes.size(), 2u) << first.output;
  EXPECT_EQ(events[scenes[0]]["name"], "Hexagon");  // coins saved: no first launch, so the first level
  EXPECT_EQ(events[scenes[1]]["name"], "Platforms");
  EXPECT_FALSE(Where(events, {{"ev", "pref"}, {"key", "Coins"}, {"int", 0}}).empty()) << "bought for 1000";
  EXPECT_FALSE(Where(events, {{"ev", "pref"}, {"key", "LevelUnlocked1"}, {"int", 1}}).empty());
  // Saved, then announced, then loaded by name.
  const std::vector<std::size_t> saved = Where(events, {{"ev", "pref"}, {"key", "LevelIndex"}, {"int", 1}});
  const std::vector<std::size_t> announced =
      Where(events, {{"ev", "log"}, {"msg", "Loading level: Platforms"}});
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_EQ(announced.size(), 1u);
  // Indices follow the trace's line order, so smaller means earlier, even for events within one
  // frame.
  EXPECT_LT(saved[0], announced[0]);
  EXPECT_LT(announced[0], scenes[1]);
  // The match on the new level started.
  EXPECT_FALSE(Where(events, {{"ev", "call"}, {"op", "UIManager.StartGame"}}).empty());
  EXPECT_TRUE(Where(events, {{"ev", "log"}, {"level", "error"}}).empty()) << first.output;

  EXPECT_EQ(Where(events, {{"ev", "flush"}}).size(), 2u) << "the sound switch, then the exit";

  // Same preferences, no --scene: the level played last, with the sound still off.
  std::ofstream(script, std::ios::trunc) << "0.2  tap /Canvas/MainMenu/Gear\n";
  scenarios::RunResult second;
  // The trace path is reused: were events appended to the first run's, the first scene found would
  // still be Hexagon.
  const std::vector<Json> again =
      RunWithTrace("--prefs " + prefs.string() + " --seconds 0.5 --script " + script.string(), trace, second);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::vector<std::size_t> start = Where(again, {{"ev", "scene"}});
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(again[start[0]]["name"], "Platforms");
  const std::vector<std::size_t> clicks = Where(again, {{"ev", "sound"}, {"clip", "ButtonSound"}});
  // A muted click is still traced, with volume 0, so the test looks for the event rather than its
  // absence.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(again[clicks[0]]["volume"], 0) << "muted in the run before";
  // --scene still decides.
  scenarios::RunResult third;
  // The store still names Platforms, so Hexagon can only come from the argument.
  const std::vector<Json> named =
      RunWithTrace("--prefs " + prefs.string() + " --seconds 0.5 --scene Hexagon", trace, third);
  ASSERT_EQ(third.exitCode, 0) << third.output;
  ASSERT_FALSE(Where(named, {{"ev", "scene"}}).empty());
  EXPECT_EQ(named[Where(named, {{"ev", "scene"}})[0]]["name"], "Hexagon");

  for (const fs::path& p : {prefs, script, trace}) fs::remove(p);
  // SQLite may leave these side files next to a database in write-ahead mode; removing one that
  // does not exist is no error.
  fs::remove(prefs.string() + "-wal");
  fs::remove(prefs.string() + "-shm");
}

}  // namespace
