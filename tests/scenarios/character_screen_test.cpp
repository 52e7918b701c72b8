// The character screen and the power panel through the executable: a script taps its way through browsing,
// buying, choosing and upgrading, and the trace shows every saved key and label; a second start of the
// program with the same preferences comes up with that character and its level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/prefs/preferences.h"
#include "tests/scenarios/run_blastyard.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("blastyard_" + std::to_string(::getpid()) + "_" + name);
}

std::vector<Json> RunTraced(const std::string& arguments, const std::string& name,
                            scenarios::RunResult& result) {
  const fs::path tracePath = TempPath(name + ".jsonl");
  result = scenarios::RunBlastyard("--headless --trace " + tracePath.string() + " " + arguments);
  std::vector<Json> trace;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) trace.push_back(Json::parse(line, nullptr, false));
  fs::remove(tracePath);
  return trace;
}

/// The events that match every key of `what`, in order.
std::vector<Json> All(const std::vector<Json>& trace, const Json& what) {
  std::vector<Json> out;
  for (const Json& e : trace) {
    if (!e.is_object()) continue;
    bool match = true;
    for (auto it = what.begin(); it != what.end() && match; ++it)
      match = e.contains(it.key()) && e[it.key()] == *it;
    if (match) out.push_back(e);
  }
  return out;
}

/// The values written to an int key, in order.
std::vector<int> Writes(const std::vector<Json>& trace, const std::string& key) {
  std::vector<int> out;
  for (const Json& e : All(trace, {{"ev", "pref"}, {"key", key}})) out.push_back(e["int"]);
  return out;
}

std::vector<std::string> Texts(const std::vector<Json>& trace, const std::string& path) {
  std::vector<std::string> out;
  for (const Json& e : All(trace, {{"ev", "text"}, {"path", path}})) out.push_back(e["text"]);
  return out;
}

TEST(CharacterScreenRun, BrowseBuyUseAndUpgradeAreSavedAndComeBackOnTheNextStart) {
  const fs::path prefs = TempPath("prefs.sqlite");
  fs::remove(prefs);
  {
    auto store = engine::OpenPreferences(prefs.string());
    store->SetInt("Coins", 900);
    store->Save();
  }
  const fs::path script = TempPath("characters.txt");
  std::ofstream(script) << "0.5 tap /Canvas/MainMenu/SideLeft/Characters\n"
                           "1.0 tap /Canvas/SkinMenu/Next\n"         // the knight, not owned
                           "1.5 tap /Canvas/SkinMenu/Next\n"         // the wizard
                           "2.0 tap /Canvas/SkinMenu/Previous\n"     // back to the knight
                           "2.5 tap /Canvas/SkinMenu/Skins/Skin3\n"  // its third skin, before buying
                           "3.0 tap /Canvas/SkinMenu/Unlock\n"       // buy: 900 - 500
                           "3.5 tap /Canvas/SkinMenu/Unlock\n"       // use
                           "4.0 tap /Canvas/MainMenu/Power/Upgrade\n"
                           "4.5 tap /Canvas/MainMenu/Power/Upgrade\n"
                           "5.0 tap /Canvas/MainMenu/Power/Upgrade\n"  // no coins left: nothing
                           "5.5 quit\n";
  scenarios::RunResult result;
  const std::vector<Json> t =
      RunTraced("--seed 1 --prefs " + prefs.string() + " --script " + script.string(), "characters", result);
  fs::remove(script);
  ASSERT_EQ(result.exitCode, 0) << result.output;

  EXPECT_EQ(Writes(t, "SkinUnlocked0"), std::vector<int>{1}) << "a fresh install owns the first character";
  EXPECT_EQ(Writes(t, "1SkinIndex"), std::vector<int>{2});
  EXPECT_EQ(Writes(t, "SkinUnlocked1"), std::vector<int>{1});
  EXPECT_EQ(Writes(t, "PlayerIndex"), std::vector<int>{1});
  EXPECT_EQ(Writes(t, "Coins"), (std::vector<int>{400, 200, 0}));
  EXPECT_EQ(Writes(t, "PlayerLevel1"), (std::vector<int>{2, 3}));
  EXPECT_EQ(Writes(t, "PlayerPower1"), (std::vector<int>{40, 50}));
  // The buy/use label, as it changes: not owned before the first frame of a fresh install, then "Use"; the
  // knight's price (and the wizard's, the same text), and "Use" once the knight is bought. The character
  // screen's balance follows the purchase at once.
  EXPECT_EQ(Texts(t, "/Canvas/SkinMenu/Unlock/UnlockText"),
            (std::vector<std::string>{"Buy 500<sprite=0>", "Use", "Buy 500<sprite=0>", "Use"}));
  const std::vector<std::string> balance = Texts(t, "/Canvas/SkinMenu/CoinBalance/CoinsText");
  ASSERT_FALSE(balance.empty());
  EXPECT_EQ(balance.back(), "400") << "upgrades leave the labels alone";
  EXPECT_EQ(Texts(t, "/Canvas/MainMenu/Power/LevelText"), (std::vector<std::string>{"Level 2", "Level 3"}));
  // Closing the screen: back on the main menu after Use.
  const auto menus = All(t, {{"ev", "active"}, {"path", "/Canvas/SkinMenu"}});
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]["active"], true);
  EXPECT_EQ(menus[1]["active"], false);

  // The next start: the same character, its level on the panel.
  const std::vector<Json> again =
      RunTraced("--seed 1 --prefs " + prefs.string() + " --seconds 1", "again", result);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Texts(again, "/Canvas/MainMenu/Power/LevelText"), std::vector<std::string>{"Level 3"});
  EXPECT_TRUE(All(again, {{"ev", "pref"}, {"key", "SkinUnlocked0"}}).empty()) << "written once, ever";
  fs::remove(prefs);
  fs::remove(prefs.string() + "-wal");
  fs::remove(prefs.string() + "-shm");
}

}  // namespace
