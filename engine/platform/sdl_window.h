#pragma once
// The game's window and its GL context (SDL2): resizable, high-DPI aware, OpenGL 3.3 core (GLES 3.0 when core
// is refused), vsync where the driver gives it, with the GL loader initialised. With `offscreen` SDL's
// offscreen video driver is used instead of a display: real GL contexts through EGL (Mesa's llvmpipe on a
// machine without a GPU), nothing shown, which is how headless screenshots and GL tests run without an X
// server.

#include <memory>
#include <string>

#include "engine/base/result.h"
#include "engine/core/math.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  int width = 540;   ///< window points (pixels unless the display scales)
  int height = 960;  ///< window points
  std::string title = "Blastyard";
  bool offscreen = false;  ///< SDL's offscreen driver: no display needed, nothing shown
  bool vsync = true;
};

class SdlWindow {
 public:
  static constexpr int kMinSide = 16;
  static constexpr int kMaxSide = 8192;

  /// Opens the window and makes its GL context current. Only one window at a time.
  [[nodiscard]] static Result<std::unique_ptr<SdlWindow>> Open(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Pixels of the GL drawable (larger than the window's points on a high-DPI display).
  [[nodiscard]] Vec2 DrawableSize() const;
  /// The window's size in points, the unit of mouse coordinates.
  [[nodiscard]] Vec2 WindowSize() const;
  [[nodiscard]] bool Gles() const { return gles_; }
  [[nodiscard]] bool VsyncOn() const { return vsync_; }
  [[nodiscard]] bool Offscreen() const { return offscreen_; }
  /// The window's own framebuffer has a depth buffer (a renderer can draw straight into it).
  [[nodiscard]] bool HasDepth() const { return depth_; }
  /// Shows the frame drawn into the default framebuffer.
  void Swap();

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  ///< SDL_GLContext
  bool gles_ = false;
  bool vsync_ = false;
  bool offscreen_ = false;
  bool depth_ = false;
};

}  // namespace engine
