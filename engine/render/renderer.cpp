#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/render/directional_light.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_settings.h"

namespace engine {
namespace {

// ---- shaders (GLSL 3.30 core and GLSL ES 3.00 alike; the version line is added by ShaderProgram)
// ----------------

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmissive;
layout(location = 8) in vec4 iRim;
uniform mat4 uViewProjection;
uniform mat4 uShadowFromWorld;
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uShadowStrength;
out vec3 vShaded;
flat out vec4 vSunAlpha;
out vec3 vShadowCoord;
void main() {
  // The model matrix's unused w of its first column carries a capsule's stretch: each half moves along y.
  mat4 model = mat4(vec4(iModel0.xyz, 0.0), iModel1, iModel2, iModel3);
  vec3 p = vec3(aPosition.x, aPosition.y + sign(aPosition.y) * iModel0.w, aPosition.z);
  vec4 world = model * vec4(p, 1.0);
  // Inverse-transpose of a rotation times a scale, without inverting: divide by the squared axis scales.
  vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  // Flat shading: a triangle's three vertices share its normal, so everything but the shadow is worked out
  // here, once per vertex, and the pixels only look the shadow up: a software rasteriser's time goes to pixels.
  vec3 n = normalize(mat3(model) * (aNormal / max(scale2, vec3(1e-12))));
  float diffuse = max(dot(n, uTowardLight), 0.0);
  vec3 sun = iColor.rgb * uLightColor * diffuse;
  // The part of the sunlight a shadow takes away; the pixel adds it back as far as it is lit.
  vec3 shadowed = sun * uShadowStrength;
  // The rim glow by the view direction at the corners, blended across the face.
  vec3 toEye = normalize(uCameraPosition - world.xyz);
  float rim = iRim.a > 0.0 ? pow(1.0 - max(dot(n, toEye), 0.0), iEmissive.a) * iRim.a : 0.0;
  vShaded = iColor.rgb * uAmbient + (sun - shadowed) + iEmissive.rgb + iRim.rgb * rim;
  vSunAlpha = vec4(shadowed, iColor.a);
  // The light's projection is orthographic: no division, and the map's [0, 1] range is in the matrix. The
  // depth bias grows as the face turns from the light.
  vShadowCoord = (uShadowFromWorld * world).xyz - vec3(0.0, 0.0, mix(0.003, 0.0008, diffuse));
  gl_Position = uViewProjection * world;
}
)";

// Meshes that a shadow may fall on. The map's outermost texels are always empty, so a look-up off the map
// is lit without a test; so is a point beyond its far end.
constexpr const char* kMeshFragment = R"(
in vec3 vShaded;
flat in vec4 vSunAlpha;
in vec3 vShadowCoord;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
  // One tap: the linear filter compares the four nearest texels (2 x 2 PCF), a quarter of the work of four.
  float lit = texture(uShadowMap, vShadowCoord);
  lit = vShadowCoord.z >= 1.0 ? 1.0 : lit;
  fragColor = vec4(vShaded + vSunAlpha.rgb * lit, vSunAlpha.a);
}
)";

// Meshes no shadow can reach this frame (most of the floor, usually): the same colour without the look-up,
// which is most of a lit pixel's cost in software.
constexpr const char* kMeshLitFragment = R"(
in vec3 vShaded;
flat in vec4 vSunAlpha;
out vec4 fragColor;
void main() { fragColor = vec4(vShaded + vSunAlpha.rgb, vSunAlpha.a); }
)";

constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
  vec3 p = vec3(aPosition.x, aPosition.y + sign(aPosition.y) * iModel0.w, aPosition.z);
  gl_Position = uLightViewProjection * (mat4(vec4(iModel0.xyz, 0.0), iModel1, iModel2, iModel3) * vec4(p, 1.0));
}
)";

constexpr const char* kShadowFragment = R"(
void main() {}
)";

// The sky as a grid of cells over the window, its gradient worked out at the cells' corners and blended
// across them: a pixel only interpolates a colour (the gradient per pixel was the dearest thing left on
// screen for a software rasteriser). The gradient changes mostly from row to row; the rows are as tall as
// the gradient allows (see PlaceSkyRows), since each triangle a 64-pixel tile meets costs a software
// rasteriser a pass over the tile.
constexpr int kSkyColumns = 4;
constexpr int kMaxSkyRows = 64;
constexpr float kSkyTolerance = 0.4f / 255;  // the most a blended colour may stray from the exact one
constexpr const char* kSkyVertex = R"(
uniform vec3 uCorner[3];
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform int uColumns;
uniform float uRowEdge[65];
out vec3 vColor;
void main() {
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  // Two triangles a cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
  int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 v = vec2(float(cell % uColumns + cx) / float(uColumns), uRowEdge[cell / uColumns + cy]);
  // The view directions at viewport (0,0), (2,0) and (0,2) give every other one linearly.
  vec3 direction = uCorner[0] + (uCorner[1] - uCorner[0]) * (v.x * 0.5) + (uCorner[2] - uCorner[0]) * (v.y * 0.5);
  float y = normalize(direction).y;
  vColor = mix(uHorizon, y >= 0.0 ? uTop : uBottom, pow(abs(y), 0.6));
  gl_Position = vec4(v * 2.0 - 1.0, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 iCenterSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 c = vec2((gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4) ? 0.5 : -0.5,
                (gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5) ? 0.5 : -0.5);
  vec3 world = iCenterSize.xyz + (uCameraRight * c.x + uCameraUp * c.y) * iCenterSize.w;
  vCorner = c;
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.3, 0.5, length(vCorner)));
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.xy / uScreenSize * 2.0 - 1.0, aPosition.z, 1.0);
}
)";

// Plain rectangles without the texture look-up: the same colour, at a fraction of a software rasteriser's
// cost per pixel, which counts for panels over the whole window.
constexpr const char* kUiSolidFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// ---- helpers
// ---------------------------------------------------------------------------------------------------

constexpr Vec3 kDefaultLightTravel{-0.35f, -0.85f, 0.4f};  // down, from the front right
constexpr float kShadowDepthRange = 200.0f;                // m the shadow map covers along the light

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

/// The sky's colour at (x, v) of the window (0 to 1 each, up from the bottom left), from the view directions
/// at viewport (0,0), (2,0) and (0,2), as the sky's vertex program works it out.
Vec3 SkyColor(const Vec3 corners[3], float x, float v, Vec3 top, Vec3 horizon, Vec3 bottom) {
  const Vec3 direction =
      corners[0] + (corners[1] - corners[0]) * (x * 0.5f) + (corners[2] - corners[0]) * (v * 0.5f);
  const float y = SafeNormalize(direction).y;
  return glm::mix(horizon, y >= 0 ? top : bottom, std::pow(std::abs(y), 0.6f));
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

void SetColor4(float* out, const Color& c, float w) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = w;
}

// Sort keys: blended items last; before them the opaque items that read the shadow map after those that
// do not (a software GL waits at the first draw reading the map until the map is drawn, so the draws before
// it are binned meanwhile); then mesh and submesh. An item reads the map until found out of every shadow.
constexpr std::uint32_t kTransparentBit = 1u << 31;
constexpr std::uint32_t kShadowedBit = 1u << 30;
std::uint32_t SortKey(bool transparent, int mesh, int subMesh) {
  return (transparent ? kTransparentBit : 0) | kShadowedBit | (static_cast<std::uint32_t>(mesh) << 8) |
         static_cast<std::uint32_t>(subMesh + 1);
}

// The shadow map's texels a caster may cover: all but the outermost ring, which stays empty so that a
// look-up off the map finds nothing in front of it.
constexpr int kShadowBorder = 1;

}  // namespace

Renderer::Renderer(bool gles)
    : gles_(gles),
      meshShader_("mesh", gles, kMeshVertex, kMeshFragment),
      shadowShader_("shadow", gles, kShadowVertex, kShadowFragment),
      uiShader_("ui", gles, kUiVertex, kUiFragment) {
  const std::uint8_t whiteTexel[4] = {255, 255, 255, 255};
  white_ = Texture(1, 1, Texture::Format::Rgba8, whiteTexel);
  font_ = std::make_unique<GlyphAtlas>(std::string(BLASTYARD_FONT_DIR) + "/DejaVuSans.ttf");

  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceBuffer_);

  // The shadow map: a depth texture compared in the shader (sampler2DShadow), 1 outside the map.
  glGenTextures(1, &shadowDepth_);
  glBindTexture(GL_TEXTURE_2D, shadowDepth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!shadowOk) LogError("the shadow map framebuffer is incomplete: drawing without shadows");

  // Particles: per-instance centre, size and colour; the quad's corners come from gl_VertexID.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleInstance),
                        reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(1, 1);

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineBuffer_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                        reinterpret_cast<const void*>(offsetof(LineVertex, color)));
  glBindVertexArray(0);

  ok_ = meshShader_.Valid() && shadowShader_.Valid() && uiShader_.Valid() && white_.Id() != 0;
  if (!shadowOk) {
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowFbo_ = 0;
  }
}

Renderer::~Renderer() {
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowDepth_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleBuffer_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteBuffers(1, &lineBuffer_);
}

bool Renderer::Compiled(LazyProgram& p, const char* name, const char* vertex, const char* fragment) {
  if (!p.tried) {
    p.tried = true;
    p.program = ShaderProgram(name, gles_, vertex, fragment);  // a failure is logged once, then skipped
  }
  return p.program.Valid();
}

// ---- gathering
// -------------------------------------------------------------------------------------------------

int Renderer::MeshIndex(const MeshKey& key) {
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    if (meshes_[i].key == key) return static_cast<int>(i);
  }
  // A capsule key without a height is the stretchable capsule (a normalised key always has one).
  const bool stretchable = key.kind == MeshKind::Capsule && key.capsuleHeight == 0;
  const MeshData data = stretchable ? MeshData::StretchableCapsule(key.segments) : MeshData::Build(key);
  MeshEntry entry{key, std::make_unique<GpuMesh>(data), {}, {}};
  // The whole mesh's box, then each submesh's: the shadow test needs the floor's top apart from its sides.
  auto boundsOf = [&](std::size_t first, std::size_t count) {
    Box b{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
    const std::vector<MeshVertex>& vertices = data.Vertices();
    const std::vector<std::uint32_t>& indices = data.Indices();
    for (std::size_t i = first; i < first + count && i < indices.size(); ++i) {
      if (indices[i] >= vertices.size()) continue;
      b.lo = glm::min(b.lo, vertices[indices[i]].position);
      b.hi = glm::max(b.hi, vertices[indices[i]].position);
    }
    return b.lo.x <= b.hi.x ? b : Box{};
  };
  // Faces grouped by normal, for the shadow test: a part lit from one side (the floor's top) need not count
  // its far side (the bottom of the same submesh). Round parts have too many normals: one group.
  constexpr std::size_t kMaxFacings = 8;
  auto facingsOf = [&](std::size_t first, std::size_t count) {
    std::vector<Facing> groups;
    const std::vector<MeshVertex>& vertices = data.Vertices();
    const std::vector<std::uint32_t>& indices = data.Indices();
    for (std::size_t i = first; i + 2 < first + count && i + 2 < indices.size(); i += 3) {
      if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
          indices[i + 2] >= vertices.size())
        continue;
      const Vec3 n = vertices[indices[i]].normal;
      auto same = [&](const Facing& f) { return glm::dot(f.normal, n) > 0.9999f; };
      auto group = std::find_if(groups.begin(), groups.end(), same);
      if (group == groups.end()) {
        if (groups.size() == kMaxFacings) return std::vector<Facing>{{Vec3(0), boundsOf(first, count)}};
        groups.push_back({n, {vertices[indices[i]].position, vertices[indices[i]].position}});
        group = groups.end() - 1;
      }
      for (std::size_t k = i; k < i + 3; ++k) {
        group->box.lo = glm::min(group->box.lo, vertices[indices[k]].position);
        group->box.hi = glm::max(group->box.hi, vertices[indices[k]].position);
      }
    }
    return groups;
  };
  entry.bounds.push_back(boundsOf(0, data.Indices().size()));
  entry.facings.push_back(facingsOf(0, data.Indices().size()));
  for (const SubMesh& sub : data.SubMeshes()) {
    entry.bounds.push_back(boundsOf(sub.firstIndex, sub.indexCount));
    entry.facings.push_back(facingsOf(sub.firstIndex, sub.indexCount));
  }
  meshes_.push_back(std::move(entry));
  return static_cast<int>(meshes_.size() - 1);
}

void Renderer::AddMesh(const MeshRenderer& r) {
  // Every capsule of a resolution is one mesh, each instance stretched to its height in the vertex shader, so
  // the characters' limbs of many lengths draw together.
  MeshKey key = r.Key();
  float stretch = 0;
  if (key.kind == MeshKind::Capsule) {
    stretch = (static_cast<float>(key.capsuleHeight) / 100.0f - 1.0f) * 0.5f - MeshData::kStretchBase;
    key.capsuleHeight = 0;
  }
  const int mesh = MeshIndex(key);
  const Mat4 model = r.ModelMatrix();
  const Vec3 position(model[3]);
  const int subMeshes = meshes_[static_cast<std::size_t>(mesh)].mesh->SubMeshCount();
  // One material for every submesh: the whole mesh in one instance.
  bool oneMaterial = true;
  for (int s = 1; s < subMeshes; ++s) oneMaterial = oneMaterial && r.MaterialFor(s) == r.MaterialFor(0);
  const int drawn = oneMaterial ? 1 : subMeshes;
  MeshInstance instance;
  std::memcpy(instance.model, glm::value_ptr(model), sizeof instance.model);
  instance.model[3] = stretch;  // the first column's w, 0 in an affine matrix
  auto castsShadow = [&](const Material* m, const Color& color) {
    return r.castShadows && (m == nullptr || m->shadowCaster) && color.a >= 1.0f;
  };
  int casting = 0;
  for (int s = 0; s < drawn; ++s) {
    const Material* m = r.MaterialFor(s);
    const Color color = m != nullptr ? m->color : kDefaultMaterialColor;
    DrawItem item;
    const bool transparent = color.a < 1.0f;
    casting += castsShadow(m, color) ? 1 : 0;
    item.sortKey = SortKey(transparent, mesh, oneMaterial ? -1 : s);
    item.depth = glm::dot(position - cameraPosition_, cameraForward_);
    item.instance = instance;
    SetColor4(item.instance.color, color, color.a);
    SetColor4(item.instance.emissive, m != nullptr ? m->emissive : Color{0, 0, 0, 1},
              m != nullptr ? m->rimPower : 3.0f);
    SetColor4(item.instance.rim, m != nullptr ? m->rimColor : Color{0, 0, 0, 0},
              m != nullptr ? m->rimColor.a : 0.0f);
    items_.push_back(item);
  }
  // The shadow pass needs only the shape: the whole mesh once when every part casts, else the parts that do.
  DrawItem shadow;
  shadow.instance = instance;
  if (casting == drawn) {
    shadow.sortKey = SortKey(false, mesh, -1);
    shadowItems_.push_back(shadow);
    return;
  }
  for (int s = 0; s < drawn && casting > 0; ++s) {
    const Material* m = r.MaterialFor(s);
    if (!castsShadow(m, m != nullptr ? m->color : kDefaultMaterialColor)) continue;
    shadow.sortKey = SortKey(false, mesh, s);
    shadowItems_.push_back(shadow);
  }
}

void Renderer::Gather(World& world) {
  // Only what registered itself: every listed component is enabled on an active object.
  items_.clear();
  shadowItems_.clear();
  effects_.clear();
  polylines_.clear();
  const RenderScene& scene = RenderScene::Of(world);
  for (const MeshRenderer* mesh : scene.MeshRenderers()) AddMesh(*mesh);
  light_ = scene.Light();
  settings_ = scene.Settings();
  const FxSystem& fx = FxSystem::Of(world);
  for (const ParticleEffect* effect : fx.Effects()) {
    if (effect->ParticleCount() > 0) effects_.push_back(effect);
  }
  for (const PolylineRenderer* line : fx.Polylines()) {
    if (line->IsVisible()) polylines_.push_back(line);
  }
}

Renderer::LightBox Renderer::LightBoxOf(const DrawItem& item, const Mat4& lightViewProjection,
                                        const Vec3* towardLight) const {
  const MeshEntry& entry =
      meshes_[static_cast<std::size_t>((item.sortKey & ~(kTransparentBit | kShadowedBit)) >> 8)];
  const std::size_t part = std::min<std::size_t>(item.sortKey & 0xFF, entry.bounds.size() - 1);
  Mat4 model = glm::make_mat4(item.instance.model);
  model[0][3] = 0;
  // A capsule's halves move apart by its stretch (the first column's w).
  const float stretch = item.instance.model[3];
  const Box empty{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
  LightBox box{empty, empty};
  auto add = [&](Box local) {
    local.lo.y -= stretch;
    local.hi.y += stretch;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p((corner & 1) != 0 ? local.hi.x : local.lo.x, (corner & 2) != 0 ? local.hi.y : local.lo.y,
                   (corner & 4) != 0 ? local.hi.z : local.lo.z);
      const Vec4 world = model * Vec4(p, 1);
      const Vec3 clip(lightViewProjection * world);  // orthographic: w stays 1
      box.clip.lo = glm::min(box.clip.lo, clip);
      box.clip.hi = glm::max(box.clip.hi, clip);
      box.world.lo = glm::min(box.world.lo, Vec3(world));
      box.world.hi = glm::max(box.world.hi, Vec3(world));
    }
  };
  // A face turns toward the light when its normal, taken to the world by the inverse transpose, meets the
  // light's direction: the same as the local normal meeting the direction taken back by the inverse.
  const glm::mat3 linear(model);
  const float det = glm::determinant(linear);
  if (towardLight == nullptr || !std::isfinite(det) || std::abs(det) < 1e-12f) {
    add(entry.bounds[part]);
    return box;
  }
  const Vec3 localLight = glm::inverse(linear) * *towardLight;
  for (const Facing& f : entry.facings[part]) {
    if (f.normal == Vec3(0) || glm::dot(f.normal, localLight) > 0) add(f.box);
  }
  return box;
}

void Renderer::MarkShadowReceivers(const Mat4& lightViewProjection, Vec3 towardLight, float shadowDistance) {
  casterBoxes_.clear();
  for (const DrawItem& caster : shadowItems_) {
    const LightBox box = LightBoxOf(caster, lightViewProjection);
    if (IsFinite(box.clip.lo) && IsFinite(box.clip.hi) && IsFinite(box.world.lo) && IsFinite(box.world.hi))
      casterBoxes_.push_back(box);
  }
  // The 2 x 2 filter reads a texel beyond the one a point falls in: a caster that near counts.
  const float texel = 2.0f / static_cast<float>(kShadowMapSize);  // in the light's clip space
  const float reach = 3 * texel;
  // With the light above, a ray from a point toward it only rises, so what lies wholly below the point
  // cannot shade it. The filter's neighbouring texels look along rays up to `spread` m to the side, and a
  // point counts as shaded only when the map's depth is nearer by the bias (at least 0.0008 of the 200 m the
  // map spans): that gives slack, which only a very low sun or a very wide map would use up.
  const float spread = 2.2f * shadowDistance / static_cast<float>(kShadowMapSize);
  const bool fromAbove = towardLight.y > 0.01f;
  const float slack = std::min(0.0f, 0.0008f * kShadowDepthRange * towardLight.y - spread);
  // Seen from above, the points a caster can shade lie where its box, slid down along the light's rays,
  // passes through the receiver's heights; the three texels the filter may reach are at most this far apart
  // on the ground (a texel is shadowDistance / size m across the light's rays, longer along the ground).
  const float texelOnGround =
      shadowDistance / static_cast<float>(kShadowMapSize) / std::max(towardLight.y, 0.01f);
  const float groundReach = 3 * texelOnGround;
  auto shadowBeside = [&](const LightBox& c, const LightBox& r) {
    // A caster's point at height y shades along the ray down to a receiver's point at height h, moved
    // (y - h) / towardLight.y along the ray's way down; only the rises from the receiver count.
    const float nearest = std::max(0.0f, c.world.lo.y - r.world.hi.y) / towardLight.y;
    const float farthest = std::max(0.0f, c.world.hi.y - r.world.lo.y) / towardLight.y;
    for (const int axis : {0, 2}) {
      const float a = -towardLight[axis] * nearest, b = -towardLight[axis] * farthest;
      const float lo = c.world.lo[axis] + std::min(a, b) - groundReach;
      const float hi = c.world.hi[axis] + std::max(a, b) + groundReach;
      if (hi < r.world.lo[axis] || lo > r.world.hi[axis]) return true;
    }
    return false;
  };
  for (DrawItem& item : items_) {
    if ((item.sortKey & kTransparentBit) != 0) continue;
    const LightBox r = LightBoxOf(item, lightViewProjection, &towardLight);
    if (r.world.lo.y > r.world.hi.y) {  // no face toward the light: unlit wherever it is
      item.sortKey &= ~kShadowedBit;
      continue;
    }
    if (!IsFinite(r.clip.lo) || !IsFinite(r.clip.hi) || !IsFinite(r.world.lo) || !IsFinite(r.world.hi))
      continue;
    // Off the map, or wholly beyond its far end: the look-up would say lit.
    bool reached = r.clip.hi.x > -1 && r.clip.lo.x < 1 && r.clip.hi.y > -1 && r.clip.lo.y < 1 &&
                   r.clip.lo.z < 1.0f + 2 * 0.003f;
    if (reached) {
      reached = std::any_of(casterBoxes_.begin(), casterBoxes_.end(), [&](const LightBox& c) {
        if (fromAbove && (c.world.hi.y <= r.world.lo.y + slack || shadowBeside(c, r))) return false;
        if (c.clip.lo.z >= r.clip.hi.z) return false;
        return c.clip.hi.x + reach > r.clip.lo.x && c.clip.lo.x - reach < r.clip.hi.x &&
               c.clip.hi.y + reach > r.clip.lo.y && c.clip.lo.y - reach < r.clip.hi.y;
      });
    }
    if (!reached) item.sortKey &= ~kShadowedBit;
  }
}

void Renderer::BuildBatches() {
  // Opaque items nearest first, so that what they hide fails the depth test before it is shaded; blended ones
  // farthest first.
  auto order = [](const DrawItem& a, const DrawItem& b) {
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    return (a.sortKey & kTransparentBit) != 0 ? a.depth > b.depth : a.depth < b.depth;
  };
  std::sort(items_.begin(), items_.end(), order);
  std::sort(shadowItems_.begin(), shadowItems_.end(), order);
  instances_.clear();
  // Items of one key in a row, their instances side by side in the shared buffer.
  auto batch = [&](const std::vector<DrawItem>& items, std::vector<Batch>& batches) {
    batches.clear();
    for (const DrawItem& item : items) {
      if (batches.empty() || batches.back().sortKey != item.sortKey) {
        Batch b;
        b.sortKey = item.sortKey;
        b.mesh = static_cast<int>((item.sortKey & ~(kTransparentBit | kShadowedBit)) >> 8);
        b.subMesh = static_cast<int>(item.sortKey & 0xFF) - 1;
        b.transparent = (item.sortKey & kTransparentBit) != 0;
        b.shadowed = (item.sortKey & kShadowedBit) != 0;
        b.first = instances_.size();
        batches.push_back(b);
      }
      instances_.push_back(item.instance);
      ++batches.back().count;
    }
  };
  batch(items_, batches_);
  batch(shadowItems_, shadowBatches_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (instances_.size() > instanceCapacity_) {
    instanceCapacity_ = std::max<std::size_t>(instances_.size() * 2, 256);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
  }
  if (!instances_.empty()) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)),
                    instances_.data());
  }
  stats_.meshInstances = static_cast<int>(items_.size());
}

// ---- the frame
// -------------------------------------------------------------------------------------------------

Mat4 Renderer::LightViewProjection(const CameraView& view, Vec3 towardLight, float distance) const {
  // Centre the map where the camera looks at the ground (y = 0), or half the distance ahead when it does not.
  const Vec3 forward = view.Forward();
  Vec3 focus = view.position + forward * (distance * 0.5f);
  if (forward.y < -0.05f) {
    const float t = -view.position.y / forward.y;
    if (t > 0 && t < distance * 4) focus = view.position + forward * t;
  }
  const Vec3 up = std::abs(towardLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAt(focus + towardLight * (kShadowDepthRange * 0.5f), focus, up);
  const float h = distance * 0.5f;
  return glm::ortho(-h, h, -h, h, 0.0f, kShadowDepthRange) * lightView;
}

Picture Renderer::ReadPicture() const {
  if (lastInWindow_)
    return FrameBuffer::ReadFrom(0, static_cast<int>(screen_.x), static_cast<int>(screen_.y));
  return target_.Read();
}

void Renderer::PresentTo(int width, int height) const {
  if (!lastInWindow_) target_.BlitToWindow(width, height);
}

void Renderer::BindOutput() const {
  if (!lastInWindow_) {
    target_.Bind();
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, static_cast<GLsizei>(screen_.x), static_cast<GLsizei>(screen_.y));
}

void Renderer::Render(World& world, int width, int height) {
  stats_ = {};
  lastInWindow_ = false;
  if (!ok_) return;
  if (output_ == Output::Window) {
    lastInWindow_ = true;
    screen_ = {static_cast<float>(std::clamp(width, 1, FrameBuffer::kMaxSide)),
               static_cast<float>(std::clamp(height, 1, FrameBuffer::kMaxSide))};
  } else {
    if (!target_.EnsureSize(width, height)) return;
    screen_ = {static_cast<float>(target_.Width()), static_cast<float>(target_.Height())};
  }

  CameraView view = world.LiveView().value_or(CameraView{});
  view.aspect = screen_.x / screen_.y;
  view.fieldOfView = std::clamp(Finite(view.fieldOfView, 60.0f), 1.0f, 179.0f);
  view.nearClip = std::max(Finite(view.nearClip, 0.3f), 0.001f);
  view.farClip = std::max(Finite(view.farClip, 1000.0f), view.nearClip * 2);
  cameraPosition_ = view.position;
  cameraForward_ = view.Forward();
  viewProjection_ = view.ProjectionMatrix() * view.ViewMatrix();
  nearClip_ = view.nearClip;

  // A full-screen video (or any opaque picture over the whole window) hides the 3D scene and every panel
  // under it: none of them is drawn, and the picture is the same.
  const bool covered = CollectScreenUi(world);
  // A window's first frame: what the player waits for on a launch.
  const bool firstShown = frames_ == 0 && lastInWindow_;
  ++frames_;
  glDisable(GL_SCISSOR_TEST);
  if (covered) {
    BindOutput();
  } else {
    DrawScene(world, view, firstShown);
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  solidUi_ = frames_ > 1 && Compiled(uiSolidShader_, "ui solid", kUiVertex, kUiSolidFragment);
  DrawUi(world, covered);

  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawScene(World& world, const CameraView& view, bool firstShown) {
  Gather(world);

  Vec3 towardLight = -SafeNormalize(kDefaultLightTravel);
  float shadowDistance = 30.0f;
  bool shadows = shadowFbo_ != 0;
  if (light_ != nullptr) {
    const Vec3 travel = SafeNormalize(light_->GetTransform().Forward());
    if (travel != Vec3(0)) towardLight = -travel;
    shadowDistance = std::clamp(Finite(light_->shadowDistance, 30.0f), 1.0f, 1000.0f);
    shadows = shadows && light_->shadows;
  }
  const Mat4 lightViewProjection = LightViewProjection(view, towardLight, shadowDistance);
  // The first frame draws every mesh with the look-up, so that start-up compiles one mesh program.
  const bool lit = frames_ > 1 && Compiled(litMeshShader_, "mesh lit", kMeshVertex, kMeshLitFragment);
  if (lit) {
    if (shadows) {
      MarkShadowReceivers(lightViewProjection, towardLight, shadowDistance);
    } else {
      for (DrawItem& item : items_) item.sortKey &= ~kShadowedBit;
    }
  }
  BuildBatches();

  glFrontFace(GL_CW);  // our world is left-handed: outward faces run clockwise on screen
  if (shadows) DrawShadows(lightViewProjection);

  BindOutput();
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // The sky first over every pixel, without the depth test (its cost per pixel is mostly that test), then the
  // meshes over it: the same picture as drawing it behind them, and no colour survives from before.
  DrawSky(view, firstShown);

  const Color lightColor = light_ != nullptr ? light_->color : DirectionalLight{}.color;
  const float intensity = light_ != nullptr ? std::clamp(Finite(light_->intensity, 1.0f), 0.0f, 8.0f) : 1.0f;
  const Color ambient = settings_ != nullptr ? settings_->ambientColor : RenderSettings{}.ambientColor;
  const Vec3 lightRgb = Rgb(lightColor) * intensity;
  const Vec3 ambientRgb = Rgb(ambient);
  const float strength =
      shadows ? (light_ != nullptr ? std::clamp(Finite(light_->shadowStrength, 0.6f), 0.0f, 1.0f) : 0.6f)
              : 0.0f;
  // From the light's clip space to the shadow map's texture coordinates and depth, [0, 1] each.
  const Mat4 toMap = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  const Mat4 shadowFromWorld = toMap * lightViewProjection;
  for (const ShaderProgram* program : {&meshShader_, &litMeshShader_.program}) {
    if (!program->Valid()) continue;
    glUseProgram(program->Id());
    glUniformMatrix4fv(program->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniformMatrix4fv(program->Uniform("uShadowFromWorld"), 1, GL_FALSE, glm::value_ptr(shadowFromWorld));
    glUniform3fv(program->Uniform("uTowardLight"), 1, glm::value_ptr(towardLight));
    glUniform3fv(program->Uniform("uLightColor"), 1, glm::value_ptr(lightRgb));
    glUniform3fv(program->Uniform("uAmbient"), 1, glm::value_ptr(ambientRgb));
    glUniform3fv(program->Uniform("uCameraPosition"), 1, glm::value_ptr(view.position));
    glUniform1f(program->Uniform("uShadowStrength"), strength);
    glUniform1i(program->Uniform("uShadowMap"), 1);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowDepth_);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  DrawMeshes(false);

  glEnable(GL_BLEND);
  // Colour blends over; alpha accumulates coverage, so the target keeps alpha 1 where anything opaque was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawParticlesAndLines(viewProjection_, view);
  DrawMeshes(true);
  glDepthMask(GL_TRUE);
}

void Renderer::DrawShadows(const Mat4& lightViewProjection) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The light's view is right-handed, so our clockwise front faces run counter-clockwise in it: culling
  // "back" faces here keeps the far sides, which moves self-shadowing acne off lit surfaces.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glEnable(GL_SCISSOR_TEST);
  glScissor(kShadowBorder, kShadowBorder, kShadowMapSize - 2 * kShadowBorder,
            kShadowMapSize - 2 * kShadowBorder);
  glUseProgram(shadowShader_.Id());
  glUniformMatrix4fv(shadowShader_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
  for (const Batch& b : shadowBatches_) {
    const GpuMesh& mesh = *meshes_[static_cast<std::size_t>(b.mesh)].mesh;
    mesh.Bind(instanceBuffer_, b.first * sizeof(MeshInstance));
    mesh.Draw(b.subMesh, b.count);
    ++stats_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::DrawSky(const CameraView& view, bool firstShown) {
  const RenderSettings defaults;
  const RenderSettings& s = settings_ != nullptr ? *settings_ : defaults;
  // The view directions at viewport (0,0), (2,0) and (0,2), from which the grid's corners are found.
  Vec3 corners[3];
  const Vec2 at[3] = {{0, 0}, {2, 0}, {0, 2}};
  for (int i = 0; i < 3; ++i) corners[i] = view.ViewportToWorld({at[i].x, at[i].y, 1.0f}) - view.position;
  const Vec3 top = Rgb(s.skyTopColor), horizon = Rgb(s.skyHorizonColor), bottom = Rgb(s.skyBottomColor);
  PlaceSkyRows(corners, top, horizon, bottom);
  const int rows = static_cast<int>(skyRows_.size()) - 1;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (!firstShown && Compiled(skyShader_, "sky", kSkyVertex, kSkyFragment)) {
    const ShaderProgram& sky = skyShader_.program;
    glUseProgram(sky.Id());
    glUniform3fv(sky.Uniform("uCorner"), 3, glm::value_ptr(corners[0]));
    glUniform3fv(sky.Uniform("uTop"), 1, glm::value_ptr(top));
    glUniform3fv(sky.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky.Uniform("uBottom"), 1, glm::value_ptr(bottom));
    glUniform1i(sky.Uniform("uColumns"), kSkyColumns);
    glUniform1fv(sky.Uniform("uRowEdge"), rows + 1, skyRows_.data());
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * rows * 6);
    ++stats_.drawCalls;
    glEnable(GL_CULL_FACE);
    return;
  }
  // A window's first frame draws the same grid as UI, with the UI's program, texture (a white texel) and
  // blending, so that a software GL compiles no shader state of its own for the sky before the first frame is
  // shown (a twentieth of a second). Later frames use the sky's own program: a textured, blended pixel over
  // the whole window costs a tenth of the frame rate. The colours agree within one step of 255.
  const Vec2 white = PlainUv();
  auto corner = [&](int column, int row) -> UiBatch::Vertex {
    const Vec2 v(static_cast<float>(column) / kSkyColumns, skyRows_[static_cast<std::size_t>(row)]);
    const Vec3 c = SkyColor(corners, v.x, v.y, top, horizon, bottom);
    return {Vec3(v * screen_, 0), white, ToColor32({c.r, c.g, c.b, 1})};
  };
  sky_.Clear();
  sky_.SetTexture(PlainTexture());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kSkyColumns; ++column) {
      sky_.AddQuad({corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                    corner(column, row + 1)});
    }
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  stats_.drawCalls += sky_.Draw(uiShader_, uiSolidShader_.program, screen_);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void Renderer::PlaceSkyRows(const Vec3 corners[3], Vec3 top, Vec3 horizon, Vec3 bottom) {
  auto colour = [&](float x, float v) { return SkyColor(corners, x, v, top, horizon, bottom); };
  // Whether the colours at a row's corners, blended, stay near the exact ones inside it: up every column's
  // edge and along every cell's diagonal, where its two triangles meet.
  auto near = [](Vec3 p, Vec3 q) {
    const Vec3 off = glm::abs(p - q);
    return std::max({off.x, off.y, off.z}) <= kSkyTolerance;
  };
  auto fits = [&](float a, float b) {
    for (int column = 0; column <= kSkyColumns; ++column) {
      const float x0 = static_cast<float>(column) / kSkyColumns, x1 = x0 + 1.0f / kSkyColumns;
      const Vec3 ca = colour(x0, a), cb = colour(x0, b), diagonalEnd = colour(x1, b);
      for (const float t : {0.25f, 0.5f, 0.75f}) {
        const float v = a + (b - a) * t;
        if (!near(colour(x0, v), glm::mix(ca, cb, t))) return false;
        if (column < kSkyColumns && !near(colour(x0 + (x1 - x0) * t, v), glm::mix(ca, diagonalEnd, t)))
          return false;
      }
    }
    return true;
  };
  // The gradient bends hardest at the horizon, where it turns from the bottom colour to the top one: a row
  // edge lies there (where the middle column meets it), and the rows by it may be as thin as a 256th.
  const Vec3 low = corners[0] + (corners[1] - corners[0]) * 0.25f, rise = (corners[2] - corners[0]) * 0.5f;
  const float horizonAt = std::abs(rise.y) > 1e-9f ? -low.y / rise.y : -1.0f;
  // From the bottom up, each row as tall as fits.
  constexpr float kThinnest = 1.0f / 256;
  skyRows_.assign(1, 0.0f);
  float at = 0;
  while (at < 1 && static_cast<int>(skyRows_.size()) <= kMaxSkyRows) {
    float step = 1 - at;
    if (horizonAt > at + kThinnest && horizonAt < 1) step = horizonAt - at;
    while (step > kThinnest && !fits(at, at + step)) step *= 0.5f;
    at = std::min(1.0f, at + step);
    skyRows_.push_back(at);
  }
  skyRows_.back() = 1;
}

void Renderer::DrawMeshes(bool transparent) {
  GLuint program = 0;
  for (const Batch& b : batches_) {
    if (b.transparent != transparent) continue;
    const ShaderProgram& wanted = b.shadowed ? meshShader_ : litMeshShader_.program;
    if (wanted.Id() != program) {
      program = wanted.Id();
      glUseProgram(program);
    }
    const GpuMesh& mesh = *meshes_[static_cast<std::size_t>(b.mesh)].mesh;
    mesh.Bind(instanceBuffer_, b.first * sizeof(MeshInstance));
    mesh.Draw(b.subMesh, b.count);
    ++stats_.drawCalls;
    stats_.triangles += mesh.TriangleCount(b.subMesh) * b.count;
    if (!b.shadowed) stats_.unshadowedInstances += b.count;
  }
}

void Renderer::DrawParticlesAndLines(const Mat4& viewProjection, const CameraView& view) {
  const Vec3 right = view.rotation * kRight, up = view.rotation * kUp;
  // Polylines: a camera-facing strip, two triangles per segment, every line in one draw.
  lines_.clear();
  for (const PolylineRenderer* line : polylines_) {
    const std::vector<Vec3>& p = line->Points();
    const std::size_t n = std::min<std::size_t>(p.size(), PolylineRenderer::kMaxPoints);
    const float halfWidth = std::clamp(Finite(line->width, 0.1f), 0.0f, 100.0f) * 0.5f;
    const Color32 color = ToColor32(line->color);
    Vec3 prevLeft{0}, prevRight{0};
    for (std::size_t i = 0; i < n; ++i) {
      if (!IsFinite(p[i])) break;
      const Vec3 tangent = SafeNormalize(p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]);
      Vec3 side = SafeNormalize(glm::cross(tangent, view.position - p[i]));
      if (side == Vec3(0)) side = right;
      const Vec3 l = p[i] - side * halfWidth, r = p[i] + side * halfWidth;
      if (i > 0) {
        for (const Vec3& v : {prevLeft, prevRight, r, prevLeft, r, l}) lines_.push_back({v, color});
      }
      prevLeft = l;
      prevRight = r;
    }
  }
  if (!lines_.empty() && Compiled(lineShader_, "polyline", kLineVertex, kLineFragment)) {
    glUseProgram(lineShader_.program.Id());
    glUniformMatrix4fv(lineShader_.program.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    if (lines_.size() > lineCapacity_) {
      lineCapacity_ = lines_.size() * 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity_ * sizeof(LineVertex)), nullptr,
                   GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(lines_.size() * sizeof(LineVertex)),
                    lines_.data());
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lines_.size()));
    ++stats_.drawCalls;
  }

  // Particles: every effect's live particles as instanced quads in one draw.
  particles_.clear();
  for (const ParticleEffect* e : effects_) {
    for (const Particle& p : e->Particles()) {
      if (particles_.size() >= static_cast<std::size_t>(kMaxParticles)) break;
      const Vec3 w = e->WorldPosition(p);
      if (!IsFinite(w) || !std::isfinite(p.size) || p.size <= 0) continue;
      particles_.push_back({w, std::min(p.size, 1000.0f), ToColor32(p.color)});
    }
  }
  stats_.particles = static_cast<int>(particles_.size());
  if (!particles_.empty() && Compiled(particleShader_, "particle", kParticleVertex, kParticleFragment)) {
    glUseProgram(particleShader_.program.Id());
    glUniformMatrix4fv(particleShader_.program.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(particleShader_.program.Uniform("uCameraRight"), 1, glm::value_ptr(right));
    glUniform3fv(particleShader_.program.Uniform("uCameraUp"), 1, glm::value_ptr(up));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    if (particles_.size() > particleCapacity_) {
      particleCapacity_ = particles_.size() * 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_ * sizeof(ParticleInstance)),
                   nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particles_.size() * sizeof(ParticleInstance)),
                    particles_.data());
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    ++stats_.drawCalls;
  }
  glEnable(GL_CULL_FACE);
}

}  // namespace engine
