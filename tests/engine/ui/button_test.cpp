// Taps through the real frame loop: hit testing over the hierarchy, press and release, bindings by name, and
// what the trace hears.

#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

/// The target of the buttons' bindings.
class ClickLog final : public Component {
 public:
  std::vector<std::string> calls;
  void Play() { calls.push_back("Play"); }
  void Open(bool open) { calls.push_back(open ? "Open(true)" : "Open(false)"); }
  void Skin(int n) { calls.push_back("Skin(" + std::to_string(n) + ")"); }
};

void RegisterClickLog() {
  TypeRegistry::Global()
      .Register<ClickLog>("ClickLog")
      .Field("calls", &ClickLog::calls)
      .Operation("Play", &ClickLog::Play)
      .Operation("Open", &ClickLog::Open)
      .Operation("Skin", &ClickLog::Skin);
}

class Recorder final : public UiObserver {
 public:
  std::vector<std::string> lines;
  void OnLabelTextChanged(const TextLabel&, const std::string& path, const std::string& text) override {
    lines.push_back("text " + path + " " + text);
  }
  void OnButtonTapped(const Button&, const std::string& path) override { lines.push_back("tap " + path); }
  void OnButtonCall(const Button&, const std::string& path, const std::string& call) override {
    lines.push_back("call " + path + " " + call);
  }
};

// Reference window 1080 x 1920 at 540 x 960: canvas units are two pixels each.
// Back sits under Front (a later sibling), both centred; Hidden's parent is inactive; Off is inactive itself.
constexpr const char* kScene = R"({"objects": [
  {"name": "Log", "components": [{"type": "ClickLog"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 200]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Log:ClickLog", "operation": "Skin", "argument": 3}]}]},
    {"name": "Front", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Log:ClickLog", "operation": "Play"},
                                     {"target": "/Log:ClickLog", "operation": "Open", "argument": true}]}],
     "children": [{"name": "Label", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "TextLabel", "text": "Play"}]}]},
    {"name": "Folder", "active": false, "children": [{"name": "Hidden", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 600]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Log:ClickLog", "operation": "Play"}]}]}]},
    {"name": "Off", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -600]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Log:ClickLog", "operation": "Play"}]}]}
  ]}
]})";

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClickLog(); }
};

TEST_F(ButtonTest, OverlapInactiveAndReleaseOutside) {
  testing::SceneRunner run(kScene);
  UiDriver ui(run.GetWorld());
  const auto& calls = run.Get<ClickLog>("/Log")->calls;
  const Vec2 centre{540, 960};  // canvas units

  // The overlapped centre reaches only Front (through its label child), with both of its bindings in order.
  ui.Press(centre);
  ui.Release(centre);
  run.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"Play", "Open(true)"}));

  // Back still takes taps where Front does not cover it, with its integer argument.
  ui.Press(centre + Vec2(150, 0));
  ui.Release(centre + Vec2(150, 0));
  run.Frames(1);
  EXPECT_EQ(calls.back(), "Skin(3)");

  // Buttons that are inactive, or under an inactive parent, take nothing; a tap on empty canvas does nothing.
  const std::size_t before = calls.size();
  for (const Vec2 at : {centre + Vec2(0, 600), centre + Vec2(0, -600), Vec2(10, 10)}) {
    ui.Press(at);
    ui.Release(at);
  }
  run.Frames(1);
  EXPECT_EQ(calls.size(), before);

  // A press dragged off the button and released outside does not click; the pressed look follows the pointer.
  auto* front = run.Get<Button>("/Canvas/Front");
  ui.Press(centre);
  run.Frames(1);
  EXPECT_TRUE(front->IsPressed());
  ui.Drag(centre + Vec2(0, 300));
  run.Frames(1);
  EXPECT_FALSE(front->IsPressed());
  ui.Release(centre + Vec2(0, 300));
  run.Frames(1);
  EXPECT_EQ(calls.size(), before);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(ButtonTest, ScriptedTapsAndTheObserver) {
  testing::SceneRunner run(kScene);
  Recorder recorder;
  UiSystem::Of(run.GetWorld()).AddObserver(&recorder);
  UiDriver ui(run.GetWorld());

  EXPECT_TRUE(ui.Tap("/Canvas/Front"));
  run.Frames(1);
  run.Get<TextLabel>("/Canvas/Front/Label")->SetText("Go");
  run.Get<TextLabel>("/Canvas/Front/Label")->SetText("Go");  // the same text again is no change
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{"tap /Canvas/Front", "call /Canvas/Front ClickLog.Play",
                                      "call /Canvas/Front ClickLog.Open", "text /Canvas/Front/Label Go"}));

  // A scripted tap on a hidden button is refused by hit testing like a real one, with a warning.
  recorder.lines.clear();
  EXPECT_TRUE(ui.Tap("/Canvas/Off"));
  run.Frames(1);
  EXPECT_TRUE(recorder.lines.empty());
  EXPECT_TRUE(run.Log().Contains(LogLevel::Warning, "scripted tap on /Canvas/Off"));
  EXPECT_FALSE(ui.Tap("/Canvas/Nothing"));
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "no object at /Canvas/Nothing"));
  UiSystem::Of(run.GetWorld()).RemoveObserver(&recorder);
}

TEST_F(ButtonTest, BadBindingsAreLoggedAndTheRestStillRun) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "Log", "components": [{"type": "ClickLog"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [
        {"target": "/Log:ClickLog", "operation": "NoSuchThing"},
        {"target": "/Log:ClickLog", "operation": "Skin", "argument": "three"},
        {"target": null, "operation": "Play"},
        {"target": "/Log:ClickLog", "operation": "Play"}]}]}]}]})");
  UiDriver ui(run.GetWorld());
  EXPECT_TRUE(ui.Tap("/Canvas/B"));
  run.Frames(1);
  EXPECT_EQ(run.Get<ClickLog>("/Log")->calls, std::vector<std::string>{"Play"});
  EXPECT_EQ(run.ErrorCount(), 3) << run.Log().Dump();
}

}  // namespace
}  // namespace engine
