// Anchors, pivots, nesting, rotation and the canvas scale: the screen rectangles a renderer and hit testing
// see.

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

struct LayoutCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  float rotation;       ///< degrees about z
  bool nestedInParent;  ///< under a 400 x 400 parent centred at (+100, 0) instead of the canvas
  UiRect portrait;      ///< expected window pixels at 540 x 960 (scale 0.5 of the reference)
  UiRect tall;          ///< expected at 1080 x 2400 (scale 1, canvas 1080 x 2400)
};

// The canvas matches width, so both windows are 1080 canvas units wide.
const LayoutCase kCases[] = {
    {"centred, fixed size",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     0,
     false,
     {{220, 455}, {320, 505}},
     {{440, 1150}, {640, 1250}}},
    {"top-left corner, pivot at its corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -30},
     {100, 50},
     0,
     false,
     {{10, 920}, {60, 945}},
     {{20, 2320}, {120, 2370}}},
    {"bottom strip stretched across, 20 in from each side",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 0},
     {-40, 200},
     0,
     false,
     {{10, 0}, {530, 100}},
     {{20, 0}, {1060, 200}}},
    {"full stretch with a margin of 50",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-100, -100},
     0,
     false,
     {{25, 25}, {515, 935}},
     {{50, 50}, {1030, 2350}}},
    {"top-right of a parent that is moved right",
     {1, 1},
     {1, 1},
     {1, 1},
     {0, 0},
     {50, 50},
     0,
     true,
     {{395, 555}, {420, 580}},
     {{790, 1350}, {840, 1400}}},
    {"quarter turn swaps the box's sides",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     90,
     false,
     {{245, 430}, {295, 530}},
     {{490, 1100}, {590, 1300}}},
};

void ExpectNear(const UiRect& actual, const UiRect& expected) {
  EXPECT_NEAR(actual.min.x, expected.min.x, 0.01f);
  EXPECT_NEAR(actual.min.y, expected.min.y, 0.01f);
  EXPECT_NEAR(actual.max.x, expected.max.x, 0.01f);
  EXPECT_NEAR(actual.max.y, expected.max.y, 0.01f);
}

TEST(RectLayout, AnchorsAndPivotsAtTwoWindowSizes) {
  testing::SceneRunner run;
  World& world = run.GetWorld();
  SceneObject* canvasObject = world.CreateObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  SceneObject* parent = world.CreateObject("Parent", canvasObject);
  auto* parentRect = parent->AddComponent<RectTransform>();
  parentRect->sizeDelta = {400, 400};
  parentRect->anchoredPosition = {100, 0};

  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SceneObject* o = world.CreateObject("Element", c.nestedInParent ? parent : canvasObject);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->anchoredPosition = c.position;
    rect->sizeDelta = c.size;
    o->GetTransform().SetLocalEulerAngles({0, 0, c.rotation});

    world.SetScreenSize({540, 960});
    ExpectNear(rect->ScreenRect(), c.portrait);
    world.SetScreenSize({1080, 2400});
    ExpectNear(rect->ScreenRect(), c.tall);
    // The centre of the rectangle is inside it, a point just outside its box is not.
    EXPECT_TRUE(rect->ContainsScreenPoint(c.tall.Center()));
    EXPECT_FALSE(rect->ContainsScreenPoint(c.tall.max + Vec2(1)));
  }
}

TEST(RectLayout, ScaleFactorMatchesWidthHeightOrBlend) {
  testing::SceneRunner run;
  World& world = run.GetWorld();
  auto* canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
  world.SetScreenSize({1920, 1080});  // a landscape desktop window
  canvas->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1920.0f / 1080.0f);
  canvas->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1080.0f / 1920.0f);
  canvas->matchWidthOrHeight = 0.5f;  // geometric mean of the two
  EXPECT_NEAR(canvas->ScaleFactor(), 1.0f, 1e-5f);
  world.SetScreenSize({0, 0});  // degenerate windows do not divide by zero
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
}

TEST(RectLayout, ScaleOfTheObjectActsAboutThePivot) {
  testing::SceneRunner run;
  World& world = run.GetWorld();
  world.SetScreenSize({1080, 1920});
  SceneObject* canvasObject = world.CreateObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  SceneObject* o = world.CreateObject("Panel", canvasObject);
  auto* rect = o->AddComponent<RectTransform>();
  rect->pivot = {0, 0};
  rect->sizeDelta = {100, 100};
  o->GetTransform().SetLocalScale({2, 0.5f, 1});
  ExpectNear(rect->ScreenRect(), {{540, 960}, {740, 1010}});
  // The pivot follows the pointer when the floating joystick moves its base.
  rect->MovePivotToScreenPoint({100, 200});
  ExpectNear(rect->ScreenRect(), {{100, 200}, {300, 250}});
}

}  // namespace
}  // namespace engine
