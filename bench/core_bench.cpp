// Frame cost of many idle components and the cost of loading a large scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

// OnFrame does no work beyond keeping ticks observable to the compiler, so a timed frame shows
// what the engine spends on dispatch, not what components do.
class Idle : public Component {
 public:
  int ticks = 0;
  void OnFrame() override { benchmark::DoNotOptimize(ticks); }
};
// Separate types with the same body, so each object carries three components that are registered
// and looked up under different names.
class Idle2 : public Idle {};
class Idle3 : public Idle {};

void Register() {
  TypeRegistry::Global().Register<Idle>("Idle").Field("ticks", &Idle::ticks);
  TypeRegistry::Global().Register<Idle2>("Idle2").Field("ticks", &Idle2::ticks);
  TypeRegistry::Global().Register<Idle3>("Idle3").Field("ticks", &Idle3::ticks);
}

// Every object gets a position and three components, so SceneOf(2000) describes 6000 components.
// The comma goes before each object but the first, and 0 objects give an empty list.
std::string SceneOf(int objects) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i > 0) s += ",";
    s += R"({"name": "O)" + std::to_string(i) +
         R"(", "position": [1, 2, 3], "components": [)"
         R"({"type": "Idle", "ticks": 1}, {"type": "Idle2"}, {"type": "Idle3"}]})";
  }
  return s + "]}";
}

void BM_Frame2000Objects(benchmark::State& state) {
  Register();
  Log::SetStderrEnabled(false);
  World world;
  if (!world.LoadSceneText(SceneOf(2000), "bench").Ok()) state.SkipWithError("load failed");
  // Ten untimed frames keep first-frame work out of the measured loop.
  for (int i = 0; i < 10; ++i) world.Frame(World::kHeadlessFrameTime);
  for (auto _ : state) world.Frame(World::kHeadlessFrameTime);
}
BENCHMARK(BM_Frame2000Objects)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad2000(benchmark::State& state) {
  Register();
  Log::SetStderrEnabled(false);
  // The text is built once outside the loop, so only loading it is timed.
  const std::string text = SceneOf(2000);
  World world;
  for (auto _ : state) {
    if (!world.LoadSceneText(text, "bench").Ok()) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_SceneLoad2000)->Unit(benchmark::kMillisecond);

// Median of repeated runs of `f`, in microseconds.
template <class F>
double MedianMicros(int runs, F f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  // With an odd count this is the true middle: index 4 of 9, 150 of 301. It needs at least one
  // run, since an empty vector has no element 0.
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Headline figures, measured again plainly so tools can read them.
  Register();
  Log::SetStderrEnabled(false);
  World world;
  const std::string text = SceneOf(2000);
  // These loads also fill the world that the frame timing below runs on, so they must come first.
  const double loadUs = MedianMicros(9, [&] { (void)world.LoadSceneText(text, "bench"); });
  for (int i = 0; i < 10; ++i) world.Frame(World::kHeadlessFrameTime);
  const double frameUs = MedianMicros(301, [&] { world.Frame(World::kHeadlessFrameTime); });
  std::printf("figure frame_2000_objects_us %.1f us\n", frameUs);
  std::printf("figure scene_load_2000_ms %.2f ms\n", loadUs / 1000.0);
  return 0;
}
