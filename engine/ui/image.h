#pragma once
// A sprite (or a plain rectangle without one) in the element's rectangle, tinted by its colour, optionally
// filled only in part: horizontally or vertically from one edge, or radially around the centre (a health bar,
// a timer).

#include <array>
#include <utility>

#include "engine/core/field_traits.h"
#include "engine/scene/asset_ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class TypeRegistry;

enum class FillMethod { None, Horizontal, Vertical, Radial };
/// Where the fill starts: Horizontal uses Left or Right, Vertical Bottom or Top, Radial any of the four (the
/// sweep starts pointing at that edge).
enum class FillOrigin { Left, Right, Bottom, Top };

template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<std::pair<FillMethod, const char*>, 4> kNames{
      {{FillMethod::None, "None"},
       {FillMethod::Horizontal, "Horizontal"},
       {FillMethod::Vertical, "Vertical"},
       {FillMethod::Radial, "Radial"}}};
};
template <>
struct EnumNames<FillOrigin> {
  static constexpr std::array<std::pair<FillOrigin, const char*>, 4> kNames{{{FillOrigin::Left, "Left"},
                                                                             {FillOrigin::Right, "Right"},
                                                                             {FillOrigin::Bottom, "Bottom"},
                                                                             {FillOrigin::Top, "Top"}}};
};

class Image final : public Graphic {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Image";

  Image() : Graphic(Kind::Image) {}

  AssetRef<Sprite> sprite;                   ///< none draws a plain rectangle of `color`
  FillMethod fillMethod = FillMethod::None;  ///< None shows the whole sprite whatever the fill amount
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;  ///< radial fills only

  void SetSprite(const AssetRef<Sprite>& s) { sprite = s; }
  [[nodiscard]] const Sprite* GetSprite() const { return sprite.Get(); }
  void SetColor(const Color& c) { color = c; }

  /// Fraction shown, always in [0, 1] (values outside are clamped, NaN counts as 0).
  [[nodiscard]] float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  /// For Horizontal and Vertical fills (and None): the part of the own rectangle (pivot at the origin) that
  /// shows.
  [[nodiscard]] UiRect FilledRect() const;
  /// For Radial fills: the sweep's start direction in degrees counter-clockwise from +x, and its signed
  /// extent (negative runs clockwise), 360 x the fill amount.
  [[nodiscard]] std::pair<float, float> RadialSweep() const;

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
