#pragma once
// UI triangles for one frame, in window pixels, grouped into runs that share a texture so consecutive
// elements with the same texture (glyphs of a label, plain rectangles) are one draw call. Buffers are kept
// and reused from frame to frame. The renderer keeps one batch for world-space canvases (drawn with the
// scene's depth test) and one for what is drawn over everything.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/gl_api.h"

namespace engine {

class ShaderProgram;

class UiBatch {
 public:
  struct Vertex {
    /// Window pixels, bottom-left origin; z is the depth in the 3D scene's clip space (-1 near, 1 far),
    /// tested only for the elements of world-space canvases.
    Vec3 position{0};
    Vec2 uv{0};
    Color32 color{};
  };

  UiBatch();
  ~UiBatch();
  UiBatch(const UiBatch&) = delete;
  UiBatch& operator=(const UiBatch&) = delete;

  void Clear();
  /// The texture the next triangles sample, tinted by their vertex colours; texture 0 is a plain colour,
  /// drawn by the solid program.
  void SetTexture(GLuint texture);
  void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  /// Corners in order around the quad.
  void AddQuad(const std::array<Vertex, 4>& corners);
  /// Draws every run with `program` (the UI shader), the plain ones with `solid`, over a window of
  /// `screenSize` pixels; returns the draws made.
  int Draw(const ShaderProgram& program, const ShaderProgram& solid, Vec2 screenSize);
  [[nodiscard]] bool Empty() const { return vertices_.empty(); }

 private:
  struct Run {
    GLuint texture = 0;
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  GLuint texture_ = 0;
  GLuint vao_ = 0;
  GLuint buffer_ = 0;
  std::size_t capacity_ = 0;  ///< vertices the GL buffer holds
};

}  // namespace engine
