/*
 * Turns a JSON recipe into a sprite. Load() checks the name and reads the file, and Rasterize()
 * validates the size, border and layers, with ReadLayer() turning each layer into one or more
 * Shapes. Those Shapes are captured by a painter, which calls Paint() when the sprite's pixels are
 * first wanted. Paint() composites them in list order, using each shape's signed distance as its
 * edge coverage, so layer order decides what covers or erases what. Recipe coordinates are pixels
 * with y running up; the flip to top-first rows happens only when Paint() writes.
 */
#include "engine/ui/sprite_recipe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/str.h"
#include "engine/core/field_traits.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"
#include "engine/scene/json_reader.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

/// One drawable primitive with its signed distance (pixels, negative inside).
struct Shape {
  // Stars and arrows become polygons, and icons become several of these kinds, so Distance() and
  // Bounds() need no cases of their own for them.
  enum class Kind { Circle, Ring, Arc, RoundedRect, Polygon, Line };
  Kind kind = Kind::Circle;
  Vec2 a{0}, b{0};           ///< centre / min / from, and max / to
  float r = 0, w = 0;        ///< radius, width
  float from = 0, to = 0;    ///< arc angles, radians, to > from
  bool flatEnds = false;     ///< arc: cut square along the radii at from and to, instead of rounded past them
  std::vector<Vec2> points;  ///< polygon
  Color color{};
  // Erases what earlier shapes left instead of drawing; the colour then has no effect.
  bool cut = false;

  [[nodiscard]] float Distance(Vec2 p) const;
  [[nodiscard]] UiRect Bounds() const;
};

// Keeps the squared distance to the nearest edge and flips the sign at each edge crossed by a
// horizontal ray from p, so either winding works. Needs at least one point, as v[0] is read at
// once.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i];
    const Vec2 w = p - v[i];
    const float ee = glm::dot(e, e);
    // Clamping keeps the nearest point on the edge. Two equal neighbouring points give an edge of
    // no length, and t = 0 then measures to the vertex without dividing by zero.
    const float t = ee > 1e-12f ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
    const Vec2 q = w - e * t;
    d = std::min(d, glm::dot(q, q));
    // All three true is an edge crossed going up, all three false one crossed going down. Using >=
    // at one end and < at the other counts a vertex level with p once, not twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Shape::Distance(Vec2 p) const {
  switch (kind) {
    case Kind::Circle:
      return glm::length(p - a) - r;
    case Kind::Ring:
      // For radius 20 and width 4, a point 21 from the centre gives 1 - 2 = -1, inside; one at 23
      // gives 3 - 2 = 1, outside.
      return std::abs(glm::length(p - a) - r) - w * 0.5f;
    case Kind::Arc: {
      const Vec2 d = p - a;
      if (flatEnds) {
        // The band cut by the wedge between the two radii: each radius is a half-plane through the centre.
        const float band = std::abs(glm::length(d) - r) - w * 0.5f;
        const Vec2 e0(std::cos(from), std::sin(from)), e1(std::cos(to), std::sin(to));
        const float past0 = -(e0.x * d.y - e0.y * d.x);  // > 0 clockwise of the start radius
        const float past1 = -(d.x * e1.y - d.y * e1.x);  // > 0 counter-clockwise of the end radius
        // Up to half a turn the wedge is the overlap of the two half-planes, hence max. Beyond
        // that, as for a 270 degree arc, it is their union, hence min.
        const float wedge = to - from <= kPi ? std::max(past0, past1) : std::min(past0, past1);
        return std::max(band, wedge);
      }
      // atan2 gives -pi..pi, so the angle is raised by whole turns until it is no longer below
      // from. For an arc from 350 to 370 degrees, a point at 5 becomes 365 and counts as inside.
      float angle = std::atan2(d.y, d.x);
      while (angle < from) angle += 2 * kPi;
      if (angle <= to) return std::abs(glm::length(d) - r) - w * 0.5f;
      // Outside the sweep the nearer end point of the centre line decides, which gives the arc its
      // round ends.
      const Vec2 e0 = a + r * Vec2(std::cos(from), std::sin(from));
      const Vec2 e1 = a + r * Vec2(std::cos(to), std::sin(to));
      return std::min(glm::length(p - e0), glm::length(p - e1)) - w * 0.5f;
    }
    case Kind::RoundedRect: {
      const Vec2 c = (a + b) * 0.5f;
      const Vec2 half = glm::abs(b - a) * 0.5f;
      // The radius is capped at half the shorter side: a 40x20 box asking for 50 gets 10.
      const float rr = std::min(r, std::min(half.x, half.y));
      // abs folds the box into one quadrant; q is then measured from the centre of that quadrant's
      // corner circle.
      const Vec2 q = glm::abs(p - c) - half + Vec2(rr);
      // The first term measures outside the inner box and the second inside it; at most one of
      // them is non-zero.
      return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - rr;
    }
    case Kind::Polygon:
      // Subtracting the radius grows the polygon outward as well as rounding its corners.
      return PolygonDistance(p, points) - r;
    case Kind::Line: {
      const Vec2 e = b - a;
      const float ee = glm::dot(e, e);
      // A line whose ends coincide becomes a round dot of diameter w.
      const float t = ee > 1e-12f ? std::clamp(glm::dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
      return glm::length(p - a - e * t) - w * 0.5f;
    }
  }
  return 1e9f;
}

UiRect Shape::Bounds() const {
  // Leaves room for the soft edge, which reaches half a pixel past the outline.
  float pad = 2;
  UiRect box;
  switch (kind) {
    case Kind::Circle:
      box = {a - Vec2(r), a + Vec2(r)};
      break;
    case Kind::Ring:
    case Kind::Arc:
      // The band ends at r + w / 2, so r + w is a loose fit. An arc uses the full ring's box,
      // whatever its sweep.
      box = {a - Vec2(r + w), a + Vec2(r + w)};
      break;
    case Kind::RoundedRect:
      box = {glm::min(a, b), glm::max(a, b)};
      break;
    case Kind::Line:
      box = {glm::min(a, b) - Vec2(w), glm::max(a, b) + Vec2(w)};
      break;
    case Kind::Polygon:
      box = {points[0], points[0]};
      for (const Vec2& q : points) box = {glm::min(box.min, q), glm::max(box.max, q)};
      // Rounding pushes the outline out by r, so the box must grow with it; a negative r must not
      // shrink the padding.
      pad += std::max(r, 0.0f);
      break;
  }
  return {box.min - Vec2(pad), box.max + Vec2(pad)};
}

// ---- reading ----------------------------------------------------------------------------------------------

class NoReferences final : public ReadContext {
 public:
  // Reading a colour needs a context but leaves nothing to resolve later, so both callbacks are
  // empty.
  void DeferReference(std::function<void(ReferenceResolver&)>) override {}
  void Unresolved(std::string_view) override {}
};

// Also keeps the box corners that Paint() casts to int well inside the int range.
constexpr float kMaxCoordinate = 1e6f;  ///< pixels, far past any sprite

/// The sprite format's fields on the shared reader, in the format's own words ("\"radius\" is a number").
class LayerReader {
 public:
  explicit LayerReader(const JsonReader& in) : in_(in) {}

  [[nodiscard]] bool Has(const char* key) const { return in_.Has(key); }

  // An absent optional key succeeds and leaves out untouched, so the caller's initial value is the
  // default. A missing required key is reported at the layer, as there is no value to point at.
  Status Number(const char* key, float& out, bool required = true) const {
    if (!in_.Has(key)) return required ? Status(Fail(in_.Value(), Cat("missing \"", key, "\""))) : Status();
    const Json& v = in_.At(key);
    if (!v.is_number()) return Fail(v, Cat("\"", key, "\" is a number"));
    if (!JsonReader::ToFloat(v, -kMaxCoordinate, kMaxCoordinate, out))
      return Fail(v, Cat("\"", key, "\" is out of range"));
    return {};
  }
  Status Point(const char* key, Vec2& out, bool required = true) const {
    if (!in_.Has(key)) return required ? Status(Fail(in_.Value(), Cat("missing \"", key, "\""))) : Status();
    return ReadPoint(in_.At(key), out, key);
  }
  Status ReadPoint(const Json& v, Vec2& out, const char* key) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      return Fail(v, Cat("\"", key, "\" is [x, y]"));
    }
    // Read into a local first, so out changes only when both coordinates are good.
    Vec2 p{0};
    if (!JsonReader::ToFloat(v[0], -kMaxCoordinate, kMaxCoordinate, p.x) ||
        !JsonReader::ToFloat(v[1], -kMaxCoordinate, kMaxCoordinate, p.y)) {
      return Fail(v, Cat("\"", key, "\" is out of range"));
    }
    out = p;
    return {};
  }
  Status Color(const char* key, engine::Color& out) const {
    if (!in_.Has(key)) return {};
    NoReferences ctx;
    Status s = FieldTraits<engine::Color>::Read(out, in_.At(key), ctx);
    // The colour reader's own message is kept, with the key put in front.
    if (!s) return Fail(in_.At(key), Cat("\"", key, "\": ", s.ErrorMessage()));
    return {};
  }
  Status Bool(const char* key, bool& out) const {
    if (!in_.Has(key)) return {};
    if (!in_.At(key).is_boolean()) return Fail(in_.At(key), Cat("\"", key, "\" is true or false"));
    out = in_.At(key).get<bool>();
    return {};
  }
  Status Int(const char* key, int& out, int lo, int hi) const {
    if (!in_.Has(key)) return {};
    if (!JsonReader::ToInt(in_.At(key), lo, hi, out))
      return Fail(in_.At(key), Cat("\"", key, "\" is an integer in ", lo, "..", hi));
    return {};
  }
  /// An error at the line of `at`, placed at this layer.
  [[nodiscard]] Error Fail(const Json& at, std::string_view message) const {
    return in_.Fail(at, "", message);
  }

 private:
  // Held by reference: the JsonReader must outlive this object.
  const JsonReader& in_;
};

// Returns from the enclosing function on the first failure. The local is s_ because the
// expressions passed in often mention a Shape named s, which a local of that name would hide.
#define RECIPE_TRY(expr) \
  do {                   \
    Status s_ = (expr);  \
    if (!s_) return s_;  \
  } while (false)

// Counter-clockwise, given that recipe y runs up.
Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * kDeg2Rad;
  return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

Shape Circle(Vec2 c, float r, Color color, bool cut = false) {
  Shape s;
  s.kind = Shape::Kind::Circle, s.a = c, s.r = r, s.color = color, s.cut = cut;
  return s;
}
Shape Line(Vec2 a, Vec2 b, float w, Color color, bool cut = false) {
  Shape s;
  s.kind = Shape::Kind::Line, s.a = a, s.b = b, s.w = w, s.color = color, s.cut = cut;
  return s;
}
Shape Box(Vec2 min, Vec2 max, float r, Color color, bool cut = false) {
  Shape s;
  s.kind = Shape::Kind::RoundedRect, s.a = min, s.b = max, s.r = r, s.color = color, s.cut = cut;
  return s;
}
Shape Polygon(std::vector<Vec2> points, Color color, float rounding = 0, bool cut = false) {
  Shape s;
  s.kind = Shape::Kind::Polygon, s.points = std::move(points), s.r = rounding, s.color = color, s.cut = cut;
  return s;
}
Shape Arc(Vec2 c, float r, float w, float fromDeg, float toDeg, Color color, bool cut = false) {
  Shape s;
  s.kind = Shape::Kind::Arc, s.a = c, s.r = r, s.w = w, s.color = color, s.cut = cut;
  // Angles arrive in degrees and are kept in radians. The end is raised by whole turns until it is
  // not below the start, as Distance() expects: 350 to 10 becomes 350 to 370.
  s.from = fromDeg * kDeg2Rad;
  s.to = toDeg * kDeg2Rad;
  while (s.to < s.from) s.to += 2 * kPi;
  return s;
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    // Vertices alternate outer and inner at half the spacing of the points: 5 points give 10
    // vertices, 36 degrees apart.
    const float angle = rotation * kDeg2Rad + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float radius = i % 2 == 0 ? outer : inner;
    v.push_back(c + radius * Vec2(std::cos(angle), std::sin(angle)));
  }
  return v;
}

/// A slash from top left to bottom right, with a gap cut around it so it reads over the icon.
void AddSlash(std::vector<Shape>& out, Vec2 c, float s, Color color) {
  const Vec2 a = c + Vec2(-0.42f, 0.42f) * s, b = c + Vec2(0.42f, -0.42f) * s;
  // The wide cut must come before the slash, or it would erase it. Widths 0.2 and 0.09 leave a gap
  // of 0.055 * s on each side.
  out.push_back(Line(a, b, 0.2f * s, color, true));
  out.push_back(Line(a, b, 0.09f * s, color));
}

/// Icons: shapes inside a square of side `s` around `c`.
Status AddIcon(const std::string& icon, Vec2 c, float s, Color color, Color detail, bool slash,
               std::vector<Shape>& out) {
  // Maps icon coordinates, about -0.5..0.5 with y up, to recipe pixels.
  auto at = [&](float x, float y) { return c + Vec2(x, y) * s; };
  if (icon == "coin") {
    out.push_back(Circle(c, 0.48f * s, color));
    Shape ring = Circle(c, 0.36f * s, detail);
    // A ring reuses the circle's centre and radius, the radius now being the middle of the band.
    ring.kind = Shape::Kind::Ring, ring.w = 0.06f * s;
    out.push_back(ring);
    out.push_back(Box(at(-0.05f, -0.2f), at(0.05f, 0.2f), 0.05f * s, detail));
  } else if (icon == "gear") {
    constexpr int kTeeth = 8;
    for (int i = 0; i < kTeeth; ++i) {
      const float angle = 360.0f * static_cast<float>(i) / kTeeth;
      std::vector<Vec2> tooth;
      for (const Vec2 corner :
           {Vec2(0.3f, -0.08f), Vec2(0.48f, -0.06f), Vec2(0.48f, 0.06f), Vec2(0.3f, 0.08f)}) {
        // Each tooth is the same outline turned in 45 degree steps. Its root at 0.3 lies under the
        // 0.34 disc added next, so no seam shows.
        tooth.push_back(c + Rotate(corner * s, angle));
      }
      out.push_back(Polygon(tooth, color, 0.02f * s));
    }
    out.push_back(Circle(c, 0.34f * s, color));
    // Must come last: the hole erases the disc already drawn below it.
    out.push_back(Circle(c, 0.14f * s, color, true));
  } else if (icon == "speaker") {
    out.push_back(Box(at(-0.42f, -0.14f), at(-0.2f, 0.14f), 0.03f * s, color));
    out.push_back(Polygon({at(-0.24f, -0.14f), at(0.06f, -0.38f), at(0.06f, 0.38f), at(-0.24f, 0.14f)}, color,
                          0.02f * s));
    // The slash takes the place of the sound waves here, while the note keeps its whole shape
    // under the slash. The other icons ignore the flag.
    if (!slash) {
      out.push_back(Arc(at(0.04f, 0), 0.2f * s, 0.07f * s, -45, 45, color));
      out.push_back(Arc(at(0.04f, 0), 0.36f * s, 0.07f * s, -45, 45, color));
    } else {
      AddSlash(out, c, s, color);
    }
  } else if (icon == "note") {
    out.push_back(Circle(at(-0.18f, -0.26f), 0.15f * s, color));
    out.push_back(Line(at(-0.05f, -0.24f), at(-0.05f, 0.4f), 0.07f * s, color));
    out.push_back(
        Polygon({at(-0.08f, 0.42f), at(0.28f, 0.2f), at(0.28f, 0.08f), at(-0.08f, 0.24f)}, color, 0.02f * s));
    if (slash) AddSlash(out, c, s, color);
  } else if (icon == "hand") {
    // A hand pointing up with its index finger.
    out.push_back(Box(at(-0.26f, -0.46f), at(0.24f, 0.02f), 0.12f * s, color));
    out.push_back(Line(at(-0.08f, 0.0f), at(-0.08f, 0.4f), 0.15f * s, color));
    out.push_back(Line(at(0.06f, -0.02f), at(0.06f, 0.06f), 0.13f * s, color));
    out.push_back(Line(at(0.18f, -0.06f), at(0.18f, 0.02f), 0.12f * s, color));
    out.push_back(Line(at(-0.22f, -0.12f), at(-0.36f, 0.04f), 0.12f * s, color));
    out.push_back(Line(at(-0.08f, 0.0f), at(-0.08f, 0.4f), 0.03f * s, detail));  // the finger's outline
  } else if (icon == "danger") {
    out.push_back(Polygon({at(0, 0.42f), at(-0.46f, -0.38f), at(0.46f, -0.38f)}, color, 0.04f * s));
    // The mark is drawn over the triangle, so it has to follow it in the list.
    out.push_back(Line(at(0, 0.16f), at(0, -0.1f), 0.09f * s, detail));
    out.push_back(Circle(at(0, -0.24f), 0.055f * s, detail));
  } else {
    return Error{"unknown shape \"" + icon + "\""};
  }
  return {};
}

// Appends to out only once the whole layer has been read, so a failed layer adds nothing.
Status ReadLayer(const JsonReader& reader, std::vector<Shape>& out) {
  const Json& layer = reader.Value();
  const LayerReader in(reader);
  if (!layer.is_object() || !layer.contains("shape") || !layer["shape"].is_string()) {
    return in.Fail(layer, "a layer is an object with \"shape\"");
  }
  const std::string shape = layer["shape"].get<std::string>();
  Color color{};
  bool cut = false;
  // Read ahead of the shape because the branches that build a fresh Shape must pass both on.
  RECIPE_TRY(in.Color("color", color));
  RECIPE_TRY(in.Bool("cut", cut));
  Shape s;
  s.color = color;
  s.cut = cut;
  if (shape == "circle") {
    s.kind = Shape::Kind::Circle;
    RECIPE_TRY(in.Point("center", s.a));
    RECIPE_TRY(in.Number("radius", s.r));
  } else if (shape == "ring" || shape == "arc") {
    s.kind = shape == "ring" ? Shape::Kind::Ring : Shape::Kind::Arc;
    RECIPE_TRY(in.Point("center", s.a));
    RECIPE_TRY(in.Number("radius", s.r));
    RECIPE_TRY(in.Number("width", s.w));
    if (shape == "arc") {
      float from = 0, to = 0;
      RECIPE_TRY(in.Number("from", from));
      RECIPE_TRY(in.Number("to", to));
      bool flatEnds = false;
      RECIPE_TRY(in.Bool("flatEnds", flatEnds));
      // Arc() returns a new Shape that replaces s, so colour and cut are handed over again and
      // flatEnds is set afterwards.
      s = Arc(s.a, s.r, s.w, from, to, color, cut);
      s.flatEnds = flatEnds;
    }
  } else if (shape == "roundedRect") {
    s.kind = Shape::Kind::RoundedRect;
    RECIPE_TRY(in.Point("min", s.a));
    RECIPE_TRY(in.Point("max", s.b));
    RECIPE_TRY(in.Number("radius", s.r, false));
  } else if (shape == "polygon") {
    s.kind = Shape::Kind::Polygon;
    const Json* points = layer.contains("points") ? &layer["points"] : nullptr;
    // PolygonDistance() visits each edge for each pixel tested, so the upper limit also bounds the
    // painting cost.
    if (points == nullptr || !points->is_array() || points->size() < 3 ||
        points->size() > static_cast<std::size_t>(SpriteRecipe::kMaxPoints)) {
      return in.Fail(points != nullptr ? *points : layer,
                     Cat("\"points\" is a list of 3..", SpriteRecipe::kMaxPoints, " [x, y]"));
    }
    for (const Json& p : *points) {
      Vec2 v{0};
      RECIPE_TRY(in.ReadPoint(p, v, "points"));
      s.points.push_back(v);
    }
    RECIPE_TRY(in.Number("radius", s.r, false));
  } else if (shape == "star") {
    Vec2 c{0};
    // A rotation of 90 puts the first outer point straight up.
    float outer = 0, inner = 0, rotation = 90;
    int points = 5;
    RECIPE_TRY(in.Point("center", c));
    RECIPE_TRY(in.Number("outer", outer));
    RECIPE_TRY(in.Number("inner", inner));
    RECIPE_TRY(in.Int("points", points, 3, 64));
    RECIPE_TRY(in.Number("rotation", rotation, false));
    s = Polygon(StarPoints(c, outer, inner, points, rotation), color, 0, cut);
  } else if (shape == "line") {
    s.kind = Shape::Kind::Line;
    RECIPE_TRY(in.Point("from", s.a));
    RECIPE_TRY(in.Point("to", s.b));
    RECIPE_TRY(in.Number("width", s.w));
  } else if (shape == "arrow") {
    Vec2 c{0};
    float size = 0, rotation = 0;
    RECIPE_TRY(in.Point("center", c));
    RECIPE_TRY(in.Number("size", size));
    RECIPE_TRY(in.Number("rotation", rotation, false));
    std::vector<Vec2> v;
    // Points along +x before rotation: the tip is at 0.45 and the tail at -0.45 of the size, and
    // the head is 0.8 of it across.
    for (const Vec2 p : {Vec2(0.45f, 0), Vec2(0.0f, 0.4f), Vec2(0.0f, 0.16f), Vec2(-0.45f, 0.16f),
                         Vec2(-0.45f, -0.16f), Vec2(0.0f, -0.16f), Vec2(0.0f, -0.4f)}) {
      v.push_back(c + Rotate(p * size, rotation));
    }
    s = Polygon(v, color, 0.02f * size, cut);
  } else {
    // Must name the same icons as AddIcon(); a name known to only one of the two is refused.
    static constexpr std::string_view kIcons[] = {"coin", "gear", "speaker", "note", "hand", "danger"};
    if (std::find(std::begin(kIcons), std::end(kIcons), shape) == std::end(kIcons)) {
      return in.Fail(layer["shape"], "unknown shape \"" + shape + "\"");
    }
    Vec2 c{0};
    float size = 0;
    bool slash = false;
    Color detail{0.15f, 0.15f, 0.15f, 1};
    RECIPE_TRY(in.Point("center", c));
    RECIPE_TRY(in.Number("size", size));
    RECIPE_TRY(in.Bool("slash", slash));
    RECIPE_TRY(in.Color("detail", detail));
    // Collected apart from out so that the layer's cut flag can be applied to each part first.
    std::vector<Shape> icon;
    if (Status s = AddIcon(shape, c, size, color, detail, slash, icon); !s)
      return in.Fail(layer["shape"], s.ErrorMessage());
    for (Shape& part : icon) {
      // The flag is only ever set, so a part that cuts by itself, like the gear's hole, keeps
      // cutting when the layer does not.
      if (cut) part.cut = true;
      out.push_back(std::move(part));
    }
    return {};
  }
  out.push_back(std::move(s));
  return {};
}

std::vector<std::uint8_t> Paint(int width, int height, const std::vector<Shape>& shapes) {
  // Straight (not premultiplied) colour, composited "over" in float, layer by layer inside each shape's
  // bounds.
  const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<Vec4> image(texels, Vec4(0));
  for (const Shape& shape : shapes) {
    const UiRect box = shape.Bounds();
    // Clamping to the image makes a shape that lies wholly outside an empty loop.
    const int x0 = std::clamp(static_cast<int>(std::floor(box.min.x)), 0, width);
    const int x1 = std::clamp(static_cast<int>(std::ceil(box.max.x)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(box.min.y)), 0, height);
    const int y1 = std::clamp(static_cast<int>(std::ceil(box.max.y)), 0, height);
    const Vec4 src{Clamp01(shape.color.r), Clamp01(shape.color.g), Clamp01(shape.color.b),
                   Clamp01(shape.color.a)};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // Sampled at the pixel's centre, hence the added half.
        const float d = shape.Distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        // Gives a one pixel soft edge: distance -0.5 or less is full coverage, 0 is half, 0.5 or
        // more is none. A non-finite distance draws nothing.
        const float coverage = std::isfinite(d) ? Clamp01(0.5f - d) : 0.0f;
        if (coverage <= 0) continue;
        // Row 0 of the image is the top: recipe y runs up.
        Vec4& dst = image[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        if (shape.cut) {
          // Lowers alpha and leaves the colour: coverage 0.25 takes an opaque texel to 0.75.
          dst.a *= 1 - coverage;
          continue;
        }
        const float a = src.a * coverage;
        const float outA = a + dst.a * (1 - a);
        // Both layers are transparent here, and the next line would divide by zero.
        if (outA <= 0) continue;
        // Colours are weighted by alpha and divided back to stay straight. Red at 0.5 over opaque
        // blue gives outA = 0.5 + 1 * 0.5 = 1 and an even mix of the two.
        const Vec3 rgb = (Vec3(src) * a + Vec3(dst) * dst.a * (1 - a)) / outA;
        dst = Vec4(rgb, outA);
      }
    }
  }
  std::vector<std::uint8_t> pixels(texels * 4);
  for (std::size_t i = 0; i < texels; ++i) {
    for (int c = 0; c < 4; ++c) {
      // Rounds to nearest, so 0.5 becomes 128 and not 127.
      pixels[i * 4 + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(std::lround(Clamp01(image[i][c]) * 255.0f));
    }
  }
  return pixels;
}

}  // namespace

Result<std::shared_ptr<const Sprite>> SpriteRecipe::Rasterize(const Json& recipe, std::string name) {
  JsonDocument doc;
  // The source is built from name before the last line moves it away.
  doc.source = "sprite " + name;
  doc.root = recipe;
  return Rasterize(doc, std::move(name));
}

Result<std::shared_ptr<const Sprite>> SpriteRecipe::Rasterize(const JsonDocument& doc, std::string name) {
  const Json& recipe = doc.root;
  const JsonReader reader(doc, recipe);
  const LayerReader in(reader);
  if (!recipe.is_object())
    return in.Fail(recipe, "a sprite recipe is an object with \"size\" and \"layers\"");
  Vec2 size{0};
  if (Status s = in.Point("size", size); !s) return Error{s.ErrorMessage()};
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
  // Casting back and comparing refuses fractions: 64.5 becomes 64, which differs. Point() has
  // already limited the values, so the cast itself cannot overflow.
  if (size.x != static_cast<float>(width) || size.y != static_cast<float>(height) || width < 1 ||
      height < 1 || width > kMaxSize || height > kMaxSize) {
    return in.Fail(recipe["size"], Cat("\"size\" is two whole numbers of pixels in 1..", kMaxSize));
  }
  Vec4 border{0};
  if (recipe.contains("border")) {
    const Json& b = recipe["border"];
    bool ok = b.is_array() && b.size() == 4;
    // Stops at the first bad entry; a partly filled border is never used, because the check after
    // the loop returns an error.
    for (std::size_t i = 0; ok && i < 4; ++i) {
      ok = b[i].is_number() && b[i].get<double>() >= 0 && b[i].get<double>() <= kMaxSize;
      if (ok) border[static_cast<int>(i)] = static_cast<float>(b[i].get<double>());
    }
    if (!ok) return in.Fail(b, "\"border\" is [left, bottom, right, top] in pixels");
  }
  const Json* layers = recipe.contains("layers") ? &recipe["layers"] : nullptr;
  // An empty list is accepted and paints a fully transparent sprite; a missing one is an error.
  if (layers == nullptr || !layers->is_array() || layers->size() > static_cast<std::size_t>(kMaxLayers)) {
    return in.Fail(layers != nullptr ? *layers : recipe,
                   Cat("\"layers\" is a list of at most ", kMaxLayers, " layers"));
  }
  std::vector<Shape> shapes;
  for (std::size_t i = 0; i < layers->size(); ++i) {
    // The first bad layer ends the reading, and no sprite is made from the layers before it.
    if (Status s = ReadLayer(reader.Item("layers", i), shapes); !s) return Error{s.ErrorMessage()};
  }

  // The recipe is checked here, in full; only the painting waits until the pixels are first wanted.
  Sprite::Painter paint = [width, height, shapes = std::move(shapes)] {
    // Runs after Rasterize() has returned, so the shapes and size are captured by value.
    return Paint(width, height, shapes);
  };
  return std::make_shared<const Sprite>(std::move(name), width, height, std::move(paint), border);
}

Result<std::shared_ptr<const Sprite>> SpriteRecipe::Load(Content& content, std::string_view name) {
  // Sprite names are plain names: no path may leave the sprites folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"sprite name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "sprites/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{"sprite \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  return Rasterize(*doc.Value(), std::string(name));  // its errors name the file and line
}

}  // namespace engine
