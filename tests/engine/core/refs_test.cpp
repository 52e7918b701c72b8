// Ref<T> staleness and the MissingReference boundary.
#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// Shared by the tests of this file and not reset by a fixture, so a test that reads it has to zero
// it first.
int gAfterCount = 0;

// Uses target from both a frame hook and a sequence. The counter goes up after the dereference, so
// reached counts the runs that got past it.
class Reacher : public Component {
 public:
  Ref<SceneObject> target;
  int reached = 0;
  void OnFrame() override {
    target->SetName("touched");  // throws MissingReference when the field is empty
    ++reached;
  }
  Sequence Later() {
    // The wait moves the dereference out of the StartSequence call, so the throw comes while the
    // frame loop resumes the sequence.
    co_await NextFrame{};
    target->SetName("later");
    ++reached;
  }
};

class After : public Component {
 public:
  void OnFrame() override { ++gAfterCount; }
};

void RegisterTypes() {
  // The log expectations quote this field name and type name, so renaming either here breaks them.
  TypeRegistry::Global().Register<Reacher>("Reacher").Field("target", &Reacher::target);
  TypeRegistry::Global().Register<After>("After");
}

TEST(Refs, StaleAfterDestroyAndAfterSceneLoad) {
  RegisterTypes();
  testing::SceneRunner run(R"({"objects": [{"name": "A"}, {"name": "B", "active": false}]})");
  Ref<SceneObject> a = run.Find("/A");
  Ref<SceneObject> b = run.Find("/B");
  EXPECT_TRUE(a.Exists());
  EXPECT_TRUE(b.Exists());  // deactivated objects still exist
  run.GetWorld().Destroy(a.Get());
  run.Frames(1);
  EXPECT_FALSE(a.Exists());
  EXPECT_EQ(a.Get(), nullptr);
  // An empty Ref has two behaviours: Get() returns null for callers that test it, while the arrow
  // throws.
  EXPECT_THROW((void)a->Name(), MissingReference);

  // The slot is reused by a new object: the old Ref must not see it.
  SceneObject* fresh = run.GetWorld().CreateObject("Fresh");
  EXPECT_NE(a.Get(), fresh);

  // The new scene also has a "B", which shows that a Ref follows the object it was taken from and
  // not the name or path.
  ASSERT_TRUE(run.GetWorld().LoadSceneText(R"({"objects": [{"name": "B"}]})", "second").Ok());
  EXPECT_FALSE(b.Exists());
  EXPECT_NE(run.Find("/B"), nullptr);
}

TEST(Refs, MissingReferenceStopsOnlyTheCallbackThatHitIt) {
  RegisterTypes();
  gAfterCount = 0;
  testing::SceneRunner run(R"({"objects": [
    {"name": "R", "components": [{"type": "Reacher"}]},
    {"name": "Z", "components": [{"type": "After"}]}]})");
  run.Frames(2);
  auto* r = run.Get<Reacher>("/R");
  EXPECT_EQ(r->reached, 0);   // stopped at the reference, every frame
  EXPECT_EQ(gAfterCount, 2);  // the frame went on
  EXPECT_EQ(run.Log().Count(LogLevel::Error, "MissingReference in Reacher.OnFrame on /R: the field 'target'"),
            2)
      << run.Log().Dump();

  // Filling the field at run time is enough to recover: the earlier throws left the component
  // enabled, so its next OnFrame succeeds.
  r->target = run.Find("/Z");
  run.Frames(1);
  EXPECT_EQ(r->reached, 1);
}

TEST(Refs, MissingReferenceInsideASequenceEndsThatSequence) {
  RegisterTypes();
  testing::SceneRunner run(R"({"objects": [{"name": "R", "components": [{"type": "Reacher"}]}]})");
  auto* r = run.Get<Reacher>("/R");
  // Keeps OnFrame from logging its own MissingReference about 'target', so the errors checked
  // below can come only from the sequence, which runs on while disabled.
  r->SetEnabled(false);
  r->StartSequence(r->Later(), "Later");
  run.Frames(3);
  EXPECT_EQ(r->reached, 0);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "sequence Later")) << run.Log().Dump();
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "'target'"));
  EXPECT_EQ(run.GetWorld().Sequences().LiveCount(), 0u);
}

}  // namespace
}  // namespace engine
