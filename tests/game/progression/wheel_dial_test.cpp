// The reward wheel's picture on the shipped level: the dial is drawn as the end panel lays it out and the
// colour under the arrow is read at each zone's edges, so the picture promises exactly what a stop pays.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/progression/ad_wheel.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

class WheelDial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.LoadLevel("Hexagon", 1));
    engine::SceneObject* panel = run.Find("/Canvas/EndPanel");
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    panel->GetTransform().SetLocalScale(engine::Vec3(1));  // fully open
    wheel = run.Get<AdWheel>("/Canvas/EndPanel/AdWheel");
    ASSERT_NE(wheel, nullptr);
    wheel->isSpinning = false;
    dial = run.Get<engine::RectTransform>("/Canvas/EndPanel/AdWheel");
    arrow = wheel->arrowTransform.Get();
    ASSERT_NE(arrow, nullptr);
    sprite = run.Get<engine::Image>("/Canvas/EndPanel/AdWheel")->GetSprite();
    ASSERT_NE(sprite, nullptr);
  }

  /// The dial's pixel under a canvas point, as the image stretches the sprite over its rectangle.
  [[nodiscard]] engine::Color32 DialAt(engine::Vec2 canvasPoint) const {
    const engine::RectTransform::Layout layout = dial->ComputeLayout();
    const engine::Vec2 own = engine::TransformPoint(glm::inverse(layout.localToCanvas), canvasPoint);
    const engine::Vec2 uv = (own - layout.rect.min) / layout.rect.Size();
    return sprite->PixelAt(static_cast<int>(uv.x * static_cast<float>(sprite->Width())),
                           static_cast<int>((1 - uv.y) * static_cast<float>(sprite->Height())));
  }

  /// A point along the arrow, `fraction` of its length out from its pivot, in canvas units.
  [[nodiscard]] engine::Vec2 AlongArrow(float fraction) const {
    const engine::RectTransform::Layout layout = arrow->ComputeLayout();
    return engine::TransformPoint(layout.localToCanvas, {0, layout.rect.max.y * fraction});
  }

  testing::GameRunner run;
  AdWheel* wheel = nullptr;
  engine::RectTransform* dial = nullptr;
  engine::RectTransform* arrow = nullptr;
  const engine::Sprite* sprite = nullptr;
};

TEST_F(WheelDial, TheColourUnderTheArrowIsTheZoneThatPaysOnEitherSideOfEachEdge) {
  // A degree inside and outside every zone line, both halves of the dial, and the ends of the swing.
  const float angles[] = {0,   14, 16,  -14, -16, 54, 56,  -54, -56, 79, -79, 80,
                          -80, 89, -89, 91,  -91, 30, -30, 5,   -5,  65, -65};
  std::map<int, engine::Color32> zoneColour;  // multiplier -> the colour first seen for it
  for (float a : angles) {
    SCOPED_TRACE("arrow at " + std::to_string(a) + " degrees");
    arrow->GetTransform().SetLocalEulerAngles({0, 0, a});
    const int paid = AdWheel::Multiplier(a);
    // Under the band's inner part, its middle and near the arrow's tip: one colour all along.
    for (float fraction : {0.6f, 0.75f, 0.95f}) {
      SCOPED_TRACE(fraction);
      const engine::Color32 c = DialAt(AlongArrow(fraction));
      if (paid == 0) {
        EXPECT_EQ(c.a, 0) << "a stop here pays nothing, so no zone is drawn";
        continue;
      }
      ASSERT_EQ(c.a, 255) << "a stop here pays x" << paid << ", so its zone is drawn here";
      const auto [it, first] = zoneColour.emplace(paid, c);
      EXPECT_EQ(it->second, c) << "x" << paid << " is drawn in one colour";
    }
  }
  ASSERT_EQ(zoneColour.size(), 3u);
  EXPECT_NE(zoneColour[8], zoneColour[4]);
  EXPECT_NE(zoneColour[4], zoneColour[2]);
  EXPECT_NE(zoneColour[8], zoneColour[2]);

  // Each zone's label sits on a zone that pays what it says.
  for (const char* name : {"x2L", "x4L", "x8", "x4R", "x2R"}) {
    SCOPED_TRACE(name);
    auto* label = run.Get<engine::TextLabel>(std::string("/Canvas/EndPanel/AdWheel/") + name);
    ASSERT_NE(label, nullptr);
    const engine::RectTransform* rect = label->Object().GetComponent<engine::RectTransform>();
    const engine::Vec2 offset = rect->CanvasPivot() - arrow->CanvasPivot();
    const double angle = std::atan2(-offset.x, offset.y) * 180 / 3.14159265358979;  // 0 straight up, + left
    EXPECT_EQ("x" + std::to_string(AdWheel::Multiplier(angle)), label->Text()) << angle;
  }
}

TEST_F(WheelDial, TheWheelShowsWhatAStopUnderTheArrowWouldPay) {
  wheel->SetCoinsAmt(100);
  const struct {
    float angle;
    const char* text;
  } cases[] = {{0, "tap for +800"}, {30, "tap for +400"}, {-70, "tap for +200"}, {15, "tap to multiply!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    // Where the swing puts the arrow on the next frame, standing still there.
    wheel->speed = 0;
    wheel->elapsedTime = std::asin(c.angle / wheel->angleRange) / wheel->frequency;
    wheel->isSpinning = true;
    run.Frames(1);
    EXPECT_EQ(wheel->rewardText->Text(), c.text);
  }
}

}  // namespace
}  // namespace game
