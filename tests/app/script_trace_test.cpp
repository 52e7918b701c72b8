// Scripted input and the trace, on a tiny scene run through the real frame loop.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/trace.h"
#include "engine/base/log.h"
#include "engine/core/engine_system.h"
#include "engine/core/json.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/text_label.h"
#include "game/registration.h"
#include "tests/support/scene_runner.h"

namespace app {
namespace {

TEST(Script, ReadsEveryVerbAndSkipsComments) {
  auto script = Script::Parse(
      "# a comment\n\n0.5 tap /Canvas/MainMenu/Play\n 2 stick 1 -0.5\n3 stick 0 0\n4 ad fail-show\n9.5 "
      "quit\n9.5 key back\n",
      "s");
  ASSERT_TRUE(script.Ok()) << script.ErrorMessage();
  const auto& c = script.Value().Commands();
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[5].verb, ScriptCommand::Verb::Key);
  EXPECT_EQ(c[5].key, engine::Key::Back);
  EXPECT_EQ(c[0].verb, ScriptCommand::Verb::Tap);
  EXPECT_EQ(c[0].path, "/Canvas/MainMenu/Play");
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].stick.y, -0.5f);
  EXPECT_EQ(c[3].ad, engine::AdOutcome::FailShow);
  EXPECT_EQ(c[4].verb, ScriptCommand::Verb::Quit);
  EXPECT_DOUBLE_EQ(c[4].time, 9.5);
}

// A comment may follow a command; a byte-order mark at the start is not part of the first line.
TEST(Script, TrailingCommentsAndAByteOrderMarkAreIgnored) {
  auto script = Script::Parse(
      "\xEF\xBB\xBF"
      "0.5 tap /Canvas/Play#1  # the button\n1 stick 1 0 #right\n2 quit\t# done\n",
      "s");
  ASSERT_TRUE(script.Ok()) << script.ErrorMessage();
  const auto& c = script.Value().Commands();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].path, "/Canvas/Play#1");  // inside a word, # is part of it
  EXPECT_EQ(c[1].stick.x, 1.0f);
  EXPECT_EQ(c[2].verb, ScriptCommand::Verb::Quit);
}

// What a message repeats from the file is quoted, escaped and cut, so a binary or endless line cannot flood
// it.
TEST(Script, MessagesQuoteAndCutWhatTheyRepeat) {
  const struct {
    std::string line;
    const char* shown;
  } cases[] = {
      {std::string("1 \x01\xff\x1b[2J"), "unknown verb \"\\x01\\xff\\x1b[2J\""},
      {"1 " + std::string(10'000'000, 'v'), "(10000000 bytes, cut)"},
      {std::string("\x7f"
                   "5 quit"),
       "got \"\\x7f5\""},
      {std::string("1 tap /Canvas/\x02"), "not an object path: \"/Canvas/\\x02\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto script = Script::Parse(c.line, "run.txt");
    ASSERT_FALSE(script.Ok());
    EXPECT_NE(script.ErrorMessage().find(c.shown), std::string::npos) << script.ErrorMessage().substr(0, 200);
    EXPECT_LT(script.ErrorMessage().size(), 200u);
  }
}

TEST(Script, ABadLineIsNamedByItsNumber) {
  const char* cases[] = {
      "1 jump",         // unknown verb
      "x tap /Play",    // no time
      "-1 quit",        // negative time
      "1 tap Play",     // not a path
      "1 tap",          // no path
      "1 stick 1",      // one number
      "1 stick 2 0",    // out of range
      "1 stick nan 0",  // not finite
      "1 ad maybe",     // unknown outcome
      "1 key f1",       // a key scripts do not press
      "1 key",          // no key
      "1 quit now",     // extra word
      "1",              // no verb
  };
  for (const char* bad : cases) {
    SCOPED_TRACE(bad);
    auto script = Script::Parse(std::string("# header\n0 quit\n") + bad + "\n", "run.txt");
    ASSERT_FALSE(script.Ok());
    EXPECT_EQ(script.ErrorMessage().rfind("run.txt:3: ", 0), 0u) << script.ErrorMessage();
  }
  auto backwards = Script::Parse("2 quit\n1 quit\n", "run.txt");
  ASSERT_FALSE(backwards.Ok());
  EXPECT_EQ(backwards.ErrorMessage().rfind("run.txt:2: ", 0), 0u);
}

std::vector<engine::Json> ReadLines(const std::string& path) {
  std::vector<engine::Json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(engine::Json::parse(line));
  return out;
}

const engine::Json* FindEvent(const std::vector<engine::Json>& lines, const std::string& ev) {
  for (const auto& l : lines) {
    if (l["ev"] == ev) return &l;
  }
  return nullptr;
}

// A scripted tap on a button shows as tap and call lines with game time and frame; a label's new text, a
// panel activated under the canvas, a store write and a log line show as well.
TEST(Trace, AScriptedTapIsTracedWithItsEffects) {
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  engine::testing::SceneRunner run(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "TextLabel", "text": "before"}]},
      {"name": "Play", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Canvas/Other:Button", "operation": "Click"}]}]},
      {"name": "Other", "components": [{"type": "RectTransform", "anchoredPosition": [0, 600]}, {"type": "Button"}]}]}]})");
  const std::string path = ::testing::TempDir() + "trace_test.jsonl";
  {
    Trace trace;
    std::string error;
    ASSERT_TRUE(trace.Open(path, error)) << error;
    trace.Attach(run.GetWorld());
    auto script = Script::Parse("0.1 tap /Canvas/Play\n0.2 tap /Canvas/Nowhere\n", "s");
    ASSERT_TRUE(script.Ok());
    ScriptPlayer player(run.GetWorld(), script.Take());
    for (int i = 0; i < 30; ++i) {
      player.BeforeFrame();
      if (i == 20) {
        run.Get<engine::TextLabel>("/Canvas/Label")->SetText("after");
        run.Find("/Canvas/Panel")->SetActive(true);
        engine::PlayerPrefs().SetInt("Coins", 7);
      }
      run.Frames(1);
    }
    EXPECT_TRUE(player.Finished());
  }
  const std::vector<engine::Json> lines = ReadLines(path);
  const engine::Json* tap = FindEvent(lines, "tap");
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ((*tap)["path"], "/Canvas/Play");
  EXPECT_GE((*tap)["t"].get<double>(), 0.1);
  EXPECT_GT((*tap)["f"].get<int>(), 0);
  const engine::Json* call = FindEvent(lines, "call");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ((*call)["op"], "Button.Click");
  const engine::Json* text = FindEvent(lines, "text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ((*text)["text"], "after");
  EXPECT_EQ((*text)["path"], "/Canvas/Label");
  const engine::Json* active = FindEvent(lines, "active");
  ASSERT_NE(active, nullptr);
  EXPECT_EQ((*active)["path"], "/Canvas/Panel");
  EXPECT_EQ((*active)["active"], true);
  const engine::Json* pref = FindEvent(lines, "pref");
  ASSERT_NE(pref, nullptr);
  EXPECT_EQ((*pref)["key"], "Coins");
  EXPECT_EQ((*pref)["int"], 7);
  const engine::Json* log = FindEvent(lines, "log");
  ASSERT_NE(log, nullptr) << "the tap on a missing object is logged";
  EXPECT_NE((*log)["msg"].get<std::string>().find("/Canvas/Nowhere"), std::string::npos);
  std::remove(path.c_str());
}

// Logs from the three places a frame writes trace lines from: the input phase, each physics step (whose own
// time trails the frame's) and the frame hooks.
class PhaseLogger : public engine::EngineSystem {
 public:
  using EngineSystem::EngineSystem;
  void OnInput() override { engine::LogMessage("input"); }
  void OnPhysicsStep(float) override { engine::LogMessage("step"); }
};
class FrameLogger : public engine::Component {
 public:
  void OnFrame() override { engine::LogMessage("frame"); }
};

// Every line of a frame carries that frame's time, so a trace's times never go back.
TEST(Trace, EveryLineOfAFrameCarriesTheFramesTime) {
  engine::TypeRegistry::Global().Register<FrameLogger>("FrameLogger");
  engine::testing::SceneRunner run(
      R"({"objects": [{"name": "L", "components": [{"type": "FrameLogger"}]}]})");
  run.GetWorld().System<PhaseLogger>();
  const std::string path = ::testing::TempDir() + "trace_time_test.jsonl";
  {
    Trace trace;
    std::string error;
    ASSERT_TRUE(trace.Open(path, error)) << error;
    trace.Attach(run.GetWorld());
    run.Frames(
        12);  // 1/60 s frames over 0.02 s steps: the step's time falls behind the frame's by 0 to 0.02 s
  }
  const std::vector<engine::Json> lines = ReadLines(path);
  ASSERT_GE(lines.size(), 12u * 2);
  int steps = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].dump());
    const int f = lines[i]["f"];
    steps += lines[i]["msg"] == "step";
    EXPECT_NEAR(lines[i]["t"].get<double>(), f * engine::World::kHeadlessFrameTime, 1e-9);
    if (i > 0) {
      EXPECT_GE(lines[i]["t"].get<double>(), lines[i - 1]["t"].get<double>());
    }
  }
  EXPECT_GE(steps, 9);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace app
