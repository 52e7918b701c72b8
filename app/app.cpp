#include "app/app.h"

#include <cmath>
#include <cstdio>
#include <system_error>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/base/cores.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/registration.h"
#include "engine/scene/content.h"
#include "engine/scene/loader.h"
#include "game/registration.h"
#ifdef BLASTYARD_HAS_SDL
#include "engine/input/input_system.h"
#include "engine/platform/mixer_audio_backend.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/render_system.h"
#endif
#ifdef __EMSCRIPTEN__
#include "engine/platform/web_platform.h"
#endif

namespace app {
namespace {

/// "Hexagon, Platforms": the names --scene takes.
std::string SceneNames(const engine::Content& content) {
  std::string names;
  for (const engine::BuildEntry& entry : content.BuildList())
    names += (names.empty() ? "" : ", ") + entry.name;
  return names;
}

}  // namespace

struct App::Platform {
#ifdef BLASTYARD_HAS_SDL
  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::SdlInput> input;  ///< only with a real window
#endif
};

App::App(AppOptions options) : options_(std::move(options)), created_(std::chrono::steady_clock::now()) {}

App::~App() {
  StopDeferredWork();
  world_.reset();  // first: its renderer's GL objects need the window's context
}

void App::StartDeferredWork() {
  deferred_ = world_->GetContent().DeferredWork();
  if (deferred_.empty() || engine::UsableCores() < 2) return;
  try {
    deferredWorker_ = std::thread([this] {
      for (const std::function<void()>& job : deferred_) {
        if (stopDeferred_.load(std::memory_order_relaxed)) return;
        job();
      }
    });
    deferredNext_ = deferred_.size();
  } catch (const std::system_error&) {
    // no threads here (the web): Step does a job a frame
  }
}

void App::StopDeferredWork() {
  stopDeferred_ = true;
  if (deferredWorker_.joinable()) deferredWorker_.join();
}

bool App::StartPlatform() {
  engine::World& world = *world_;
  const bool wantsPicture = !options_.headless || !options_.screenshot.empty();
  world.SetScreenSize({static_cast<float>(options_.width), static_cast<float>(options_.height)});
  if (!wantsPicture) return true;
#ifdef BLASTYARD_HAS_SDL
  engine::WindowOptions w;
  w.width = options_.width;
  w.height = options_.height;
  w.offscreen = options_.headless;
  w.vsync = !options_.headless && !options_.uncapped;
  engine::Result<std::unique_ptr<engine::SdlWindow>> opened = engine::SdlWindow::Open(w);
  if (!opened) {
    engine::LogError(opened.ErrorMessage(),
                     options_.headless ? "" : " (without a display, run with --headless)");
    return false;
  }
  platform_ = std::make_unique<Platform>();
  platform_->window = opened.Take();
  engine::SdlWindow& window = *platform_->window;
  auto renderer = std::make_unique<engine::Renderer>(window.Gles());
  if (!renderer->Ok()) {
    engine::LogError("the renderer cannot start on this GL context");
    return false;
  }
  // A window's frames go straight into its back buffer; headless ones into the renderer's own target.
  if (!options_.headless && window.HasDepth()) renderer->SetOutput(engine::Renderer::Output::Window);
  engine::RenderSystem::Of(world).SetRenderer(std::move(renderer),
                                              options_.headless ? engine::RenderSystem::Mode::ScreenshotsOnly
                                                                : engine::RenderSystem::Mode::EveryFrame);
  if (!options_.headless) {
    world.SetScreenSize(window.DrawableSize());
    platform_->input = std::make_unique<engine::SdlInput>();
    // A missing sound card is not a reason to stop: the silent backend stays.
    if (std::unique_ptr<engine::MixerAudioBackend> device = engine::MixerAudioBackend::Open()) {
      world.System<engine::AudioSystem>().SetBackend(std::move(device));
    }
  }
  return true;
#else
  engine::LogError(options_.headless
                       ? "this build has no renderer (BLASTYARD_HEADLESS_ONLY): no screenshots"
                       : "this build has no window (BLASTYARD_HEADLESS_ONLY): run with --headless");
  return false;
#endif
}

std::optional<App::FirstScene> App::ChooseFirstScene() {
  if (!options_.sceneFile.empty()) return FirstScene{options_.sceneFile, -1};
  const engine::Content& content = world_->GetContent();
  const std::string start = options_.scene.empty() ? StartSceneName() : std::string();
  const engine::BuildEntry* entry = !options_.scene.empty() ? content.FindScene(options_.scene)
                                    : !start.empty()        ? content.FindScene(start)
                                                            : content.SceneAt(0);
  if (entry == nullptr) {
    engine::LogError(options_.scene.empty()
                         ? "the build list (content/build.json) is empty: give --scene-file PATH"
                         : "no scene \"" + options_.scene +
                               "\" in content/build.json; the scenes are: " + SceneNames(content));
    return std::nullopt;
  }
  return FirstScene{entry->path, entry->index};
}

bool App::LoadFirstScene(const FirstScene& scene) {
  const engine::Status loaded = world_->LoadSceneFile(scene.path, scene.buildIndex);
  if (!loaded) {
    engine::LogError(loaded.ErrorMessage());
    return false;
  }
  return true;
}

std::optional<ExitReport::FrameRate> App::WindowFps() const {
  if (frameTimer_.Frames() == 0) return std::nullopt;
  return ExitReport::FrameRate{frameTimer_.OverallFps(), frameTimer_.Frames()};
}

bool App::Finished() const {
  const engine::World& world = *world_;
  if (options_.seconds) return world.UnscaledTime() >= *options_.seconds - 1e-9;
#ifdef BLASTYARD_HAS_SDL
  if (screenshotAsked_) {
    const engine::RenderSystem* rs = world.FindSystem<engine::RenderSystem>();
    return rs == nullptr || !rs->ScreenshotPending();
  }
#endif
  return false;
}

int App::Run() {
  if (!Start()) return 1;
  while (Step()) {
  }
  return Finish();
}

bool App::Start() {
  engine::RegisterEngineTypes(engine::TypeRegistry::Global());
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  if (options_.seed) engine::Random::Global().Seed(*options_.seed);
  world_ = std::make_unique<engine::World>();
  if (!OnWorldCreated()) return false;
  // The sound and sprite recipes load side by side on worker threads while the window opens and the
  // renderer starts, neither of which touches the content, so start-up waits for the longer of the two
  // rather than both; then the first scene's file and its templates are parsed there too. One core (or a
  // build without threads) loads the recipes after and parses the scene as it loads. They are only read
  // here: a sprite is painted when first drawn and a sound rendered when first played, the rest after the
  // first frame is shown.
  engine::Content& content = world_->GetContent();
  const std::optional<FirstScene> first = ChooseFirstScene();
  std::thread preload;
  if (engine::UsableCores() > 1) {
    preload = std::thread([&content, &first] {
      content.PreloadSelfContained();
      if (first) engine::ParseSceneAhead(content, first->path);
    });
  }
  const bool platform = StartPlatform();
  if (preload.joinable()) {
    preload.join();
  } else {
    content.PreloadSelfContained();
  }
  if (!platform || !first || !LoadFirstScene(*first)) return false;
#ifdef BLASTYARD_HAS_SDL
  if (!options_.screenshot.empty()) {
    engine::RenderSystem::Of(*world_).RequestScreenshot(options_.screenshot, options_.at);
    screenshotAsked_ = true;
  }
#endif
  if (!OnStarted()) return false;
  (void)pacer_.Tick();
  return true;
}

bool App::Step() {
  if (Finished()) return false;
  double dt = engine::World::kHeadlessFrameTime;
#ifdef BLASTYARD_HAS_SDL
  if (platform_ != nullptr && platform_->input != nullptr) {
    engine::SdlWindow& window = *platform_->window;
    engine::InputSystem& input = engine::InputSystem::Of(*world_);
#ifdef __EMSCRIPTEN__
    // A hidden page loses the player's attention as an unfocused window does (a match pauses); the browser
    // calls no frames meanwhile, so both changes may arrive at once.
    for (const bool shown : engine::web::TakeVisibilityChanges()) {
      engine::LogMessage(shown ? "page shown" : "page hidden");
      input.QueueFocus(shown);
    }
#endif
    const engine::SdlInput::Pump pump =
        platform_->input->PollEvents(input, window.WindowSize(), window.DrawableSize());
    if (pump.quit) return false;
    if (pump.resized) world_->SetScreenSize(window.DrawableSize());
    dt = pacer_.Tick();
    // `dt` is the last frame's time, and that frame drew the game at the time the world shows now.
    const bool timed = world_->FrameCount() > 0 && world_->UnscaledTime() >= options_.fpsFrom - 1e-9;
    if (timed && frameTimer_.Add(dt) && options_.fps) {
      const FrameTimer::Summary s = frameTimer_.TakeReport();
      engine::LogMessage("fps ", std::lround(s.fps * 10) / 10.0, ", frame time p50 ",
                         std::lround(s.p50Ms * 10) / 10.0, " ms, p99 ", std::lround(s.p99Ms * 10) / 10.0,
                         " ms");
    }
    // The frame times above are the real ones; the game may be told otherwise.
    if (options_.fixedStep) dt = engine::World::kHeadlessFrameTime;
  }
#endif
  dt = OnBeforeFrame(dt);
  world_->Frame(dt);
#ifdef BLASTYARD_HAS_SDL
  if (platform_ != nullptr && platform_->input != nullptr) {
    const engine::RenderSystem& rs = engine::RenderSystem::Of(*world_);
    if (rs.RenderedThisFrame()) {
      const engine::Vec2 drawable = platform_->window->DrawableSize();
      rs.GetRenderer()->PresentTo(static_cast<int>(drawable.x), static_cast<int>(drawable.y));
      platform_->window->Swap();
      if (!presented_) {
        presented_ = true;
        StartDeferredWork();
        if (options_.fps) {
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - created_).count();
          engine::LogMessage("first frame shown ", std::lround(ms), " ms after start");
        }
      }
    }
    if (deferredNext_ < deferred_.size()) deferred_[deferredNext_++]();
#ifndef __EMSCRIPTEN__
    // In a page the browser paces the frames; sleeping there would only stall it.
    if (!options_.uncapped) pacer_.Wait(world_->TargetFrameRate());
#endif
  }
#endif
  return !OnAfterFrame();
}

int App::Finish() {
  StopDeferredWork();
  int code = 0;
#ifdef BLASTYARD_HAS_SDL
  if (screenshotAsked_) {
    const engine::RenderSystem& rs = engine::RenderSystem::Of(*world_);
    if (rs.ScreenshotPending()) {
      engine::LogError("the run ended before game time ", options_.at, " s: no screenshot written");
      code = 1;
    } else if (rs.ScreenshotResult() && !*rs.ScreenshotResult()) {
      code = 1;
    }
  }
#endif
  return OnFinished(code);
}

}  // namespace app
