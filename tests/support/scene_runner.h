#pragma once
// The fixture of every behaviour test: the real frame loop on a tiny scene given as JSON, with explicit time.
//
//   SceneRunner run(R"({"objects": [{"name": "Player", "components": [{"type": "Health"}]}]})");
//   run.AdvanceSeconds(0.8);
//   EXPECT_EQ(run.Get<Health>("/Player")->currentHealth, 100);

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/input/key.h"

namespace engine::testing {

class SceneRunner {
 public:
  /// Builds the scene (a failure fails the test) with the random source seeded, from `content` when given (a
  /// test's own templates and assets) or else the default content folder.
  explicit SceneRunner(std::string_view sceneJson = R"({"objects": []})", std::uint64_t seed = 1,
                       Content* content = nullptr);
  virtual ~SceneRunner();

  [[nodiscard]] World& GetWorld() { return world_; }
  [[nodiscard]] LogCapture& Log() { return log_; }

  /// Replaces the scene with the build list's level `name` and runs `frames` frames (by default two: every
  /// object started and one update seen). A missing level or a failed load is the failure:
  /// `ASSERT_TRUE(run.LoadLevel("Hexagon"));`
  [[nodiscard]] ::testing::AssertionResult LoadLevel(std::string_view name, int frames = 2);

  /// Headless frames of 1/60 s.
  void Frames(int count = 1);
  /// Frames of 1/60 s until at least `seconds` more of game time have passed.
  void AdvanceSeconds(double seconds);
  /// Frames until `steps` more physics steps have run.
  void PhysicsSteps(int steps);
  /// A key pressed for one frame and let go in the next, as a tap of a key on a keyboard.
  void PressKey(Key key);

  [[nodiscard]] SceneObject* Find(std::string_view path) const;
  /// The first T on the object at `path`; fails the test when either is missing.
  template <class T>
  [[nodiscard]] T* Get(std::string_view path) const {
    SceneObject* o = Find(path);
    T* c = o != nullptr ? o->GetComponent<T>() : nullptr;
    if (c == nullptr) ReportMissing(path);
    return c;
  }

  /// Errors logged so far (the capture's error lines).
  [[nodiscard]] int ErrorCount() const { return log_.Count(LogLevel::Error); }

 private:
  void ReportMissing(std::string_view path) const;
  /// One headless frame, then the world's validation pass (a fault fails the test, once).
  void Step();
  LogCapture log_;
  World world_;
  bool reportedInvalid_ = false;
};

}  // namespace engine::testing
