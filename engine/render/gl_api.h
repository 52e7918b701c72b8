#pragma once
// OpenGL through the loader generated at build time (glad 2, desktop GL 3.3 core and GLES 3.0 merged).
// Shaders are written once for both: GLSL 3.30 core and GLSL ES 3.00 differ only in the version line and
// precision.

#include <glad/gl.h>
