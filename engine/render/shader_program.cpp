/*
 * Builds a GL program from two GLSL bodies and owns the resulting handle. The constructor puts
 * both bodies through Compile, links the shaders that come back and releases them, so program_ is
 * what remains. A move hands that handle over and leaves 0 behind, which the destructor and the
 * move assignment read as nothing to delete.
 */
#include "engine/render/shader_program.h"

#include <utility>

#include "engine/base/log.h"

namespace engine {
namespace {

GLuint Compile(std::string_view name, GLenum stage, bool gles, std::string_view body) {
  const std::string source =
      std::string(gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         "precision highp sampler2DShadow;\n"
                       : "#version 330 core\n") +
      std::string(body);
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    LogError("shader ", name, (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"),
             " does not compile: ", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view name, bool gles, std::string_view vertexSource,
                             std::string_view fragmentSource) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, gles, vertexSource);
  // Compiled even when the vertex stage failed, so one run logs the errors of both.
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, gles, fragmentSource);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // While attached, a shader is merely flagged by this call; GL frees it along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[2048] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    LogError("shader ", name, " does not link: ", log);
    glDeleteProgram(program_);
    program_ = 0;
  }
}

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : program_(std::exchange(other.program_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
  if (this != &other) {
    if (program_ != 0) glDeleteProgram(program_);
    program_ = std::exchange(other.program_, 0);
  }
  return *this;
}

}  // namespace engine
