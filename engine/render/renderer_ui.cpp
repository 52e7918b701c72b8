// The renderer's UI pass: images (sprites, fills, nine-slice borders), text and rich text through the glyph
// atlas, and off-screen indicator arrows, in window pixels with the origin at the bottom left. Elements of
// world-space canvases have each point projected through the 3D scene's camera, depth included, so they are
// the same flat triangles tested against the scene's depth: a bar over a head hides behind whoever stands
// in front of it, as the head would.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr float kMaxFontSize = 2000.0f;          // canvas units; larger (or NaN) sizes are clamped
constexpr float kSolidUiArea = 256.0f * 256.0f;  // px^2: plain rectangles this large draw without a texture

/// The UV of a point of `rect` when the whole texture spans it (v runs from the top row down).
Vec2 UvIn(const UiRect& rect, Vec2 p) {
  const Vec2 size = rect.Size();
  return {size.x != 0 ? (p.x - rect.min.x) / size.x : 0, size.y != 0 ? (rect.max.y - p.y) / size.y : 0};
}

float SafeFontSize(float size) { return std::isfinite(size) ? std::clamp(size, 0.0f, kMaxFontSize) : 0.0f; }

/// Where a line `width` wide starts in `r`.
float AlignedX(TextAlignment alignment, const UiRect& r, float width) {
  return alignment == TextAlignment::Left    ? r.min.x
         : alignment == TextAlignment::Right ? r.max.x - width
                                             : r.Center().x - width * 0.5f;
}

}  // namespace

/// Maps an element's own units (pivot at the origin) to window pixels: through the canvas scale, or for a
/// world-space canvas through the canvas's place in the world and the camera.
struct Renderer::UiMap {
  Mat3 localToCanvas{1};
  float scale = 1;
  bool world = false;
  Mat4 canvasToClip{1};  ///< world space only
  Vec2 screen{0};        ///< px, world space only

  /// Window pixels and, for world space, the depth in clip space (-1 near to 1 far; 0 for the screen).
  Vec3 operator()(Vec2 p) const {
    if (!world) return {TransformPoint(localToCanvas, p) * scale, 0};
    const Vec4 clip = canvasToClip * Vec4(TransformPoint(localToCanvas, p), 0, 1);
    return {(Vec2(clip) / clip.w * 0.5f + 0.5f) * screen, clip.z / clip.w};
  }
  /// How far in front of the camera a point lies, m (world space only).
  [[nodiscard]] float Depth(Vec2 p) const {
    return (canvasToClip * Vec4(TransformPoint(localToCanvas, p), 0, 1)).w;
  }
};

GLuint Renderer::PlainTexture() const { return font_->Valid() ? font_->GetTexture().Id() : white_.Id(); }

Vec2 Renderer::PlainUv() const { return font_->Valid() ? font_->WhiteUv() : Vec2(0.5f); }

GLuint Renderer::TextureFor(const std::shared_ptr<const Sprite>& sprite, const SpriteTexture** entry) {
  if (sprite == nullptr || sprite->Width() <= 0 || sprite->Height() <= 0) return 0;
  for (const SpriteTexture& t : spriteTextures_) {
    // Same owner: the same sprite (a live sprite never shares a control block with a freed one).
    if (!t.sprite.owner_before(sprite) && !sprite.owner_before(t.sprite)) {
      if (entry != nullptr) *entry = &t;
      return t.texture.Id();
    }
  }
  std::erase_if(spriteTextures_, [](const SpriteTexture& t) { return t.sprite.expired(); });
  SpriteTexture t{sprite, Texture(sprite->Width(), sprite->Height(), Texture::Format::Rgba8,
                                  sprite->Pixels().data(), true)};
  // The middle's texels, with the one beyond each edge that the linear filter blends in.
  const Vec4 border = sprite->Border();
  if (border != Vec4(0) && IsFinite(border)) {
    const int w = sprite->Width(), h = sprite->Height();
    const int x0 = std::clamp(static_cast<int>(std::floor(border.x)) - 1, 0, w - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(w) - border.z)), 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(border.w)) - 1, 0, h - 1);  // rows from the top
    const int y1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(h) - border.y)), 0, h - 1);
    const Color32 first = sprite->PixelAt(x0, y0);
    bool same = x0 <= x1 && y0 <= y1;
    for (int y = y0; y <= y1 && same; ++y) {
      for (int x = x0; x <= x1 && same; ++x) same = sprite->PixelAt(x, y) == first;
    }
    t.plainMiddle = same;
    t.middle = first;
  }
  spriteTextures_.push_back(std::move(t));
  if (entry != nullptr) *entry = &spriteTextures_.back();
  return spriteTextures_.back().texture.Id();
}

bool Renderer::CollectScreenUi(World& world) {
  UiSystem::Of(world).CollectCanvases(CanvasRenderMode::ScreenSpace, canvases_);
  screenGraphics_.clear();
  for (const Canvas* canvas : canvases_) UiSystem::AppendDrawList(*canvas, screenGraphics_);
  for (std::size_t i = screenGraphics_.size(); i-- > 0;) {
    if (CoversWindow(*screenGraphics_[i])) {
      screenFrom_ = i;
      return true;
    }
  }
  screenFrom_ = 0;
  return false;
}

bool Renderer::CoversWindow(const Graphic& graphic) const {
  if (graphic.GetKind() != Graphic::Kind::Image) return false;
  const auto& image = static_cast<const Image&>(graphic);
  const std::shared_ptr<const Sprite>& sprite = image.sprite.asset;
  const bool plain = sprite == nullptr || sprite->Width() <= 0 || sprite->Height() <= 0;
  if (!plain || image.fillMethod != FillMethod::None || ToColor32(image.DrawColor()).a != 255) return false;
  const RectTransform* rect = graphic.Rect();
  if (rect == nullptr) return false;
  const RectTransform::Layout layout = rect->ComputeLayout();
  if (layout.canvas == nullptr || layout.canvas->IsWorldSpace()) return false;
  const UiMap map{layout.localToCanvas, layout.canvas->ScaleFactor()};
  const UiRect& r = layout.rect;
  const Vec2 a(map(r.min)), b(map({r.min.x, r.max.y})), c(map(r.max)), d(map({r.max.x, r.min.y}));
  // Upright: its corners share their columns and rows in pairs (false for NaN as well).
  if (!(a.x == b.x && c.x == d.x && a.y == d.y && b.y == c.y)) return false;
  return std::min(a.x, c.x) <= 0 && std::max(a.x, c.x) >= screen_.x && std::min(a.y, c.y) <= 0 &&
         std::max(a.y, c.y) >= screen_.y;
}

void Renderer::DrawUi(World& world, bool covered) {
  worldUi_.Clear();
  ui_.Clear();
  if (!covered) {
    adding_ = &worldUi_;
    UiSystem& ui = UiSystem::Of(world);
    // Panels in the world first, the farthest first so nearer ones cover them; the indicators and the HUD
    // are drawn over all of them.
    worldCanvases_.clear();
    ui.CollectCanvases(CanvasRenderMode::WorldSpace, canvases_);
    for (const Canvas* canvas : canvases_) {
      const Vec3 offset = canvas->GetTransform().Position() - cameraPosition_;
      const float distance2 = glm::dot(offset, offset);
      if (std::isfinite(distance2)) worldCanvases_.emplace_back(distance2, canvas);
    }
    std::stable_sort(worldCanvases_.begin(), worldCanvases_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance2, canvas] : worldCanvases_) {
      graphics_.clear();
      UiSystem::AppendDrawList(*canvas, graphics_);
      for (const Graphic* g : graphics_) AddGraphic(*g, true);
    }
    adding_ = &ui_;
    const Canvas* top = ui.TopCanvas();
    const float topScale = top != nullptr ? top->ScaleFactor() : 1.0f;
    // Indicators under the screen canvases: every panel of the HUD covers them.
    for (const OffScreenIndicator* indicator : ui.Indicators()) AddIndicator(*indicator, topScale);
  }
  adding_ = &ui_;
  for (std::size_t i = covered ? screenFrom_ : 0; i < screenGraphics_.size(); ++i)
    AddGraphic(*screenGraphics_[i], false);
  // The panels in the world after every opaque mesh, tested against their depth but not writing it; then
  // the rest over everything.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  stats_.uiDraws = worldUi_.Draw(uiShader_, uiSolidShader_.program, screen_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  stats_.uiDraws += ui_.Draw(uiShader_, uiSolidShader_.program, screen_);
  stats_.drawCalls += stats_.uiDraws;
}

void Renderer::AddGraphic(const Graphic& graphic, bool worldPass) {
  const RectTransform* rect = graphic.Rect();
  if (rect == nullptr) return;
  const RectTransform::Layout layout = rect->ComputeLayout();
  // A canvas nested in one of the other mode draws in its own pass only.
  if (layout.canvas == nullptr || layout.canvas->IsWorldSpace() != worldPass) return;
  UiMap map{layout.localToCanvas, layout.canvas->ScaleFactor()};
  if (worldPass) {
    map.world = true;
    map.canvasToClip = viewProjection_ * layout.canvas->CanvasToWorld();
    map.screen = screen_;
    // A corner behind the camera (or too near it) would fling the projected element across the window.
    const UiRect& r = layout.rect;
    for (const Vec2 corner : {r.min, Vec2(r.min.x, r.max.y), r.max, Vec2(r.max.x, r.min.y)}) {
      const float depth = map.Depth(corner);
      if (!(depth >= nearClip_) || !std::isfinite(depth)) return;
    }
  }
  switch (graphic.GetKind()) {
    case Graphic::Kind::Image:
      AddImage(static_cast<const Image&>(graphic), layout.rect, map);
      return;
    case Graphic::Kind::Text:
      AddText(static_cast<const TextLabel&>(graphic), layout.rect, map);
      return;
    case Graphic::Kind::RichText:
      AddRichText(static_cast<const RichTextLabel&>(graphic), layout.rect, map);
      return;
  }
}

void Renderer::AddImage(const Image& image, const UiRect& full, const UiMap& map) {
  const Color32 tint = ToColor32(image.DrawColor());
  if (tint.a == 0) return;

  const std::shared_ptr<const Sprite>& sprite = image.sprite.asset;
  const SpriteTexture* record = nullptr;
  const GLuint texture = TextureFor(sprite, &record);
  const bool plain = texture == 0;
  // A plain colour rides with the glyphs (the atlas's white texel) so that small rectangles and text are one
  // draw; a large one is worth a draw of its own without the texture.
  adding_->SetTexture(plain ? PlainTexture() : texture);
  const Vec2 whiteUv = PlainUv();
  auto vertex = [&](Vec2 local) -> UiBatch::Vertex {
    return {map(local), plain ? whiteUv : UvIn(full, local), tint};
  };
  auto quad = [&](const UiRect& r) {
    if (r.max.x <= r.min.x || r.max.y <= r.min.y) return;
    const std::array<UiBatch::Vertex, 4> corners{vertex(r.min), vertex({r.min.x, r.max.y}), vertex(r.max),
                                                 vertex({r.max.x, r.min.y})};
    if (plain && solidUi_) {
      const Vec2 a(corners[2].position - corners[0].position), b(corners[3].position - corners[1].position);
      const float area = std::abs(a.x * b.y - a.y * b.x) * 0.5f;  // px^2
      if (area >= kSolidUiArea) {
        adding_->SetTexture(0);
      } else {
        adding_->SetTexture(PlainTexture());
      }
    }
    adding_->AddQuad(corners);
  };

  switch (image.fillMethod) {
    case FillMethod::None: {
      const Vec4 border = plain ? Vec4(0) : sprite->Border();
      if (border == Vec4(0)) {
        quad(full);
        return;
      }
      // Nine-slice: the border keeps its size in canvas units (one sprite pixel each), shrunk when it would
      // not fit.
      const Vec2 size = full.Size();
      const float sx =
          border.x + border.z > size.x && border.x + border.z > 0 ? size.x / (border.x + border.z) : 1.0f;
      const float sy =
          border.y + border.w > size.y && border.y + border.w > 0 ? size.y / (border.y + border.w) : 1.0f;
      const float w = static_cast<float>(sprite->Width()), h = static_cast<float>(sprite->Height());
      const float xs[4] = {full.min.x, full.min.x + border.x * sx, full.max.x - border.z * sx, full.max.x};
      const float ys[4] = {full.min.y, full.min.y + border.y * sy, full.max.y - border.w * sy, full.max.y};
      const float us[4] = {0, border.x / w, 1 - border.z / w, 1};
      const float vs[4] = {1, 1 - border.y / h, border.w / h, 0};
      auto v = [&](int a, int b) -> UiBatch::Vertex { return {map({xs[a], ys[b]}), {us[a], vs[b]}, tint}; };
      // A large middle of one colour, stretched (so only the full-size texels are read), is drawn plain.
      bool plainMiddle = false;
      if (solidUi_ && record != nullptr && record->plainMiddle && xs[2] > xs[1] && ys[2] > ys[1]) {
        const Vec2 a(v(1, 1).position), c(v(1, 2).position), d(v(2, 1).position);
        const Vec2 across = d - a, down = c - a;
        const float area = std::abs(across.x * down.y - across.y * down.x);
        plainMiddle = area >= kSolidUiArea && glm::length(across) >= w - border.x - border.z &&
                      glm::length(down) >= h - border.y - border.w;
      }
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j] || (plainMiddle && i == 1 && j == 1)) continue;
          adding_->AddQuad({v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j)});
        }
      }
      if (plainMiddle) {
        // The texel's colour times the tint, as the program would multiply them.
        auto times = [](std::uint8_t p, std::uint8_t q) {
          return static_cast<std::uint8_t>((p * q + 127) / 255);
        };
        const Color32 m = record->middle;
        const Color32 colour{times(tint.r, m.r), times(tint.g, m.g), times(tint.b, m.b), times(tint.a, m.a)};
        auto plainV = [&](int a, int b) -> UiBatch::Vertex { return {map({xs[a], ys[b]}), whiteUv, colour}; };
        adding_->SetTexture(0);
        adding_->AddQuad({plainV(1, 1), plainV(1, 2), plainV(2, 2), plainV(2, 1)});
      }
      return;
    }
    case FillMethod::Horizontal:
    case FillMethod::Vertical:
      quad(image.FilledRect());
      return;
    case FillMethod::Radial: {
      const auto [start, extent] = image.RadialSweep();
      if (!std::isfinite(start) || !std::isfinite(extent) || std::abs(extent) < 0.01f) return;
      if (std::abs(extent) >= 359.99f) {
        quad(full);
        return;
      }
      const Vec2 centre = full.Center(), half = full.Size() * 0.5f;
      if (half.x <= 0 || half.y <= 0) return;
      // The fan's points: the sweep's ends and every corner inside it, so each edge between them is straight.
      float steps[6] = {0, std::abs(extent)};
      int count = 2;
      for (const Vec2 corner :
           {full.min, full.max, Vec2(full.min.x, full.max.y), Vec2(full.max.x, full.min.y)}) {
        const float a = std::atan2(corner.y - centre.y, corner.x - centre.x) * kRad2Deg;
        const float d = std::fmod((extent > 0 ? a - start : start - a) + 720.0f, 360.0f);
        if (d > 0 && d < std::abs(extent)) steps[count++] = d;
      }
      for (int i = 1; i < count;
           ++i) {  // a handful of values: insertion sort (std::sort trips -Warray-bounds here)
        for (int j = i; j > 0 && steps[j] < steps[j - 1]; --j) std::swap(steps[j], steps[j - 1]);
      }
      // Init-captures: clang 14 cannot capture structured bindings.
      auto edgePoint = [&, start = start, extent = extent](float d) {
        const float a = (extent > 0 ? start + d : start - d) * kDeg2Rad;
        const Vec2 dir(std::cos(a), std::sin(a));
        const float tx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e30f;
        const float ty = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e30f;
        return centre + dir * std::min(tx, ty);
      };
      for (int i = 0; i + 1 < count; ++i)
        adding_->AddTriangle(vertex(centre), vertex(edgePoint(steps[i])), vertex(edgePoint(steps[i + 1])));
      return;
    }
  }
}

void Renderer::AddText(const TextLabel& label, const UiRect& r, const UiMap& map) {
  if (!font_->Valid() || label.Text().empty()) return;
  const Color32 tint = ToColor32(label.DrawColor());
  const float size = SafeFontSize(label.fontSize);
  if (tint.a == 0 || size <= 0) return;
  adding_->SetTexture(font_->GetTexture().Id());

  const std::string& text = label.Text();
  const float lineHeight = size * TextLabel::kLineHeight;
  int lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  const float top = r.Center().y + lineHeight * lines * 0.5f;
  // Each line's glyphs are centred vertically in the line's height.
  const float glyphHeight = (font_->Ascent() - font_->Descent()) * size;
  std::size_t begin = 0;
  for (int line = 0; line < lines; ++line) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view s(text.data() + begin, end - begin);
    const float width = font_->Measure(s) * size;
    const float baseline =
        top - line * lineHeight - (lineHeight - glyphHeight) * 0.5f - font_->Ascent() * size;
    AddGlyphs(s, AlignedX(label.alignment, r, width), baseline, size, tint, map);
    begin = end + 1;
  }
}

float Renderer::AddGlyphs(std::string_view s, float x, float baseline, float size, Color32 tint,
                          const UiMap& map) {
  for (std::size_t pos = 0; pos < s.size();) {
    const GlyphAtlas::Glyph& g = font_->Find(GlyphAtlas::NextCodePoint(s, pos));
    if (g.max.x > g.min.x) {
      const Vec2 a(x + g.min.x * size, baseline + g.min.y * size),
          b(x + g.max.x * size, baseline + g.max.y * size);
      adding_->AddQuad({UiBatch::Vertex{map(a), g.uvMin, tint},
                        UiBatch::Vertex{map({a.x, b.y}), {g.uvMin.x, g.uvMax.y}, tint},
                        UiBatch::Vertex{map(b), g.uvMax, tint},
                        UiBatch::Vertex{map({b.x, a.y}), {g.uvMax.x, g.uvMin.y}, tint}});
    }
    x += g.advance * size;
  }
  return x;
}

void Renderer::AddRichText(const RichTextLabel& label, const UiRect& r, const UiMap& map) {
  if (!font_->Valid()) return;
  const Color32 tint = ToColor32(label.DrawColor());
  const float size = SafeFontSize(label.fontSize);
  if (tint.a == 0 || size <= 0) return;

  const std::vector<TextRun> runs = label.Runs();
  float width = 0;
  for (const TextRun& run : runs) {
    width += run.kind == TextRun::Kind::Text ? font_->Measure(run.text) * size : std::max(run.width, 0.0f);
  }
  float x = AlignedX(label.alignment, r, width);
  const float glyphHeight = (font_->Ascent() - font_->Descent()) * size;
  const float bottom = r.Center().y - glyphHeight * 0.5f;
  const float baseline = bottom - font_->Descent() * size;
  for (const TextRun& run : runs) {
    if (run.kind == TextRun::Kind::Sprite) {
      const float w = std::max(run.width, 0.0f);
      // The run names its sprite by index: draw the set's entry, held by its shared pointer.
      const std::size_t index = static_cast<std::size_t>(run.spriteIndex);
      const GLuint texture =
          run.spriteIndex >= 0 && index < label.sprites.size() ? TextureFor(label.sprites[index].asset) : 0;
      if (texture != 0 && w > 0) {
        adding_->SetTexture(texture);
        const Vec2 a(x, bottom), b(x + w, bottom + size);
        adding_->AddQuad(
            {UiBatch::Vertex{map(a), {0, 1}, tint}, UiBatch::Vertex{map({a.x, b.y}), {0, 0}, tint},
             UiBatch::Vertex{map(b), {1, 0}, tint}, UiBatch::Vertex{map({b.x, a.y}), {1, 1}, tint}});
      }
      x += w;
      continue;
    }
    adding_->SetTexture(font_->GetTexture().Id());
    const std::string_view s = run.text;
    x = AddGlyphs(s, x, baseline, size, tint, map);
  }
}

void Renderer::AddIndicator(const OffScreenIndicator& indicator, float canvasScale) {
  const OffScreenIndicator::Placement p = indicator.Current();
  if (!p.visible || !std::isfinite(p.angle)) return;
  const float size =
      std::clamp(std::isfinite(indicator.arrowSize) ? indicator.arrowSize : 0.0f, 0.0f, 2000.0f) *
      canvasScale;
  if (size <= 0) return;
  const Color32 tint = ToColor32(indicator.color);
  const float a = p.angle * kDeg2Rad;
  const Vec2 ax(std::cos(a), std::sin(a)), ay(-ax.y, ax.x);
  auto at = [&](float x, float y) { return Vec3(p.screenPosition + (ax * x + ay * y) * size, 0); };
  const GLuint texture = TextureFor(indicator.arrowSprite.asset);
  if (texture != 0) {
    adding_->SetTexture(texture);
    adding_->AddQuad(
        {UiBatch::Vertex{at(-0.5f, -0.5f), {0, 1}, tint}, UiBatch::Vertex{at(-0.5f, 0.5f), {0, 0}, tint},
         UiBatch::Vertex{at(0.5f, 0.5f), {1, 0}, tint}, UiBatch::Vertex{at(0.5f, -0.5f), {1, 1}, tint}});
    return;
  }
  // No sprite: a plain triangle pointing along the arrow's +x.
  adding_->SetTexture(PlainTexture());
  const Vec2 uv = PlainUv();
  adding_->AddTriangle({at(0.5f, 0), uv, tint}, {at(-0.5f, 0.5f), uv, tint}, {at(-0.5f, -0.5f), uv, tint});
}

}  // namespace engine
