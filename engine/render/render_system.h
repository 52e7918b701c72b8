#pragma once
// Rendering in frame-loop step 9, after the camera brain has published the live view: the world's renderer
// draws the frame at world.ScreenSize() pixels. In a window that happens every frame (into the window's back
// buffer, which the platform then shows); headless it happens only for a frame a screenshot asks for, into
// the renderer's offscreen target. Without a renderer (no GL context) the system does nothing, so worlds
// without a display run unchanged.

#include <memory>
#include <optional>
#include <string>

#include "engine/base/result.h"
#include "engine/core/engine_system.h"
#include "engine/render/renderer.h"

namespace engine {

class RenderSystem final : public EngineSystem {
 public:
  enum class Mode { EveryFrame, ScreenshotsOnly };

  explicit RenderSystem(World& world) : EngineSystem(world) {}
  [[nodiscard]] static RenderSystem& Of(World& world);

  /// Installs the renderer (made while its GL context is current; it must stay current while the world runs).
  void SetRenderer(std::unique_ptr<Renderer> renderer, Mode mode);
  [[nodiscard]] Renderer* GetRenderer() const { return renderer_.get(); }
  [[nodiscard]] Mode GetMode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }

  /// Writes a PNG of the first frame at least `gameTime` seconds into the run (World::UnscaledTime, which a
  /// pause does not stop).
  void RequestScreenshot(std::string path, double gameTime);
  [[nodiscard]] bool ScreenshotPending() const { return screenshot_.has_value(); }
  /// The outcome of the last screenshot written (or refused); none before the first.
  [[nodiscard]] const std::optional<Status>& ScreenshotResult() const { return screenshotResult_; }
  /// The frame just run drew a picture (the platform presents it).
  [[nodiscard]] bool RenderedThisFrame() const { return rendered_; }

  void OnRender() override;

 private:
  struct Screenshot {
    std::string path;
    double time = 0;  ///< s of game time
  };
  std::unique_ptr<Renderer> renderer_;
  Mode mode_ = Mode::ScreenshotsOnly;
  std::optional<Screenshot> screenshot_;
  std::optional<Status> screenshotResult_;
  bool rendered_ = false;
};

}  // namespace engine
