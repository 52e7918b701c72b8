// Whole matches through the executable, headless: the bot's match on each level, and a scripted run whose
// trace shows the hand-over from the menu, a throw and the end screen's timeline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "tests/scenarios/run_blastyard.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

constexpr double kFrame = 1.0 / 60.0;  ///< s, the headless frame

struct GameRun {
  scenarios::RunResult result;
  Json report;              ///< the exit line
  std::vector<Json> trace;  ///< one event a line
};

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("blastyard_" + std::to_string(::getpid()) + "_" + name);
}

GameRun RunGame(const std::string& arguments, const std::string& name) {
  const fs::path tracePath = TempPath(name + ".jsonl");
  GameRun run;
  run.result =
      scenarios::RunBlastyard("--headless --prefs :memory: --trace " + tracePath.string() + " " + arguments);
  // The report is the last line that parses as an object with a scene.
  std::size_t end = run.result.output.size();
  while (end > 0) {
    const std::size_t start = run.result.output.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const Json line = Json::parse(run.result.output.substr(from, end - from), nullptr, false);
    if (line.is_object() && line.contains("scene")) {
      run.report = line;
      break;
    }
    if (start == std::string::npos) break;
    end = start;
  }
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) run.trace.push_back(Json::parse(line, nullptr, false));
  fs::remove(tracePath);
  return run;
}

/// The first event matching every key of `what` at or after game time `from`; null when none.
const Json* Find(const std::vector<Json>& trace, const Json& what, double from = 0) {
  for (const Json& e : trace) {
    if (!e.is_object() || e.value("t", -1.0) < from - 1e-9) continue;
    bool match = true;
    for (auto it = what.begin(); it != what.end() && match; ++it)
      match = e.contains(it.key()) && e[it.key()] == *it;
    if (match) return &e;
  }
  return nullptr;
}

int LastCoins(const std::vector<Json>& trace) {
  int coins = 0;
  for (const Json& e : trace)
    if (e.value("ev", "") == "pref" && e.value("key", "") == "Coins") coins = e.value("int", 0);
  return coins;
}

class BotMatch : public ::testing::TestWithParam<scenarios::Level> {};

TEST_P(BotMatch, EndsInAnOutcomeWithConsistentKillsCoinsAndTrace) {
  const std::string scene = GetParam().name;
  const GameRun run = RunGame("--bot --seed 7 --scene " + scene, "bot_" + scene);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_TRUE(run.report.is_object()) << run.result.output;
  const Json& r = run.report;
  EXPECT_EQ(r["scene"], scene);
  EXPECT_EQ(r["errors"], 0) << run.result.output;
  const std::string outcome = r["outcome"];
  ASSERT_TRUE(outcome == "won" || outcome == "lost") << r.dump();
  EXPECT_GE(r["enemies"].get<int>(), 4);
  if (outcome == "won") {
    EXPECT_EQ(r["kills"], r["enemies"]);
  } else {
    EXPECT_LE(r["kills"].get<int>(), r["enemies"].get<int>());  // enemies may still fall after the loss
  }
  EXPECT_LT(r["game_seconds"].get<double>(), 300);
  EXPECT_NEAR(r["game_seconds"].get<double>(), r["frames"].get<double>() * kFrame, 2 * kFrame);

  const std::vector<Json>& t = run.trace;
  ASSERT_NE(Find(t, {{"ev", "scene"}, {"name", scene}}), nullptr);
  const Json* play = Find(t, {{"ev", "tap"}, {"path", "/Canvas/MainMenu/Play"}});
  ASSERT_NE(play, nullptr);
  EXPECT_NE(Find(t, {{"ev", "call"}, {"op", "UIManager.StartGame"}}), nullptr);
  EXPECT_NE(Find(t, {{"ev", "sound"}, {"clip", "ButtonSound"}}), nullptr);
  EXPECT_NE(Find(t, {{"ev", "sound"}, {"clip", "ThrowSound"}}, (*play)["t"]), nullptr);
  EXPECT_NE(Find(t, {{"ev", "sound"}, {"clip", "BombExplosion"}}, (*play)["t"]), nullptr);

  // The end panel opens with the award paid; the bot's tap on the wheel runs a video whose multiplied reward
  // lands on top, and the level loads again.
  const Json* panel = Find(t, {{"ev", "active"}, {"path", "/Canvas/EndPanel"}, {"active", true}});
  ASSERT_NE(panel, nullptr);
  const Json* award = Find(t, {{"ev", "pref"}, {"key", "Coins"}}, (*panel)["t"]);
  ASSERT_NE(award, nullptr);
  const Json* wheel = Find(t, {{"ev", "tap"}, {"path", "/Canvas/EndPanel/AdWheel"}}, (*panel)["t"]);
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(Find(t, {{"ev", "ad"}, {"what", "complete"}, {"state", "completed"}}, (*wheel)["t"]), nullptr);
  const Json* reload = Find(t, {{"ev", "scene"}, {"name", scene}}, (*wheel)["t"]);
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ((*reload)["f"], r["frames"]) << "the run ends at the reload";
  EXPECT_EQ(r["coins"], LastCoins(t));
  EXPECT_GT(r["coins"].get<int>(), (*award)["int"].get<int>()) << "a multiplied reward was paid";
}

INSTANTIATE_TEST_SUITE_P(Levels, BotMatch,
                         ::testing::Values("Hexagon", "Platforms", "Traffic", "Meteors", "Bridge", "Barrels",
                                           "Gloves", "Mayhem"));

// Seed 10 on Platforms once left the bot throwing over its shoulder at one enemy while it faced another, for
// 300 s: every bomb started inside its own body and dropped at its feet.
TEST(BotMatch, EverySeededMatchIsDecided) {
  for (const char* scene : {"Hexagon", "Platforms"}) {
    for (int seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(scene) + " seed " + std::to_string(seed));
      const scenarios::RunResult run =
          scenarios::RunBlastyard("--headless --bot --prefs :memory: --scene " + std::string(scene) +
                                  " --seed " + std::to_string(seed));
      ASSERT_EQ(run.exitCode, 0) << run.output;
      const bool decided = run.output.find("\"outcome\":\"won\"") != std::string::npos ||
                           run.output.find("\"outcome\":\"lost\"") != std::string::npos;
      EXPECT_TRUE(decided) << run.output.substr(run.output.rfind('{'));
    }
  }
}

TEST(ScriptedRun, MenuHandOverThrowAndEndScreenTimeline) {
  const fs::path script = TempPath("run.txt");
  std::ofstream(script) << "# the menu, a short walk and a throw, then off the edge of the floor\n"
                           "0.5 tap /Canvas/MainMenu/Play\n"
                           "1.6 stick 1 0\n"
                           "2.2 stick 0 0\n"
                           "3.5 stick 0 -1\n";
  const GameRun run = RunGame("--seed 3 --scene Hexagon --script " + script.string(), "scripted");
  fs::remove(script);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  ASSERT_TRUE(run.report.is_object()) << run.result.output;
  const std::vector<Json>& t = run.trace;

  // Hand-over: one frame takes the tap, the click, the counter and the match camera; the menu is gone after
  // its slide.
  const Json* tap = Find(t, {{"ev", "tap"}, {"path", "/Canvas/MainMenu/Play"}});
  ASSERT_NE(tap, nullptr);
  const double tapTime = (*tap)["t"];
  EXPECT_NEAR(tapTime, 0.5, 2 * kFrame);
  for (const Json& same :
       {Json{{"ev", "call"}, {"op", "UIManager.StartGame"}}, Json{{"ev", "sound"}, {"clip", "ButtonSound"}},
        Json{{"ev", "text"}, {"path", "/Canvas/DeathCounter"}, {"text", "0/4"}},
        Json{{"ev", "camera"}, {"live", "/FollowCam"}}}) {
    SCOPED_TRACE(same.dump());
    const Json* e = Find(t, same);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((*e)["f"], (*tap)["f"]);
  }
  const Json* menuGone = Find(t, {{"ev", "active"}, {"path", "/Canvas/MainMenu"}, {"active", false}});
  ASSERT_NE(menuGone, nullptr);
  EXPECT_NEAR((*menuGone)["t"].get<double>() - tapTime, 0.8, 3 * kFrame);

  // The throw: the release after the walk throws within a few frames.
  const Json* thrown = Find(t, {{"ev", "sound"}, {"clip", "ThrowSound"}}, 2.2);
  ASSERT_NE(thrown, nullptr);
  EXPECT_LT((*thrown)["t"].get<double>(), 2.2 + 4 * kFrame);

  // Off the edge: lost. The end panel opens with the loss award paid at once, the decline control 4 s later,
  // and the headless run stops there.
  EXPECT_EQ(run.report["outcome"], "lost");
  const Json* panel = Find(t, {{"ev", "active"}, {"path", "/Canvas/EndPanel"}, {"active", true}});
  ASSERT_NE(panel, nullptr);
  const Json* award = Find(t, {{"ev", "pref"}, {"key", "Coins"}});
  ASSERT_NE(award, nullptr);
  EXPECT_EQ((*award)["f"], (*panel)["f"]);
  const Json* decline = Find(t, {{"ev", "active"}, {"path", "/Canvas/EndPanel/Nothanks"}, {"active", true}});
  ASSERT_NE(decline, nullptr);
  EXPECT_NEAR((*decline)["t"].get<double>() - (*panel)["t"].get<double>(), 4.0, 2 * kFrame);
  EXPECT_EQ((*decline)["f"], run.report["frames"]);
  EXPECT_EQ(run.report["coins"], (*award)["int"]);
}

// A pause in a headless run: a script that pauses and resumes plays on (its lines count the run's clock,
// which the pause does not stop); a pause nothing can resume ends the run a few seconds later, not at the 300
// s limit.
TEST(ScriptedRun, APauseIsResumedByTheScriptOrEndsTheRun) {
  constexpr double kPausedAt = 3.0, kResumedAt = 5.0;
  const fs::path script = TempPath("pause.txt");
  std::ofstream(script) << "0.5 tap /Canvas/MainMenu/Play\n"
                        << kPausedAt << " tap /Canvas/DeathCounter/PauseButton\n"
                        << kResumedAt << " tap /Canvas/PausePanel/Card/Resume\n"
                        << kResumedAt + 0.5 << " stick 0 -1\n";
  const GameRun resumed = RunGame("--seed 3 --scene Hexagon --script " + script.string(), "resumed");
  ASSERT_EQ(resumed.result.exitCode, 0) << resumed.result.output;
  EXPECT_EQ(resumed.report["outcome"], "lost") << "walked off the floor after the resume";
  const Json* resume = Find(resumed.trace, {{"ev", "tap"}, {"path", "/Canvas/PausePanel/Card/Resume"}});
  ASSERT_NE(resume, nullptr);
  EXPECT_NEAR((*resume)["t"].get<double>(), kPausedAt, 2 * kFrame) << "game time stood still while paused";

  // Paused from the keyboard this time.
  std::ofstream(script) << "0.5 tap /Canvas/MainMenu/Play\n" << kPausedAt << " key escape\n";
  const GameRun left = RunGame("--seed 3 --scene Hexagon --script " + script.string(), "left_paused");
  fs::remove(script);
  ASSERT_EQ(left.result.exitCode, 0) << left.result.output;
  EXPECT_EQ(left.report["outcome"], "none");
  EXPECT_NEAR(left.report["game_seconds"].get<double>(), kPausedAt + 5, 3 * kFrame);
  EXPECT_NE(left.result.output.find("stood paused"), std::string::npos) << left.result.output;
  EXPECT_NE(Find(left.trace, {{"ev", "active"}, {"path", "/Canvas/PausePanel"}, {"active", true}}), nullptr);
}

}  // namespace
