#pragma once
// A linked GL program from vertex and fragment sources written in the shared dialect (see gl_api.h): the
// version line and default precision are prepended here. A compile or link failure is logged with the
// driver's message and leaves the program invalid (Id() 0), so the renderer skips what it would draw.

#include <string>
#include <string_view>

#include "engine/render/gl_api.h"

namespace engine {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(std::string_view name, bool gles, std::string_view vertexSource,
                std::string_view fragmentSource);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ShaderProgram(ShaderProgram&& other) noexcept;
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;

  [[nodiscard]] GLuint Id() const { return program_; }
  [[nodiscard]] bool Valid() const { return program_ != 0; }
  /// -1 when the uniform does not exist (or was optimised away): glUniform ignores -1.
  [[nodiscard]] GLint Uniform(const char* name) const {
    return program_ != 0 ? glGetUniformLocation(program_, name) : -1;
  }

 private:
  GLuint program_ = 0;
};

}  // namespace engine
