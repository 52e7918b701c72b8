#pragma once
// A GL context for render tests through SDL's offscreen driver (EGL on llvmpipe here and in CI): one per test
// binary, opened on first use. Tests call RequireGl() and skip, with the reason, where no context can be
// made.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/sdl_window.h"

namespace engine::testing {

class GlContext {
 public:
  /// The shared offscreen window, or nullptr with `why` set.
  static SdlWindow* Get(std::string& why) {
    static std::string error;
    static std::unique_ptr<SdlWindow> window = [] {
      Result<std::unique_ptr<SdlWindow>> w =
          SdlWindow::Open({.width = 64, .height = 64, .offscreen = true, .vsync = false});
      if (!w) {
        error = w.ErrorMessage();
        return std::unique_ptr<SdlWindow>();
      }
      return w.Take();
    }();
    why = error;
    return window.get();
  }
};

}  // namespace engine::testing

#define REQUIRE_GL()                                                                                   \
  do {                                                                                                 \
    std::string why_;                                                                                  \
    if (::engine::testing::GlContext::Get(why_) == nullptr) GTEST_SKIP() << "no GL context: " << why_; \
  } while (0)
