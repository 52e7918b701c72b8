// World-space canvases: where their elements lie in the world, and that they stay out of everything the
// screen canvases do (taps, the top canvas, the screen and canvas conversions).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct WorldLayoutCase {
  const char* what;
  const char* holder;  ///< transform keys of the canvas's parent
  const char* bar;     ///< transform keys of the canvas itself
  // Expected world corners of the left half of the 100 x 14 canvas: bottom left, top left, top right.
  Vec3 bottomLeft, topLeft, topRight;
};

const WorldLayoutCase kWorldCases[] = {
    // 0.01 m per unit: a 1 m x 0.14 m bar centred on its object, its left half from x = 1.5 to 2.
    {"unrotated, centred on the object",
     R"("position": [0, 0, 0])",
     R"("position": [2, 2.3, -1], "scale": [0.01, 0.01, 0.01])",
     {1.5f, 2.23f, -1},
     {1.5f, 2.37f, -1},
     {2, 2.37f, -1}},
    // The canvas's x-y plane turns with the object: a quarter turn about y points its x along -z.
    {"turned a quarter about y",
     R"("position": [0, 0, 0])",
     R"("position": [2, 2.3, -1], "rotation": [0, 90, 0], "scale": [0.01, 0.01, 0.01])",
     {2, 2.23f, -0.5f},
     {2, 2.37f, -0.5f},
     {2, 2.37f, -1}},
    // A canvas unit is a metre times the world scale: a parent that doubles makes the bar 2 m long.
    {"scaled twice by its parent",
     R"("position": [0, 1, 0], "scale": [2, 2, 2])",
     R"("position": [1, 0.5, 0], "scale": [0.01, 0.01, 0.01])",
     {1, 1.86f, 0},
     {1, 2.14f, 0},
     {2, 2.14f, 0}},
};

TEST(WorldCanvas, ElementsLieInTheObjectsPlaneScaledByItsWorldScale) {
  for (const WorldLayoutCase& c : kWorldCases) {
    SCOPED_TRACE(c.what);
    // The Half element stretches over the left half of the canvas; layout is the same as on a screen canvas.
    testing::SceneRunner run(std::string(R"({"objects": [{"name": "Holder", )") + c.holder +
                             R"(, "children": [{"name": "Bar", )" + c.bar + R"(, "components": [
        {"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [100, 14]}], "children": [
        {"name": "Half", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
          {"type": "Image"}]}]}]}]})");
    ASSERT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    const auto* canvas = run.Get<Canvas>("/Holder/Bar");
    EXPECT_TRUE(canvas->IsWorldSpace());
    EXPECT_EQ(canvas->Size(), Vec2(100, 14));
    EXPECT_EQ(canvas->ScaleFactor(), 1.0f);

    const auto* half = run.Get<RectTransform>("/Holder/Bar/Half");
    EXPECT_EQ(half->Size(), Vec2(50, 14));  // canvas units, as on a screen canvas
    const auto corners = half->WorldCorners();
    ASSERT_TRUE(corners.has_value());
    ExpectNear((*corners)[0], c.bottomLeft);
    ExpectNear((*corners)[1], c.topLeft);
    ExpectNear((*corners)[2], c.topRight);
  }
}

TEST(WorldCanvas, FollowsItsObjectAndToleratesANonsenseSize) {
  testing::SceneRunner run(R"({"objects": [{"name": "Bar", "scale": [0.01, 0.01, 0.01], "components": [
      {"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [100, 14]}], "children": [
      {"name": "All", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]}]})");
  auto* canvas = run.Get<Canvas>("/Bar");
  const auto* all = run.Get<RectTransform>("/Bar/All");
  // Moved by game code each frame: the layout reads the live transform.
  canvas->GetTransform().SetPosition({5, 2, 3});
  ExpectNear(all->WorldCorners().value()[2], {5.5f, 2.07f, 3});

  // A size from content that is negative or not a number draws nothing rather than NaN.
  canvas->referenceResolution = {-10, NAN};
  EXPECT_EQ(canvas->Size(), Vec2(0, 0));
  const auto collapsed = all->WorldCorners();
  ASSERT_TRUE(collapsed.has_value());
  for (const Vec3& corner : *collapsed) ExpectNear(corner, {5, 2, 3});

  // Under a screen canvas an element has no world corners.
  canvas->renderMode = CanvasRenderMode::ScreenSpace;
  EXPECT_FALSE(all->WorldCorners().has_value());
}

// A screen HUD with a button in its bottom-left corner, and a world canvas above it in sort order whose
// full-size button would cover the whole window if it were taken for a screen canvas.
constexpr const char* kTapScene = R"({"objects": [
  {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Corner", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]},
      {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "World", "components": [
    {"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [1080, 1920], "sortOrder": 10}],
   "children": [
    {"name": "Panel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image"}, {"type": "Button"}]}]}
]})";

TEST(WorldCanvas, TakesNoTapsIsNeverTopAndLeavesConversionsAlone) {
  testing::SceneRunner run(kTapScene);
  World& world = run.GetWorld();
  world.SetScreenSize({540, 960});
  UiSystem& ui = UiSystem::Of(world);
  auto* hud = run.Get<Canvas>("/Hud");
  auto* panel = run.Get<Button>("/World/Panel");

  EXPECT_EQ(ui.TopCanvas(), hud);
  EXPECT_EQ(ui.Canvases(CanvasRenderMode::WorldSpace), std::vector<Canvas*>{run.Get<Canvas>("/World")});
  // The HUD's scale (half a pixel per unit) converts, not the world canvas's.
  EXPECT_EQ(ui.ScreenToCanvas({100, 100}), Vec2(200, 200));
  EXPECT_EQ(ui.CanvasToScreen({200, 200}), Vec2(100, 100));
  // The screen draw list holds only the HUD's graphics.
  ASSERT_EQ(ui.DrawList().size(), 1u);
  EXPECT_EQ(&ui.DrawList()[0]->Object(), &run.Get<RectTransform>("/Hud/Corner")->Object());

  // Hit testing finds the HUD button, and nothing where only the world panel would be.
  EXPECT_EQ(ui.HitTest({50, 50}).object, &run.Get<Button>("/Hud/Corner")->Object());
  EXPECT_EQ(ui.HitTest({270, 480}).object, nullptr);
  EXPECT_FALSE(run.Get<RectTransform>("/World/Panel")->ContainsScreenPoint({270, 480}));
  // A real press in the middle of the window does not reach the world button.
  UiDriver driver(world);
  driver.Press({540, 960});
  run.Frames(1);
  EXPECT_FALSE(panel->IsPressed());
  driver.Release({540, 960});
  run.Frames(1);

  // With only the world canvas left there is no top canvas: pixels stay pixels.
  hud->Object().SetActive(false);
  EXPECT_EQ(ui.TopCanvas(), nullptr);
  EXPECT_EQ(ui.ScreenToCanvas({100, 100}), Vec2(100, 100));
  EXPECT_EQ(ui.HitTest({270, 480}).object, nullptr);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace engine
