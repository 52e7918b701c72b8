#include "engine/render/render_system.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

RenderSystem& RenderSystem::Of(World& world) { return world.System<RenderSystem>(); }

void RenderSystem::SetRenderer(std::unique_ptr<Renderer> renderer, Mode mode) {
  renderer_ = std::move(renderer);
  mode_ = mode;
}

void RenderSystem::RequestScreenshot(std::string path, double gameTime) {
  screenshot_ = Screenshot{std::move(path), gameTime};
}

void RenderSystem::OnRender() {
  rendered_ = false;
  World& world = GetWorld();
  // A tiny tolerance: frame times are sums of 1/60 and would otherwise miss a time they land on. The run's
  // clock, which a pause does not stop, so a paused frame can be pictured.
  const bool shotDue = screenshot_.has_value() && world.UnscaledTime() >= screenshot_->time - 1e-6;
  if (renderer_ == nullptr) {
    if (shotDue) {
      screenshotResult_ = Status(Error{"no renderer: cannot take the screenshot " + screenshot_->path});
      LogError(screenshotResult_->ErrorMessage());
      screenshot_.reset();
    }
    return;
  }
  if (mode_ == Mode::ScreenshotsOnly && !shotDue) return;
  const Vec2 size = world.ScreenSize();
  const int width = std::isfinite(size.x) ? static_cast<int>(std::lround(size.x)) : 1;
  const int height = std::isfinite(size.y) ? static_cast<int>(std::lround(size.y)) : 1;
  renderer_->Render(world, width, height);
  rendered_ = true;
  if (shotDue) {
    const Picture picture = renderer_->ReadPicture();
    screenshotResult_ = picture.SavePng(screenshot_->path);
    if (*screenshotResult_) {
      LogMessage("screenshot of frame ", world.FrameCount(), " at ", world.UnscaledTime(), " s written to ",
                 screenshot_->path);
    } else {
      LogError(screenshotResult_->ErrorMessage());
    }
    screenshot_.reset();
  }
}

}  // namespace engine
