// Lifecycle order of component hooks, recorded as a callback log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

std::vector<std::string> gCalls;

// Records every hook as "<label>:<Hook>".
class Recorder : public Component {
 public:
  std::string label = "?";
  Ref<SceneObject> enableOnFrame;  ///< activates this object during its first OnFrame
  bool disableSelfOnEnable = false;

  void OnCreate() override { gCalls.push_back(label + ":OnCreate"); }
  void OnEnable() override {
    gCalls.push_back(label + ":OnEnable");
    if (disableSelfOnEnable) SetEnabled(false);
  }
  void OnDisable() override { gCalls.push_back(label + ":OnDisable"); }
  void OnFirstFrame() override { gCalls.push_back(label + ":OnFirstFrame"); }
  void OnFrame() override {
    gCalls.push_back(label + ":OnFrame");
    if (SceneObject* o = enableOnFrame.Get()) {
      o->SetActive(true);
      enableOnFrame.Reset();
    }
  }
  void OnAfterFrame() override { gCalls.push_back(label + ":OnAfterFrame"); }
  void OnPhysicsStep() override { gCalls.push_back(label + ":OnPhysicsStep"); }
  void OnDestroy() override { gCalls.push_back(label + ":OnDestroy"); }
};

// Overrides nothing: the frame loop must not list it.
class Quiet : public Component {};

void RegisterTypes() {
  TypeRegistry::Global()
      .Register<Recorder>("Recorder")
      .Field("label", &Recorder::label)
      .Field("enableOnFrame", &Recorder::enableOnFrame)
      .Field("disableSelfOnEnable", &Recorder::disableSelfOnEnable);
  TypeRegistry::Global().Register<Quiet>("Quiet");
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTypes();
    gCalls.clear();
  }
  // The calls recorded since the last Take().
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(gCalls);
    return out;
  }
  using Calls = std::vector<std::string>;
};

TEST_F(Lifecycle, CreatedActiveAndInactiveObjects) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a"}, {"type": "Recorder", "label": "a2"}]},
    {"name": "B", "active": false, "components": [{"type": "Recorder", "label": "b"}]},
    {"name": "C", "children": [{"name": "D", "components": [{"type": "Recorder", "label": "d"}]}]}
  ]})");
  // Creation: OnCreate and OnEnable per component, in order; nothing for the inactive object.
  EXPECT_EQ(Take(),
            (Calls{"a:OnCreate", "a:OnEnable", "a2:OnCreate", "a2:OnEnable", "d:OnCreate", "d:OnEnable"}));

  run.Frames(1);  // 1/60 s: no physics step yet
  const Calls first = Take();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "a:OnFirstFrame");  // before anything else of the frame
  EXPECT_EQ(first[1], "a2:OnFirstFrame");
  EXPECT_EQ(first[2], "d:OnFirstFrame");

  // First activation of B: OnCreate then OnEnable, OnFirstFrame on the next frame, before its OnFrame.
  run.Find("/B")->SetActive(true);
  EXPECT_EQ(Take(), (Calls{"b:OnCreate", "b:OnEnable"}));
  run.Frames(1);
  const Calls next = Take();
  const auto firstFrame = std::find(next.begin(), next.end(), "b:OnFirstFrame");
  const auto frame = std::find(next.begin(), next.end(), "b:OnFrame");
  ASSERT_NE(firstFrame, next.end());
  ASSERT_NE(frame, next.end());
  EXPECT_LT(firstFrame, frame);
}

TEST_F(Lifecycle, SubtreeActivationAndDeactivation) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "Root", "active": false, "components": [{"type": "Recorder", "label": "root"}], "children": [
      {"name": "Kid", "components": [{"type": "Recorder", "label": "kid"}]},
      {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]}
    ]}
  ]})");
  EXPECT_TRUE(Take().empty());
  SceneObject* root = run.Find("/Root");
  root->SetActive(true);
  // Parents before children; an inactive child stays asleep.
  EXPECT_EQ(Take(), (Calls{"root:OnCreate", "root:OnEnable", "kid:OnCreate", "kid:OnEnable"}));
  EXPECT_TRUE(run.Find("/Root/Kid")->ActiveInHierarchy());
  EXPECT_FALSE(run.Find("/Root/Off")->ActiveInHierarchy());

  root->SetActive(false);
  EXPECT_EQ(Take(), (Calls{"root:OnDisable", "kid:OnDisable"}));
  EXPECT_FALSE(run.Find("/Root/Kid")->ActiveInHierarchy());
  EXPECT_TRUE(run.Find("/Root/Kid")->ActiveSelf());

  root->SetActive(true);  // OnCreate only once
  EXPECT_EQ(Take(), (Calls{"root:OnEnable", "kid:OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotEnabled) {
  testing::SceneRunner run(R"({"objects": [{"name": "A", "components": [
    {"type": "Recorder", "label": "a", "disableSelfOnEnable": true}]}]})");
  EXPECT_EQ(Take(), (Calls{"a:OnCreate", "a:OnEnable", "a:OnDisable"}));
  run.Frames(3);
  EXPECT_TRUE(Take().empty());  // no first frame, no frame hooks while disabled
  auto* r = run.Get<Recorder>("/A");
  r->disableSelfOnEnable = false;
  r->SetEnabled(true);
  run.Frames(1);
  const Calls calls = Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "a:OnEnable");
  EXPECT_EQ(calls[1], "a:OnFirstFrame");
}

TEST_F(Lifecycle, EnablingDuringOnFrameStartsNextFrame) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "First", "components": [{"type": "Recorder", "label": "first", "enableOnFrame": "/Later"}]},
    {"name": "Later", "active": false, "components": [{"type": "Recorder", "label": "later"}]}
  ]})");
  Take();
  run.Frames(1);  // first's OnFrame activates Later
  Calls frame = Take();
  auto has = [](const Calls& c, const char* s) { return std::find(c.begin(), c.end(), s) != c.end(); };
  EXPECT_TRUE(has(frame, "later:OnEnable"));
  EXPECT_FALSE(has(frame, "later:OnFrame"));
  EXPECT_FALSE(has(frame, "later:OnAfterFrame"));  // nothing per-frame before its first frame
  run.Frames(1);
  frame = Take();
  const auto ff = std::find(frame.begin(), frame.end(), "later:OnFirstFrame");
  const auto f = std::find(frame.begin(), frame.end(), "later:OnFrame");
  ASSERT_NE(ff, frame.end());
  ASSERT_NE(f, frame.end());
  EXPECT_LT(ff, f);
  // OnFrame order follows enable order: first before later.
  EXPECT_LT(std::find(frame.begin(), frame.end(), "first:OnFrame"), f);
}

// Scene order is A, B, C; a component switched off and on again goes to the back of the per-frame order,
// whether its own switch or its object's was used, and scene order no longer says when it runs.
TEST_F(Lifecycle, PerFrameHooksRunInEnableOrderNotSceneOrder) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "b"}]},
    {"name": "C", "components": [{"type": "Recorder", "label": "c"}]}
  ]})");
  run.Frames(1);
  auto order = [&](const char* hook) {
    Take();
    run.Frames(1);
    std::string out;
    for (const std::string& call : Take()) {
      if (call.ends_with(std::string(":") + hook)) out += call.substr(0, call.find(':'));
    }
    return out;
  };
  EXPECT_EQ(order("OnFrame"), "abc");
  auto* a = run.Get<Recorder>("/A");
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(order("OnFrame"), "bca");
  run.Find("/B")->SetActive(false);
  run.Find("/B")->SetActive(true);
  EXPECT_EQ(order("OnFrame"), "cab");
  EXPECT_EQ(order("OnAfterFrame"), "cab");
  EXPECT_EQ(run.GetWorld().FindComponents<Recorder>().front()->label, "a") << "look-ups keep scene order";
}

TEST_F(Lifecycle, FirstFrameRunsBeforeFirstPhysicsStep) {
  testing::SceneRunner run;
  World& w = run.GetWorld();
  // Frame long enough for a physics step, then add a component.
  w.Frame(0.05);
  Take();
  SceneObject* o = w.CreateObject("Late");
  o->AddComponent<Recorder>()->label = "late";
  Take();
  w.Frame(0.05);  // time 0.05 -> 0.10: steps at 0.06, 0.08 and 0.10
  const Calls calls = Take();
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0], "late:OnFirstFrame");
  EXPECT_EQ(calls[1], "late:OnPhysicsStep");
  EXPECT_EQ(calls[2], "late:OnPhysicsStep");
  EXPECT_EQ(calls[3], "late:OnPhysicsStep");
  EXPECT_EQ(calls[4], "late:OnFrame");
}

TEST_F(Lifecycle, DestructionIsDeferredToFrameEnd) {
  testing::SceneRunner run(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a"}],
    "children": [{"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]}]})");
  run.Frames(1);
  Take();
  SceneObject* a = run.Find("/A");
  const Ref<SceneObject> ref = a;
  run.GetWorld().Destroy(a);
  EXPECT_TRUE(ref.Exists());  // still exists until the end of the frame
  EXPECT_TRUE(Take().empty());
  run.Frames(1);
  const Calls calls = Take();
  // The frame's hooks still ran; then disable and destroy, subtree included.
  const Calls tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail, (Calls{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
  EXPECT_FALSE(ref.Exists());
  EXPECT_EQ(run.Find("/A"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyAndComponentDestroy) {
  testing::SceneRunner run(R"({"objects": [{"name": "A", "components": [
    {"type": "Recorder", "label": "a"}, {"type": "Recorder", "label": "a2"}]}]})");
  SceneObject* a = run.Find("/A");
  run.GetWorld().Destroy(a, 0.5);
  run.GetWorld().Destroy(a->GetComponents<Recorder>()[1]);
  run.Frames(1);
  EXPECT_EQ(a->GetComponents<Recorder>().size(), 1u);
  run.AdvanceSeconds(0.4);
  EXPECT_NE(run.Find("/A"), nullptr);
  run.AdvanceSeconds(0.2);
  EXPECT_EQ(run.Find("/A"), nullptr);
}

TEST_F(Lifecycle, OnlyOverriddenHooksAreListed) {
  EXPECT_EQ(HookMaskOf<Quiet>(), 0u);
  EXPECT_EQ(HookMaskOf<Recorder>(), kHookFrame | kHookAfterFrame | kHookPhysicsStep | kHookFirstFrame);
}

}  // namespace
}  // namespace engine
