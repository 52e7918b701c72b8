// The animation controller on a tiny skeleton: parameters, triggers, layers, play by name, enabling,
// warnings.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"
#include "engine/registration.h"
#include "engine/scene/content.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

// Poses by bone: the hip carries the whole-body clips, the spine (and the arm below it) the upper-body throw.
constexpr const char* kClips[][2] = {
    {"TestIdle", R"({"loop": true, "length": 1, "tracks": [
        {"bone": "hip", "rotation": [[0, 0, 0, 0]], "position": [[0, 0, 1, 0]]},
        {"bone": "spine", "rotation": [[0, 0, 0, 0]]}]})"},
    {"TestRun", R"({"loop": true, "length": 1, "tracks": [
        {"bone": "hip", "rotation": [[0, 20, 0, 0]], "position": [[0, 0, 1.1, 0]]},
        {"bone": "spine", "rotation": [[0, 10, 0, 0]]}]})"},
    {"TestHit",
     R"({"length": 0.5, "tracks": [{"bone": "spine", "rotation": [[0, 0, 0, 0], [0.5, 30, 0, 0]]}]})"},
    {"TestWin", R"({"length": 2, "tracks": [{"bone": "hip", "rotation": [[0, 0, 90, 0]]}]})"},
    {"TestThrow", R"({"loop": true, "length": 1, "tracks": [
        {"bone": "spine", "rotation": [[0, -40, 0, 0]]}, {"bone": "arm", "rotation": [[0, 0, 0, 80]]}]})"},
};

// Two layers driven by separate parameters. "hit" can be entered from any state, itself included
// through canRestart, and is left when its 0.5 s clip has played once. "win" has no exit of its
// own, so only TakeDamage leads out of it. On the upper layer "empty" has no clip, so the base
// pose shows there until Throw is set.
constexpr const char* kCharacter = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Throw", "type": "bool"},
                 {"name": "TakeDamage", "type": "trigger"}],
  "layers": [
    {"name": "Base", "default": "idle",
     "states": [{"name": "idle", "clip": "TestIdle"}, {"name": "run", "clip": "TestRun"},
                {"name": "hit", "clip": "TestHit"}, {"name": "win", "clip": "TestWin"}],
     "transitions": [
       {"from": "idle", "to": "run", "when": [{"parameter": "Run", "is": true}], "duration": 0.1},
       {"from": "run", "to": "idle", "when": [{"parameter": "Run", "is": false}], "duration": 0.1},
       {"from": "*", "to": "hit", "when": [{"parameter": "TakeDamage"}], "duration": 0.05, "canRestart": true},
       {"from": "hit", "to": "idle", "exitTime": 1, "duration": 0.1}]},
    {"name": "UpperBody", "weight": 1, "mask": ["spine"], "default": "empty",
     "states": [{"name": "empty"}, {"name": "throw", "clip": "TestThrow"}],
     "transitions": [
       {"from": "empty", "to": "throw", "when": [{"parameter": "Throw", "is": true}], "duration": 0.1},
       {"from": "throw", "to": "empty", "when": [{"parameter": "Throw", "is": false}], "duration": 0.1}]}
  ]})";

// The object names match the bone names in the clip tracks. The hip rests at height 1, the same as
// in the idle clip, and the spine at 0.5 above it, a place that none of the clips sets.
constexpr const char* kScene = R"({"objects": [{"name": "Character", "components": [
    {"type": "Animator", "controller": "TestCharacter"}], "children": [
  {"name": "hip", "position": [0, 1, 0], "children": [
    {"name": "spine", "position": [0, 0.5, 0], "children": [{"name": "arm", "position": [0.3, 0, 0]}]}]}]}]})";

/// The default content plus these tests' clips and animator, for one test.
class TestAssets : public Content {
 public:
  // Shares the default content's root, so its files can still be found, and adds the test assets
  // in memory. The clips go in first, because the controller is parsed against this object and
  // looks its clips up by name.
  TestAssets() : Content(Content::Default().Root()) {
    for (const auto& [name, json] : kClips) {
      auto clip = AnimationClip::FromText(json, name);
      EXPECT_TRUE(clip.Ok()) << clip.ErrorMessage();
      // Take is reached only on success; a broken clip is reported above and the loop goes on to
      // the next.
      if (clip.Ok()) AddAsset<AnimationClip>(name, clip.Take());
    }
    auto def = AnimatorController::FromText(kCharacter, "TestCharacter", *this);
    EXPECT_TRUE(def.Ok()) << def.ErrorMessage();
    if (def.Ok()) AddAsset<AnimatorController>("TestCharacter", def.Take());
  }
};

// Each test builds its own scene runner in its body, after SetUp has registered the component
// types the scene text names. The assets are a fixture member, so they outlive the runner that is
// given their address.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterEngineTypes(TypeRegistry::Global()); }
  TestAssets assets;
  // Compares local rotations, so a bone is judged apart from its parents: the arm's angle does not
  // include the spine's. The result is in degrees.
  static float AngleTo(SceneObject* bone, const Vec3& euler) {
    return AngleBetween(bone->GetTransform().LocalRotation(), EulerToQuat(euler));
  }
};

TEST_F(AnimatorTest, RunMovesIdleToRunAndBack) {
  SceneRunner run(kScene, 1, &assets);
  auto* anim = run.Get<Animator>("/Character");
  SceneObject* hip = run.Find("/Character/hip");
  run.Frames(2);
  EXPECT_EQ(anim->CurrentStateName(), "idle");
  EXPECT_LT(AngleTo(hip, {0, 0, 0}), 0.01f);

  anim->SetBool("Run", true);
  run.Frames(3);  // part way through the 0.1 s crossfade
  // The name is that of the target as soon as the crossfade begins, while the pose is still on its
  // way.
  EXPECT_EQ(anim->CurrentStateName(), "run");
  EXPECT_TRUE(anim->IsInTransition());
  // Together with the next check this places the hip strictly between the two poses, more than 1
  // degree from idle's 0 and from run's 20.
  EXPECT_GT(AngleTo(hip, {0, 0, 0}), 1.0f);
  EXPECT_GT(AngleTo(hip, {20, 0, 0}), 1.0f);
  // Twice the 0.1 s crossfade, so the blend is over and the exact pose of the clip can be
  // expected.
  run.AdvanceSeconds(0.2);
  EXPECT_LT(AngleTo(hip, {20, 0, 0}), 0.01f);
  EXPECT_NEAR(hip->GetTransform().LocalPosition().y, 1.1f, 1e-5f);

  anim->SetBool("Run", false);
  run.AdvanceSeconds(0.2);
  EXPECT_EQ(anim->CurrentStateName(), "idle");
  EXPECT_LT(AngleTo(hip, {0, 0, 0}), 0.01f);
  EXPECT_NEAR(hip->GetTransform().LocalPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, ATriggerFiresOneTransition) {
  SceneRunner run(kScene, 1, &assets);
  auto* anim = run.Get<Animator>("/Character");
  run.Frames(1);
  anim->SetTrigger("TakeDamage");
  // No frame has run since the trigger was set, so no transition has used it up yet.
  EXPECT_TRUE(anim->IsTriggerSet("TakeDamage"));
  int entries = 0;
  std::string last(anim->CurrentStateName());
  for (int frame = 0; frame < 120; ++frame) {
    run.Frames(1);
    const std::string now(anim->CurrentStateName());
    // Counts only the step into "hit" from another state. A restart of "hit" would not add to it,
    // but a trigger left set would keep restarting the state, and the check for "idle" below would
    // fail.
    if (now == "hit" && last != "hit") ++entries;
    last = now;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(anim->IsTriggerSet("TakeDamage"));
  EXPECT_EQ(anim->CurrentStateName(), "idle");  // back after the hit clip, and stays

  // Every hit restarts the hit state, even one that comes while it plays.
  anim->SetTrigger("TakeDamage");
  run.AdvanceSeconds(0.25);
  // About 0.5, since 0.25 s of a 0.5 s clip has played. After the second trigger and one frame the
  // time is close to 0 again.
  const float halfway = anim->NormalizedTime();
  anim->SetTrigger("TakeDamage");
  run.Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "hit");
  EXPECT_LT(anim->NormalizedTime(), halfway);
}

// The throw lives on layer 1, masked to the spine and what hangs below it.
TEST_F(AnimatorTest, LayerWeightScalesTheUpperBodyOverride) {
  // The expected angles are the throw pose scaled by the weight, as idle holds both bones at 0: at
  // 0.5 the spine gets -40 * 0.5 = -20 and the arm 80 * 0.5 = 40.
  struct Case {
    float weight;
    float spineX;  // degrees
    float armZ;    // degrees
  } cases[] = {
      {0.0f, 0.0f, 0.0f},     // weight 0 hides the throw pose: the base layer's idle shows
      {0.5f, -20.0f, 40.0f},  // half way
      {1.0f, -40.0f, 80.0f},  // the whole throw pose
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "weight " << c.weight);
    SceneRunner run(kScene, 1, &assets);
    auto* anim = run.Get<Animator>("/Character");
    anim->SetLayerWeight(1, c.weight);
    anim->SetBool("Throw", true);
    // Longer than the layer's 0.1 s crossfade, so the weight alone decides how much of the throw
    // is seen.
    run.AdvanceSeconds(0.3);
    // Holds at weight 0 too: the weight hides the pose but does not stop the layer's state
    // machine.
    EXPECT_EQ(anim->CurrentStateName(1), "throw");
    EXPECT_LT(AngleTo(run.Find("/Character/hip/spine"), {c.spineX, 0, 0}), 0.05f);
    // The mask names only the spine; the arm is covered because it is a child of it.
    EXPECT_LT(AngleTo(run.Find("/Character/hip/spine/arm"), {0, 0, c.armZ}), 0.05f);
    EXPECT_LT(AngleTo(run.Find("/Character/hip"), {0, 0, 0}), 0.01f);  // outside the mask
  }
}

TEST_F(AnimatorTest, PlayingAStateByNameSwitchesAtOnce) {
  SceneRunner run(kScene, 1, &assets);
  auto* anim = run.Get<Animator>("/Character");
  anim->SetBool("Run", true);
  run.Frames(3);
  // Play has to cut off a running crossfade, so the test is worth going on with only if one is
  // running.
  ASSERT_TRUE(anim->IsInTransition());
  anim->Play("win");
  // Read before another frame runs: the switch of state happens inside Play itself.
  EXPECT_EQ(anim->CurrentStateName(), "win");
  EXPECT_FALSE(anim->IsInTransition());
  // The bones are posed during a frame, so one is needed before the hip can be read. It then
  // stands at the full 90 degrees, with no blend from the run pose.
  run.Frames(1);
  EXPECT_LT(AngleTo(run.Find("/Character/hip"), {0, 90, 0}), 0.01f);
  // The win state has no way out by Run.
  anim->SetBool("Run", false);
  // The transition on Run being false starts from "run" only, so it does not apply here.
  run.AdvanceSeconds(0.5);
  EXPECT_EQ(anim->CurrentStateName(), "win");
}

TEST_F(AnimatorTest, ADisabledControllerLeavesTheBonesToPhysics) {
  SceneRunner run(kScene, 1, &assets);
  auto* anim = run.Get<Animator>("/Character");
  anim->SetBool("Run", true);
  // Lets the crossfade into "run" finish, which puts the spine at 10 degrees, the angle expected
  // again at the end.
  run.AdvanceSeconds(0.3);
  anim->SetEnabled(false);  // ragdoll on
  Transform& spine = run.Find("/Character/hip/spine")->GetTransform();
  spine.SetLocalPosition({0.2f, 0.1f, 0});
  spine.SetLocalEulerAngles({0, 0, 70});
  // Taken after the two writes above, so an equal number later means that nothing has written to
  // the bone during the 0.5 s in between.
  const std::uint64_t version = spine.Version();
  run.AdvanceSeconds(0.5);
  EXPECT_EQ(spine.Version(), version);
  EXPECT_EQ(spine.LocalPosition(), Vec3(0.2f, 0.1f, 0));

  anim->SetEnabled(true);  // ragdoll off: the bones return to the animated pose, at their rest places
  run.Frames(1);
  // After a single frame the spine is already at the full run angle. A restart from "idle" would
  // still be inside its 0.1 s crossfade and nowhere near 10.
  EXPECT_LT(AngleTo(run.Find("/Character/hip/spine"), {10, 0, 0}), 0.01f);
  // No clip has a position track for the spine, so the animator itself has to put the rest
  // position back; otherwise the offset set by hand would stay.
  EXPECT_NEAR(glm::distance(spine.LocalPosition(), Vec3(0, 0.5f, 0)), 0.0f, 1e-6f);
}

TEST_F(AnimatorTest, NamesTheControllerLacksAreWarningsNamingTheObject) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*call)(Animator&);
    const char* fragment;
  } cases[] = {
      {"unknown bool", [](Animator& a) { a.SetBool("Jump", true); }, "\"Jump\""},
      {"unknown trigger", [](Animator& a) { a.SetTrigger("Dance"); }, "\"Dance\""},
      {"trigger set as bool", [](Animator& a) { a.SetBool("TakeDamage", true); }, "is a trigger"},
      {"bool fired as trigger", [](Animator& a) { a.SetTrigger("Run"); }, "is a bool"},
      {"missing layer", [](Animator& a) { a.SetLayerWeight(2, 1); }, "no layer 2"},
      {"unknown state", [](Animator& a) { a.Play("dance"); }, "no state \"dance\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new runner gives each row an empty log, so the count of one belongs to this call alone.
    SceneRunner run(kScene, 1, &assets);
    auto* anim = run.Get<Animator>("/Character");
    c.call(*anim);
    EXPECT_EQ(run.Log().Count(LogLevel::Warning, "/Character"), 1) << run.Log().Dump();
    EXPECT_TRUE(run.Log().Contains(LogLevel::Warning, c.fragment)) << run.Log().Dump();
    run.Frames(2);
    // A call of the wrong kind must also change nothing: setting the trigger as a bool does not
    // start "hit", and firing the bool as a trigger does not start "run".
    EXPECT_EQ(anim->CurrentStateName(), "idle");
    EXPECT_EQ(run.ErrorCount(), 0);
  }
}

TEST_F(AnimatorTest, AMissingControllerOrBoneIsReportedAndNothingBreaks) {
  SceneRunner run(R"({"objects": [{"name": "Character", "components": [
      {"type": "Animator", "controller": "NoSuchAnimator"}], "children": [{"name": "hip"}]},
    {"name": "Stub", "components": [{"type": "Animator", "controller": "TestCharacter"}]}]})",
                  1, &assets);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "NoSuchAnimator"));
  // The component exists even though its controller could not be loaded, so game code that calls
  // it gets a warning and no crash.
  auto* anim = run.Get<Animator>("/Character");
  anim->SetBool("Run", true);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Warning, "has no controller"));
  run.Frames(3);
  // The stub has no skeleton: each missing bone is named once, and the state machine still runs.
  EXPECT_EQ(run.Log().Count(LogLevel::Warning, "no bone \"hip\""), 1);
  // A state machine without bones still takes parameters and changes state; only the posing has
  // nothing to act on.
  run.Get<Animator>("/Stub")->SetBool("Run", true);
  run.Frames(2);
  EXPECT_EQ(run.Get<Animator>("/Stub")->CurrentStateName(), "run");
}

// Broken content fails to load with a message naming the fault; nothing is half built.
TEST(AnimationContent, BrokenFilesAreRefusedWithTheirFault) {
  RegisterEngineTypes(TypeRegistry::Global());
  // One table serves both parsers: the flag picks which one reads the text, and the fragment is
  // the part of the message that names the fault. The value 1e300 is valid JSON but far above the
  // largest float, about 3.4e38, so it has to be refused during parsing.
  struct Case {
    const char* what;
    bool isClip;
    const char* json;
    const char* fragment;
  } cases[] = {
      {"not an object", true, "[]", "a clip is an object"},
      {"no tracks", true, R"({"loop": true})", "needs \"tracks\""},
      {"key of three numbers", true, R"({"tracks": [{"bone": "hip", "rotation": [[0, 1, 2]]}]})",
       "[time, x, y, z]"},
      {"number too large for a float", true,
       R"({"tracks": [{"bone": "hip", "rotation": [[0, 1e300, 0, 0]]}]})", "finite number"},
      {"times going back", true, R"({"tracks": [{"bone": "a", "position": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]})",
       "must not decrease"},
      {"negative length", true, R"({"length": -1, "tracks": []})", "length must be"},
      {"unknown track field", true, R"({"tracks": [{"bone": "a", "scale": []}]})", "unknown track field"},
      {"no layers", false, R"({"parameters": []})", "needs \"layers\""},
      {"bad parameter type", false, R"({"parameters": [{"name": "Run", "type": "float"}], "layers": []})",
       "\"bool\" or \"trigger\""},
      {"layer without states", false, R"({"layers": [{"states": []}]})", "at least one state"},
      {"unknown clip", false, R"({"layers": [{"states": [{"name": "a", "clip": "NoSuchClip"}]}]})",
       "NoSuchClip"},
      {"transition to nowhere", false,
       R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "exitTime": 1}]}]})",
       "no state \"b\""},
      {"condition on an unknown parameter", false,
       R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "*", "to": "a", "when": [{"parameter": "X", "is": true}]}]}]})",
       "no parameter \"X\""},
      {"transition that can never fire", false,
       R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]}]})",
       "needs conditions"},
      {"weight above 1", false, R"({"layers": [{"weight": 2, "states": [{"name": "a"}]}]})",
       "weight must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message =
        c.isClip ? AnimationClip::FromText(c.json, "Broken").ErrorMessage()
                 : AnimatorController::FromText(c.json, "Broken", Content::Default()).ErrorMessage();
    EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
  }
}

TEST(AnimationContent, AssetsLoadFromTheirFolders) {
  RegisterEngineTypes(TypeRegistry::Global());
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "blastyard_anim_content";
  std::filesystem::create_directories(root / "clips");
  std::filesystem::create_directories(root / "animators");
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before the content reads it.
  std::ofstream(root / "clips" / "Wave.json")
      << R"({"loop": true, "tracks": [{"bone": "arm", "rotation": [[0, 0, 0, 0], [0.5, 0, 0, 90]]}]})";
  std::ofstream(root / "animators" / "Waver.json")
      << R"({"layers": [{"states": [{"name": "wave", "clip": "Wave", "speed": 2}]}]})";
  Content content(root.string());
  // The name alone leads to animators/Waver.json, and the clip it mentions is found in the clips
  // folder under the same root.
  auto def = content.FindAsset<AnimatorController>("Waver");
  // Stops here on failure, because the value is dereferenced next.
  ASSERT_TRUE(def.Ok()) << def.ErrorMessage();
  const AnimatorStateDef& state = def.Value()->Layers()[0].states[0];
  ASSERT_NE(state.clip, nullptr);
  // The file gives no length, so it comes from the time of the last key, 0.5.
  EXPECT_FLOAT_EQ(state.clip->Length(), 0.5f);
  EXPECT_FLOAT_EQ(state.speed, 2.0f);
  // A name that steps up out of its folder gives a failed result, not the asset loaded above.
  EXPECT_FALSE(content.FindAsset<AnimatorController>("../Waver").Ok());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
