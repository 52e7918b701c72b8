/*
 * Collects triangles in memory and sends them to GL in one upload. Vertices go into vertices_ in
 * the order added, while runs_ notes which stretch of them uses which texture; Draw uploads the
 * vertices and then issues one draw call per run in that same order. Clear empties both lists for
 * the next frame; without it, Draw repeats the old triangles along with the new.
 */
#include "engine/render/ui_batch.h"

#include "engine/render/shader_program.h"

namespace engine {

UiBatch::UiBatch() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer stores the currently bound array buffer in the VAO, so buffer_ must be
  // bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalises the colour bytes: 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
}

UiBatch::~UiBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &buffer_);
}

void UiBatch::Clear() {
  vertices_.clear();
  runs_.clear();
  texture_ = 0;
}

void UiBatch::SetTexture(GLuint texture) { texture_ = texture; }

void UiBatch::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  // Runs open here rather than in SetTexture, so a texture that is set but not drawn with leaves
  // no empty run. Two quads with texture 5 and then one with texture 7 give the runs {5, 0, 12}
  // and {7, 12, 6}.
  if (runs_.empty() || runs_.back().texture != texture_) {
    runs_.push_back({texture_, vertices_.size(), 0});
  }
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  runs_.back().count += 3;
}

void UiBatch::AddQuad(const std::array<Vertex, 4>& q) {
  AddTriangle(q[0], q[1], q[2]);
  AddTriangle(q[0], q[2], q[3]);
}

int UiBatch::Draw(const ShaderProgram& program, const ShaderProgram& solid, Vec2 screenSize) {
  if (vertices_.empty() || !program.Valid()) return 0;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  if (vertices_.size() > capacity_) {
    // Room for twice the need, so a slowly growing UI does not reallocate each frame: 600 vertices
    // against a capacity of 500 make it 1200.
    capacity_ = vertices_.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                  vertices_.data());
  if (solid.Valid()) {
    // glUniform writes to the program in use, so both programs get their screen size before the
    // loop starts switching between them.
    glUseProgram(solid.Id());
    glUniform2f(solid.Uniform("uScreenSize"), screenSize.x, screenSize.y);
  }
  glUseProgram(program.Id());
  glUniform2f(program.Uniform("uScreenSize"), screenSize.x, screenSize.y);
  glUniform1i(program.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  int draws = 0;
  GLuint current = program.Id();
  for (const Run& r : runs_) {
    const GLuint wanted = r.texture == 0 && solid.Valid() ? solid.Id() : program.Id();
    if (wanted != current) {
      current = wanted;
      glUseProgram(current);
    }
    if (current == program.Id()) glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    ++draws;
  }
  glBindVertexArray(0);
  return draws;
}

}  // namespace engine
