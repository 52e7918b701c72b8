// Rendering cost of the real match on this machine's GL (llvmpipe without a GPU): the level "Hexagon" with
// its characters mid-match (the bot playing, 8 s in), every frame drawn into the window's back buffer and
// swapped, as a windowed run does, at 540 x 960 and 1080 x 1920. The frames are whole game
// frames (the match goes on while it is measured).
//
//   BUILD_TYPE=Release scripts/build build/rel -DBLASTYARD_TESTS=OFF && build/rel/bench/bench_render_bench
//   LP_NUM_THREADS=2 taskset -c 0,1 build/rel/bench/bench_render_bench     # on two cores
//   RENDER_BENCH_PICTURE=dir ...                                            # keeps the last frame of each
//   size
//
//   fps_540x960, fps_1080x1920   frames per second
//   draw_calls                   GL draw calls of a match frame (shadow pass, sky, meshes, effects, UI)
//   mesh_instances               mesh instances drawn in a match frame
//   cpu_ms_per_frame_540x960     processor time of all the process's threads per frame (GL's rasterising
//                                threads included): the work, less swayed than fps by a busy machine
//   cpu_ms_per_frame_1080x1920   the same at the large size
#ifdef BLASTYARD_HAS_GL
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bot.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/sdl_window.h"
#include "engine/registration.h"
#include "engine/render/gl_api.h"
#include "engine/render/render_system.h"
#include "engine/scene/content.h"
#include "game/registration.h"

namespace {

using engine::World;

constexpr double kMidMatch = 8.0;  ///< s of game time before measuring: play has started, bombs fly

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Measured {
  double cpuMs = 0;  ///< per frame
  double fps = 0;
  double drawCalls = 0;
  double meshInstances = 0;
};

Measured Measure(int width, int height, int frames) {
  engine::Result<std::unique_ptr<engine::SdlWindow>> opened =
      engine::SdlWindow::Open({.width = width, .height = height, .offscreen = true, .vsync = false});
  if (!opened) {
    std::fprintf(stderr, "no GL context: %s\n", opened.ErrorMessage().c_str());
    std::exit(1);
  }
  const std::unique_ptr<engine::SdlWindow> window = opened.Take();
  engine::Random::Global().Seed(3);
  Measured m;
  {
    World world;
    app::Bot bot(world);
    const engine::BuildEntry* entry = world.GetContent().FindScene("Hexagon");
    if (entry == nullptr) {
      std::fprintf(stderr, "render_bench: no scene Hexagon in the build list\n");
      std::exit(1);
    }
    world.GetContent().PreloadSelfContained();
    if (const engine::Status s = world.LoadSceneFile(entry->path, entry->index); !s) {
      std::fprintf(stderr, "render_bench: %s\n", s.ErrorMessage().c_str());
      std::exit(1);
    }
    world.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    engine::RenderSystem& rs = engine::RenderSystem::Of(world);
    rs.SetRenderer(std::make_unique<engine::Renderer>(window->Gles()),
                   engine::RenderSystem::Mode::ScreenshotsOnly);
    // As in a window: frames go straight into the window's back buffer.
    if (window->HasDepth()) rs.GetRenderer()->SetOutput(engine::Renderer::Output::Window);
    while (world.Time() < kMidMatch) {
      bot.BeforeFrame();
      world.Frame(World::kHeadlessFrameTime);
    }
    rs.SetMode(engine::RenderSystem::Mode::EveryFrame);
    const char* pictureDir = std::getenv("RENDER_BENCH_PICTURE");
    engine::Picture picture;
    auto frame = [&](bool last = false) {
      bot.BeforeFrame();
      world.Frame(World::kHeadlessFrameTime);
      if (last && pictureDir != nullptr) picture = rs.GetRenderer()->ReadPicture();  // before the swap
      rs.GetRenderer()->PresentTo(width, height);
      window->Swap();
    };
    for (int i = 0; i < 10; ++i) frame();  // warm up: meshes, glyphs, sprites
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    long draws = 0, instances = 0;
    for (int i = 0; i < frames; ++i) {
      frame(i + 1 == frames);
      draws += rs.GetRenderer()->LastStats().drawCalls;
      instances += rs.GetRenderer()->LastStats().meshInstances;
    }
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    const engine::Renderer::Stats& st = rs.GetRenderer()->LastStats();
    if (pictureDir != nullptr) {
      const std::string path = std::string(pictureDir) + "/render_bench_" + std::to_string(width) + ".png";
      if (!picture.SavePng(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    std::printf(
        "%dx%d: %d frames in %.3f s, %d draw calls, %d mesh instances (%d without the shadow look-up), "
        "%d triangles, %d particles, %d UI draws\n",
        width, height, frames, seconds, st.drawCalls, st.meshInstances, st.unshadowedInstances, st.triangles,
        st.particles, st.uiDraws);
    m = {cpu * 1000 / frames, frames / seconds, static_cast<double>(draws) / frames,
         static_cast<double>(instances) / frames};
  }
  return m;
}

}  // namespace

int main() {
  engine::RegisterEngineTypes(engine::TypeRegistry::Global());
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("llvmpipe threads: %s\n", threads != nullptr ? threads : "all cores");
  const Measured small = Measure(540, 960, 240);
  const Measured large = Measure(1080, 1920, 90);
  std::printf("figure fps_540x960 %.1f fps\n", small.fps);
  std::printf("figure fps_1080x1920 %.1f fps\n", large.fps);
  std::printf("figure draw_calls %.0f calls\n", small.drawCalls);
  std::printf("figure mesh_instances %.0f instances\n", small.meshInstances);
  std::printf("figure cpu_ms_per_frame_540x960 %.2f ms\n", small.cpuMs);
  std::printf("figure cpu_ms_per_frame_1080x1920 %.2f ms\n", large.cpuMs);
  return 0;
}

#else  // a build without GL (BLASTYARD_HEADLESS_ONLY) has nothing to measure here

#include <cstdio>

int main() {
  std::puts("render benchmark skipped: this build has no GL renderer");
  return 0;
}

#endif  // BLASTYARD_HAS_GL
