#pragma once
// The frame as the live camera sees it, drawn with OpenGL into an offscreen framebuffer: the sky gradient,
// every mesh renderer instanced by mesh (materials travel with the instances), lit by one directional light
// with a shadow map and the ambient light; particles as camera-facing quads and polylines as camera-facing
// strips; then the UI (images, text, rich text, indicators) in window pixels: world-space canvases projected
// through the camera, farthest first and hidden behind opaque meshes in front of them, then the indicators,
// then the screen-space canvases on top. Needs a
// current GL 3.3 core or GLES 3.0 context with the loader initialised (the platform's window does both);
// every GL object lives as long as the renderer. The particle and polyline programs are compiled when first
// used, so start-up compiles only what a first frame needs.
//
// The renderer draws what has registered itself: mesh renderers, the light and the settings with the render
// scene, particle effects and polylines with the effects system, canvases and indicators with the UI system.
// It reuses its buffers from frame to frame, so a steady scene allocates nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/camera_view.h"
#include "engine/core/color.h"
#include "engine/render/frame_buffer.h"
#include "engine/render/gpu_mesh.h"
#include "engine/render/picture.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture.h"
#include "engine/render/ui_batch.h"

namespace engine {

class World;
class GlyphAtlas;
class Sprite;
class Canvas;
class Image;
class TextLabel;
class RichTextLabel;
class Graphic;
struct UiRect;
class DirectionalLight;
class RenderSettings;
class ParticleEffect;
class PolylineRenderer;
class MeshRenderer;
class OffScreenIndicator;

class Renderer {
 public:
  static constexpr int kShadowMapSize = 1024;  ///< px per side
  static constexpr int kMaxParticles = 65536;  ///< drawn per frame; more are dropped
  static constexpr Color kDefaultMaterialColor{0.8f, 0.8f, 0.8f, 1};

  struct Stats {
    int drawCalls = 0;
    int meshInstances = 0;
    int unshadowedInstances = 0;  ///< drawn without the shadow look-up: no caster can reach them
    int triangles = 0;
    int particles = 0;
    int uiDraws = 0;
  };

  /// `gles`: the context is OpenGL ES 3.0 (shaders get its version line). Logs and stays !Ok() when a shader
  /// or the shadow map cannot be made.
  explicit Renderer(bool gles);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  [[nodiscard]] bool Ok() const { return ok_; }

  /// Where frames go. Offscreen: into the renderer's own framebuffer, read back for screenshots and copied to
  /// a window by PresentTo (headless runs). Window: straight into the current context's back buffer, which
  /// must then have a depth buffer and be the size each frame asks for; copying every pixel once more per
  /// frame is the largest single cost of a software GL in a window. The pictures are the same.
  enum class Output { Offscreen, Window };
  void SetOutput(Output output) { output_ = output; }
  [[nodiscard]] Output GetOutput() const { return output_; }

  /// Draws the world's present frame at `width` x `height` pixels (clamped to [1, FrameBuffer::kMaxSide]).
  /// Without a live view it uses a default camera.
  void Render(World& world, int width, int height);
  /// The last frame, rows from the top (for the window output: read before the buffers are swapped).
  [[nodiscard]] Picture ReadPicture() const;
  /// Shows the last frame in the window's framebuffer (`width` x `height` drawable pixels): copied and
  /// scaled from the offscreen target, or nothing to do when it was drawn there.
  void PresentTo(int width, int height) const;
  [[nodiscard]] const Stats& LastStats() const { return stats_; }
  [[nodiscard]] const FrameBuffer& Target() const { return target_; }

 private:
  /// An axis-aligned box, m.
  struct Box {
    Vec3 lo{0};
    Vec3 hi{0};
  };
  /// The faces of a part that share a normal, or all of them (`normal` 0) when it has too many normals.
  struct Facing {
    Vec3 normal{0};
    Box box;
  };
  struct MeshEntry {
    MeshKey key;
    std::unique_ptr<GpuMesh> mesh;
    /// Of the unit shape, per part: the whole mesh, then each submesh.
    std::vector<Box> bounds;
    std::vector<std::vector<Facing>> facings;
  };
  struct DrawItem {
    std::uint32_t sortKey = 0;  ///< transparent, shadowed, mesh, submesh: equal keys draw together
    float depth = 0;            ///< m along the view: opaque items nearest first, blended ones farthest first
    MeshInstance instance;
  };
  /// Where a drawn part lies for the shadow test: the light's clip space (x, y across the map, z from the
  /// light) and the world.
  struct LightBox {
    Box clip;
    Box world;  ///< m
  };
  struct Batch {
    std::uint32_t sortKey = 0;
    int mesh = 0;
    int subMesh = -1;
    bool transparent = false;
    bool shadowed = true;   ///< drawn with the shadow look-up
    std::size_t first = 0;  ///< instance index
    int count = 0;
  };
  struct SpriteTexture {
    std::weak_ptr<const Sprite> sprite;
    Texture texture;
    /// A panel's stretched middle when every texel the filter reads there is one colour (rounded panels):
    /// drawn plain, without the texture.
    bool plainMiddle = false;
    Color32 middle{};
  };
  struct LineVertex {
    Vec3 position{0};
    Color32 color{};
  };
  struct ParticleInstance {
    Vec3 position{0};
    float size = 0;
    Color32 color{};
  };

  void Gather(World& world);
  void AddMesh(const MeshRenderer& renderer);
  int MeshIndex(const MeshKey& key);
  /// The box around an item's part in light space and in height; for a receiver only around the faces
  /// that turn toward the light (`towardLight`), the others being unlit whatever the map holds.
  [[nodiscard]] LightBox LightBoxOf(const DrawItem& item, const Mat4& lightViewProjection,
                                    const Vec3* towardLight = nullptr) const;
  /// Marks the opaque items a shadow may fall on this frame; the rest are drawn without the look-up. An
  /// item is left out only when no caster can be between it and the light: every caster is clear of it
  /// across the map or farther from the light, or, while the light shines from above, lies below it or casts
  /// its shadow beside it.
  void MarkShadowReceivers(const Mat4& lightViewProjection, Vec3 towardLight, float shadowDistance);
  void BuildBatches();
  void DrawShadows(const Mat4& lightViewProjection);
  /// The sky's row edges up the window (0 to 1) for this view, into `skyRows_`.
  void PlaceSkyRows(const Vec3 corners[3], Vec3 top, Vec3 horizon, Vec3 bottom);
  /// A window's first frame (`firstShown`) draws the sky with the UI's program (see there).
  void DrawSky(const CameraView& view, bool firstShown);
  /// The opaque or the blended batches, each with the program its shadow needs.
  void DrawMeshes(bool transparent);
  void DrawParticlesAndLines(const Mat4& viewProjection, const CameraView& view);
  /// Maps an element's own units to window pixels (defined with the UI pass).
  struct UiMap;
  /// The 3D scene: shadows, sky, meshes, particles and lines (not the UI).
  void DrawScene(World& world, const CameraView& view, bool firstShown);
  /// Collects the screen-space canvases' graphics in drawing order; true when one of them is an opaque plain
  /// rectangle over the whole window, which then is the first the UI pass draws (`screenFrom_`).
  bool CollectScreenUi(World& world);
  /// Whether `graphic` paints every pixel of the window with an opaque colour.
  [[nodiscard]] bool CoversWindow(const Graphic& graphic) const;
  /// `covered`: only the screen canvases from the covering graphic on are drawn (the world's are hidden).
  void DrawUi(World& world, bool covered);
  /// Adds one graphic if it belongs to the pass (world-space canvases or screen-space ones) and shows.
  void AddGraphic(const Graphic& graphic, bool worldPass);
  void AddImage(const Image& image, const UiRect& rect, const UiMap& map);
  void AddText(const TextLabel& label, const UiRect& rect, const UiMap& map);
  void AddRichText(const RichTextLabel& label, const UiRect& rect, const UiMap& map);
  /// The glyphs of `text` from `x` along `baseline`, `size` canvas units per em; returns where the pen ends.
  float AddGlyphs(std::string_view text, float x, float baseline, float size, Color32 tint, const UiMap& map);
  void AddIndicator(const OffScreenIndicator& indicator, float canvasScale);
  /// A plain colour's texture and UV: the glyph atlas's white texel (so plain shapes ride with the text in
  /// one draw), or the white texture when there is no atlas.
  [[nodiscard]] GLuint PlainTexture() const;
  [[nodiscard]] Vec2 PlainUv() const;
  /// The GL texture of a sprite (uploaded on first use), or 0 for none; `entry` gets its record.
  GLuint TextureFor(const std::shared_ptr<const Sprite>& sprite, const SpriteTexture** entry = nullptr);
  [[nodiscard]] Mat4 LightViewProjection(const CameraView& view, Vec3 towardLight, float distance) const;

  /// Binds the framebuffer the frame is drawn into, with its viewport.
  void BindOutput() const;

  bool ok_ = false;
  bool gles_ = false;
  Output output_ = Output::Offscreen;
  bool lastInWindow_ = false;  ///< the last frame went to the window's back buffer
  FrameBuffer target_;
  /// A program made when first needed: what the first frame does not draw is not compiled before it.
  struct LazyProgram {
    ShaderProgram program;
    bool tried = false;
  };
  /// Compiles `p` on first use; whether it can draw.
  bool Compiled(LazyProgram& p, const char* name, const char* vertex, const char* fragment);

  ShaderProgram meshShader_, shadowShader_, uiShader_;
  LazyProgram particleShader_, lineShader_;
  LazyProgram litMeshShader_;  ///< meshes out of every shadow: from the second frame on
  LazyProgram uiSolidShader_;  ///< large plain UI rectangles: from the third frame on
  bool solidUi_ = false;       ///< this frame draws large plain rectangles without a texture
  LazyProgram skyShader_;      ///< after a window's first frame
  int frames_ = 0;
  GLuint shadowFbo_ = 0;
  GLuint shadowDepth_ = 0;
  GLuint emptyVao_ = 0;
  GLuint instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;  ///< instances the GL buffer holds
  GLuint particleVao_ = 0, particleBuffer_ = 0;
  std::size_t particleCapacity_ = 0;
  GLuint lineVao_ = 0, lineBuffer_ = 0;
  std::size_t lineCapacity_ = 0;
  Texture white_;
  std::unique_ptr<GlyphAtlas> font_;
  UiBatch sky_;                  ///< a window's first sky
  std::vector<float> skyRows_;   ///< the sky's row edges this frame, 0 to 1 up the window
  UiBatch worldUi_;              ///< world-space canvases: depth-tested
  UiBatch ui_;                   ///< indicators and screen canvases: over everything
  UiBatch* adding_ = &worldUi_;  ///< the batch the UI pass is filling

  std::vector<MeshEntry> meshes_;
  std::vector<SpriteTexture> spriteTextures_;
  // Reused every frame.
  std::vector<DrawItem> items_;
  std::vector<DrawItem> shadowItems_;  ///< the shadow casters' shapes (no material)
  std::vector<LightBox> casterBoxes_;
  std::vector<MeshInstance> instances_;
  std::vector<Batch> batches_;
  std::vector<Batch> shadowBatches_;
  std::vector<ParticleInstance> particles_;
  std::vector<LineVertex> lines_;
  std::vector<const ParticleEffect*> effects_;
  std::vector<const PolylineRenderer*> polylines_;
  std::vector<Canvas*> canvases_;
  std::vector<std::pair<float, const Canvas*>> worldCanvases_;  ///< squared distance from the camera, m^2
  std::vector<Graphic*> graphics_;
  std::vector<Graphic*> screenGraphics_;  ///< this frame's screen-space graphics, in drawing order
  std::size_t screenFrom_ = 0;            ///< the first of them drawn: the last that covers the window
  const DirectionalLight* light_ = nullptr;
  const RenderSettings* settings_ = nullptr;
  Vec2 screen_{0};
  Vec3 cameraPosition_{0};
  Vec3 cameraForward_{0, 0, 1};
  Mat4 viewProjection_{1};  ///< the 3D scene's, for world-space canvases
  float nearClip_ = 0.3f;   ///< m
  Stats stats_;
};

}  // namespace engine
