// Whole-match figures: the bot plays headless matches on "Hexagon" as `blastyard --headless --bot` does, and
// this program measures, side by side in the same runs:
//   match_speed_x      game seconds per wall second over the matches
//   non_physics_share  the share of frame time spent outside the physics system's step
//   level_load_ms      the first load of the level (templates and synthesised assets included)
//   restart_ms         a later reload of the same level by build index, as the restart button does
//   peak_rss_mb        the process's peak resident memory
//   allocs_per_frame   heap allocations per frame while a match is being played (menu and end screens left
//   out): every malloc, calloc, realloc and aligned allocation of the process, Bullet's and the C++
//   library's included (operator new is one of them)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/bot.h"
#include "app/exit_report.h"
#include "engine/ads/ad_video_panel.h"
#include "engine/base/random.h"
#include "engine/core/engine_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/registration.h"
#include "engine/scene/content.h"
#include "game/match/game_manager.h"
#include "game/registration.h"

// Every heap allocation of the process goes through glibc's malloc family: defining them here interposes them
// for the shared libraries too (Bullet, the C++ library's operator new), so a frame's allocations can be
// counted. Not under a sanitizer, which brings its own allocator.
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;

void* malloc(std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}  // extern "C"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Bracket the physics system's step: created just before and just after it, they run right before and right
// after it in each physics step (systems run in creation order).
struct StepClock {
  Clock::time_point started{};
  double inside = 0;  ///< s spent inside the physics system's step
};
StepClock gStep;

class StepStart final : public engine::EngineSystem {
 public:
  using EngineSystem::EngineSystem;
  void OnPhysicsStep(float) override { gStep.started = Clock::now(); }
};
class StepEnd final : public engine::EngineSystem {
 public:
  using EngineSystem::EngineSystem;
  void OnPhysicsStep(float) override { gStep.inside += Seconds(Clock::now() - gStep.started); }
};

struct MatchFigures {
  double gameSeconds = 0;
  double wallSeconds = 0;
  double frameSeconds = 0;    ///< s inside World::Frame
  double physicsSeconds = 0;  ///< s of that inside the physics step
  long long playFrames = 0;
  long long playAllocations = 0;
  std::string outcome;
};

std::unique_ptr<engine::World> NewWorld() {
  auto world = std::make_unique<engine::World>();
  if (world->FindSystem<engine::PhysicsWorld>() != nullptr) {
    std::fprintf(stderr, "match_bench: the physics system exists before the step clock; the share is off\n");
  }
  (void)world->System<StepStart>();
  (void)world->System<engine::PhysicsWorld>();
  (void)world->System<StepEnd>();
  return world;
}

bool LoadLevel(engine::World& world, const char* name) {
  const engine::BuildEntry* entry = world.GetContent().FindScene(name);
  if (entry == nullptr) {
    std::fprintf(stderr, "match_bench: no scene %s in the build list\n", name);
    return false;
  }
  world.GetContent().PreloadSelfContained();  // as the game does before its first level
  const engine::Status loaded = world.LoadSceneFile(entry->path, entry->index);
  if (!loaded) std::fprintf(stderr, "match_bench: %s\n", loaded.ErrorMessage().c_str());
  return loaded.Ok();
}

MatchFigures PlayMatch(std::uint64_t seed) {
  MatchFigures m;
  engine::Random::Global().Seed(seed);
  std::unique_ptr<engine::World> world = NewWorld();
  app::ExitReport report(*world);
  app::Bot bot(*world);
  if (!LoadLevel(*world, "Hexagon")) return m;
  engine::InstallAdVideoPanel(*world);
  gStep.inside = 0;
  const Clock::time_point start = Clock::now();
  while (!report.ReloadedAfterMatch() && !report.DeclineShown() && world->UnscaledTime() < 300) {
    bot.BeforeFrame();
    const game::GameManager* gm = game::GameManager::instance.Get();
    const bool playing = gm != nullptr && gm->Started && !gm->gameOver;
    const long long allocationsBefore = gAllocations.load(std::memory_order_relaxed);
    const Clock::time_point frameStart = Clock::now();
    world->Frame(engine::World::kHeadlessFrameTime);
    m.frameSeconds += Seconds(Clock::now() - frameStart);
    if (playing) {
      m.playAllocations += gAllocations.load(std::memory_order_relaxed) - allocationsBefore;
      ++m.playFrames;
    }
    report.AfterFrame();
  }
  m.wallSeconds = Seconds(Clock::now() - start);
  m.gameSeconds = world->UnscaledTime();
  m.physicsSeconds = gStep.inside;
  m.outcome = report.Outcome();
  return m;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  engine::RegisterEngineTypes(engine::TypeRegistry::Global());
  game::RegisterGameTypes(engine::TypeRegistry::Global());

  // Load and restart: the first load pays for parsing templates and synthesising clips; restarts reuse them.
  double loadMs = 0;
  std::vector<double> restarts;
  {
    engine::Random::Global().Seed(1);
    std::unique_ptr<engine::World> world = NewWorld();
    const Clock::time_point t0 = Clock::now();
    if (!LoadLevel(*world, "Hexagon")) return 1;
    loadMs = Seconds(Clock::now() - t0) * 1000;
    for (int i = 0; i < 30; ++i) world->Frame(engine::World::kHeadlessFrameTime);
    for (int i = 0; i < 7; ++i) {
      world->LoadScene(world->ActiveSceneBuildIndex());
      const Clock::time_point r0 = Clock::now();
      world->Frame(engine::World::kHeadlessFrameTime);  // the load takes effect at the end of this frame
      restarts.push_back(Seconds(Clock::now() - r0) * 1000);
      for (int f = 0; f < 10; ++f) world->Frame(engine::World::kHeadlessFrameTime);
    }
  }

  {
    // The same level into a fresh world: what a load costs once the assets are cached.
    std::unique_ptr<engine::World> world = NewWorld();
    const Clock::time_point w0 = Clock::now();
    if (LoadLevel(*world, "Hexagon")) {
      std::printf("level load into a fresh world with the assets cached: %.1f ms\n",
                  Seconds(Clock::now() - w0) * 1000);
    }
  }

  // Only decided matches count: a match the bot cannot finish (the floor gone between it and the last enemy)
  // idles to the 300 s cap on cheap frames and would flatter the speed.
  MatchFigures total;
  for (std::uint64_t seed : {1, 2, 3, 4, 5, 6}) {
    const MatchFigures m = PlayMatch(seed);
    std::printf(
        "match seed %llu: %s, %.1f game s in %.3f wall s, %lld playing frames, %.1f allocations/frame\n",
        static_cast<unsigned long long>(seed), m.outcome.c_str(), m.gameSeconds, m.wallSeconds, m.playFrames,
        m.playFrames > 0 ? static_cast<double>(m.playAllocations) / static_cast<double>(m.playFrames) : 0.0);
    if (m.outcome == "none") continue;
    total.gameSeconds += m.gameSeconds;
    total.wallSeconds += m.wallSeconds;
    total.frameSeconds += m.frameSeconds;
    total.physicsSeconds += m.physicsSeconds;
    total.playFrames += m.playFrames;
    total.playAllocations += m.playAllocations;
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux

  std::printf("figure match_speed_x %.1f x\n",
              total.wallSeconds > 0 ? total.gameSeconds / total.wallSeconds : 0.0);
  std::printf("figure non_physics_share %.1f %%\n",
              total.frameSeconds > 0
                  ? 100.0 * (total.frameSeconds - total.physicsSeconds) / total.frameSeconds
                  : 0.0);
  std::printf("figure level_load_ms %.1f ms\n", loadMs);
  std::printf("figure restart_ms %.1f ms\n", Median(restarts));
  std::printf("figure peak_rss_mb %.1f MB\n", peakMb);
  std::printf("figure allocs_per_frame %.1f allocations\n",
              total.playFrames > 0
                  ? static_cast<double>(total.playAllocations) / static_cast<double>(total.playFrames)
                  : 0.0);
  return 0;
}
