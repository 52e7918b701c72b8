#pragma once
// An arrow at the screen edge that points toward this world object while it is outside the live camera's view
// (in front of the camera but off the window, or behind it). Nothing shows while the object is on screen,
// while no camera is live, or while the component is disabled or its object inactive: Current() is computed
// from the live view whenever it is asked for, so switching the component off hides the arrow at once.
//
// The arrow sprite points along +x at angle 0; Angle turns it counter-clockwise.

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/asset_ref.h"
#include "engine/ui/sprite.h"

namespace engine {

class TypeRegistry;

class OffScreenIndicator final : public Component {
 public:
  static constexpr const char* kTypeName = "OffScreenIndicator";

  AssetRef<Sprite> arrowSprite;
  Color color{1, 0.25f, 0.2f, 1};
  float arrowSize = 90;       ///< canvas units, width and height of the arrow
  float edgeMargin = 70;      ///< canvas units between the arrow's centre and the window edge
  Vec3 worldOffset{0, 1, 0};  ///< m, the point aimed at, from the object's position

  struct Placement {
    bool visible = false;
    Vec2 screenPosition{0};  ///< window pixels, the arrow's centre
    Vec2 canvasPosition{0};  ///< the same in canvas units (of the topmost canvas; pixels without a canvas)
    float angle = 0;         ///< degrees counter-clockwise from +x, toward the object
  };
  [[nodiscard]] Placement Current() const;
  [[nodiscard]] bool IsShowing() const { return Current().visible; }

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
