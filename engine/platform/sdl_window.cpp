#include "engine/platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/gl_api.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>

// Leaks of Mesa's own (one-time, per process) that leak checking cannot attribute otherwise; see
// PinDriverModules.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n";
}
#endif

namespace engine {
namespace {

// Mesa keeps one-time allocations of its driver (option strings, screen state) for the life of the process,
// in modules it unloads again, so leak reports could not even name them. They are not ours: leak checking
// looks away while SDL brings the driver up and takes it down, and only then.
class DriverAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() = default;
  ~DriverAllocations() = default;
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

/// Under AddressSanitizer: keeps Mesa's driver modules loaded to the end of the process (RTLD_NODELETE), so
/// the allocations its worker threads make are reported with the module's name and the suppressions above
/// apply.
void PinDriverModules() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const char* name = info->dlpi_name;
        if (name != nullptr &&
            (std::strstr(name, "gallium") || std::strstr(name, "_dri") || std::strstr(name, "LLVM") ||
             std::strstr(name, "EGL_mesa") || std::strstr(name, "glapi"))) {
          (void)dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(const WindowOptions& options) {
  [[maybe_unused]] const DriverAllocations driver;
  if (options.offscreen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Error{std::string("cannot start SDL video: ") + SDL_GetError()};
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->offscreen_ = options.offscreen;
  const int width = std::clamp(options.width, kMinSide, kMaxSide);
  const int height = std::clamp(options.height, kMinSide, kMaxSide);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  // Desktop GL 3.3 core first, then GLES 3.0 (the phone's API) where core is not offered; each with a depth
  // buffer first (the renderer then draws straight into the window), without one where none is offered.
  for (const bool gles : {false, true}) {
    for (const int depth : {24, 0}) {
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                          gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
      w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
      if (w->window_ == nullptr) continue;
      w->context_ = SDL_GL_CreateContext(w->window_);
      if (w->context_ != nullptr) {
        w->gles_ = gles;
        break;
      }
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
    }
    if (w->window_ != nullptr) break;
  }
  if (w->window_ == nullptr) {
    const std::string error =
        std::string("cannot create a window with a GL 3.3 or GLES 3.0 context: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Error{error};
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  PinDriverModules();
  const int loaded = w->gles_ ? gladLoadGLES2(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress))
                              : gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress));
  if (loaded == 0) return Error{"cannot load the GL functions"};
  int depthBits = 0;
  w->depth_ = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  LogMessage("window ", width, "x", height, options.offscreen ? " (offscreen)" : "", ": ",
             reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)), w->vsync_ ? ", vsync" : "");
  return w;
}

SdlWindow::~SdlWindow() {
  [[maybe_unused]] const DriverAllocations driver;
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 SdlWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

Vec2 SdlWindow::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
