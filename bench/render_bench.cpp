// Rendering cost of a level-sized scene on this machine's GL (llvmpipe without a GPU): a hundred hexagonal
// floor tiles, eight characters built from primitives, bombs in flight with their arcs, an explosion's
// particles and the HUD, rendered through the real frame loop into the offscreen target at 540 x 960 and 1080
// x 1920.
//
//   BUILD_TYPE=Release scripts/build build/rel -DBLASTYARD_TESTS=OFF && build/rel/bench/bench_render_bench
//   LP_NUM_THREADS=2 build/rel/bench/bench_render_bench     # the 2-core figure
#ifdef BLASTYARD_HAS_GL
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/sdl_window.h"
#include "engine/registration.h"
#include "engine/render/gl_api.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/scene/content.h"

namespace {

using engine::World;

std::string Num(float v) { return std::to_string(v); }

std::string Object(const std::string& name, engine::Vec3 p, const std::string& components,
                   engine::Vec3 rot = {}) {
  return R"({"name": ")" + name + R"(", "position": [)" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) +
         R"(], "rotation": [)" + Num(rot.x) + "," + Num(rot.y) + "," + Num(rot.z) + R"(], "components": [)" +
         components + "]}";
}

std::string Mesh(const char* kind, engine::Vec3 size, const std::string& materials) {
  return R"({"type": "MeshRenderer", "mesh": ")" + std::string(kind) + R"(", "size": [)" + Num(size.x) + "," +
         Num(size.y) + "," + Num(size.z) + R"(], "materials": [)" + materials + "]}";
}

std::string Ui(const std::string& name, const std::string& rect, const std::string& graphic) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", )" + rect + "}, " + graphic +
         "]}";
}

std::string BuildScene() {
  std::string o;
  auto add = [&](const std::string& s) { o += (o.empty() ? "" : ",\n") + s; };
  add(Object("Main Camera", {0, 14, -13}, R"({"type": "CameraBrain", "blendTime": 0})", {48, 0, 0}));
  add(Object("FollowCam", {0, 14, -13}, R"({"type": "VirtualCamera", "fieldOfView": 50})", {48, 0, 0}));
  add(Object("Sun", {0, 10, 0}, R"({"type": "DirectionalLight", "shadowDistance": 30})", {50, -30, 0}));
  // A hundred hexagonal tiles: tops and sides in two materials each, alternating rows.
  for (int i = 0; i < 100; ++i) {
    const int row = i / 10, col = i % 10;
    const float x = (col - 4.5f) * 1.75f + (row % 2) * 0.87f, z = (row - 4.5f) * 1.5f;
    add(Object(
        "Tile", {x, -0.2f, z},
        Mesh("HexPrism", {1.9f, 0.4f, 1.9f}, row % 2 ? R"("Dirt", "Grass")" : R"("Dirt", "GrassDark")")));
  }
  // Eight characters of eleven primitives each (the bones), in four outfits.
  const char* outfits[] = {R"("Red")", R"("Blue")", R"("Yellow")", R"("Purple")"};
  for (int c = 0; c < 8; ++c) {
    const float x = (c % 4 - 1.5f) * 3.5f, z = (c / 4 - 0.5f) * 5.0f;
    const std::string m = outfits[c % 4];
    add(Object("Hips", {x, 0.9f, z}, Mesh("Capsule", {0.5f, 0.9f, 0.4f}, m)));
    add(Object("Head", {x, 1.65f, z}, Mesh("Sphere", {0.45f, 0.45f, 0.45f}, R"("Skin")")));
    for (int side : {-1, 1}) {
      add(Object("UpperArm", {x + side * 0.38f, 1.2f, z}, Mesh("Capsule", {0.14f, 0.4f, 0.14f}, m),
                 {0, 0, side * 20.0f}));
      add(Object("LowerArm", {x + side * 0.45f, 0.85f, z},
                 Mesh("Capsule", {0.12f, 0.35f, 0.12f}, R"("Skin")")));
      add(Object("UpperLeg", {x + side * 0.15f, 0.45f, z}, Mesh("Capsule", {0.16f, 0.45f, 0.16f}, m)));
      add(Object("LowerLeg", {x + side * 0.15f, 0.15f, z}, Mesh("Box", {0.16f, 0.3f, 0.2f}, R"("Dirt")")));
    }
    add(Object("Hand", {x + 0.5f, 0.65f, z}, Mesh("Sphere", {0.14f, 0.14f, 0.14f}, R"("Skin")")));
  }
  // Bombs in flight, each with its arc, and one explosion's particles.
  for (int b = 0; b < 4; ++b) {
    const float x = (b - 1.5f) * 3;
    add(Object("Bomb", {x, 2.5f, 1}, Mesh("Sphere", {0.4f, 0.4f, 0.4f}, R"("Bomb")")));
    std::string points;
    for (int k = 0; k <= 30; ++k) {
      const float t = k / 30.0f;
      points += std::string(k ? "," : "") + "[" + Num(x + t * 2) + "," + Num(1 + 4 * t * (1 - t)) + "," +
                Num(1 + t * 3) + "]";
    }
    add(Object(
        "Arc", {0, 0, 0},
        R"({"type": "PolylineRenderer", "width": 0.12, "color": "#ffffffb0", "points": [)" + points + "]}"));
  }
  add(Object("Explosion", {2, 0.5f, 2},
             R"({"type": "ParticleEffect", "loop": true, "duration": 1, "rateOverTime": 250,
      "lifetime": [0.6, 1.0], "speed": [2, 6], "spread": 80, "startSize": [0.3, 0.7], "endSizeFactor": 0.2,
      "startColor": "#ffd040", "endColor": "#ff402000", "gravity": 2})"));
  // The HUD: kill counter, coins, joystick base and knob, two buttons, an end-panel-sized backdrop strip.
  const std::string hud =
      R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
      Ui("TopBar", R"("anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 180])",
         R"({"type": "Image", "color": "#00000060"})") +
      "," +
      Ui("Kills",
         R"("anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -30], "sizeDelta": [600, 120])",
         R"({"type": "TextLabel", "text": "Kills 3/8", "fontSize": 90})") +
      "," +
      Ui("Coins",
         R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-30, -40], "sizeDelta": [300, 100])",
         R"({"type": "TextLabel", "text": "1250", "fontSize": 70, "alignment": "Right"})") +
      "," +
      Ui("JoystickBase",
         R"("anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 350], "sizeDelta": [300, 300])",
         R"({"type": "Image", "color": "#ffffff50"})") +
      "," +
      Ui("JoystickKnob",
         R"("anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [60, 380], "sizeDelta": [140, 140])",
         R"({"type": "Image", "color": "#ffffffc0"})") +
      "," +
      Ui("Pause",
         R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [30, -40], "sizeDelta": [100, 100])",
         R"({"type": "Image", "color": "#ffcc00"})") +
      "," +
      Ui("Health",
         R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [40, 40], "sizeDelta": [400, 40])",
         R"({"type": "Image", "color": "#ff3030", "fillMethod": "Horizontal", "fillAmount": 0.6})") +
      "]}";
  add(hud);
  return R"({"objects": [)" + o + "]}";
}

void AddMaterials(engine::Content& content) {
  const struct {
    const char* name;
    const char* json;
  } materials[] = {
      {"Dirt", R"({"color": "#8a5a3c"})"},
      {"Grass", R"({"color": "#6cc24a"})"},
      {"GrassDark", R"({"color": "#58a83c"})"},
      {"Red", R"({"color": "#d83a2e", "rimColor": [1, 1, 1, 0.4]})"},
      {"Blue", R"({"color": "#2e6ad8"})"},
      {"Yellow", R"({"color": "#e8c030"})"},
      {"Purple", R"({"color": "#8a3ad8"})"},
      {"Skin", R"({"color": "#f0c8a0"})"},
      {"Bomb", R"({"color": "#222222", "emissive": [0.3, 0.05, 0, 1]})"},
  };
  for (const auto& m : materials) {
    engine::Result<engine::Material> parsed = engine::Material::Parse(m.json, m.name, m.name);
    if (parsed)
      content.AddAsset<engine::Material>(m.name, std::make_shared<const engine::Material>(parsed.Take()));
  }
}

struct Measured {
  double fps = 0;
  double drawCalls = 0;
};

Measured Measure(int width, int height, int frames) {
  World world;
  AddMaterials(world.GetContent());
  const engine::Status s = world.LoadSceneText(BuildScene(), "bench");
  if (!s) {
    std::fprintf(stderr, "scene: %s\n", s.ErrorMessage().c_str());
    std::exit(1);
  }
  world.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  engine::RenderSystem::Of(world).SetRenderer(std::make_unique<engine::Renderer>(false),
                                              engine::RenderSystem::Mode::EveryFrame);
  for (int i = 0; i < 20; ++i) world.Frame(World::kHeadlessFrameTime);  // warm up: meshes, glyphs, particles
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  long draws = 0;
  for (int i = 0; i < frames; ++i) {
    world.Frame(World::kHeadlessFrameTime);
    glFinish();  // what a buffer swap waits for
    draws += engine::RenderSystem::Of(world).GetRenderer()->LastStats().drawCalls;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const engine::Renderer::Stats& st = engine::RenderSystem::Of(world).GetRenderer()->LastStats();
  // RENDER_BENCH_PICTURE=dir keeps the last frame of each size, to look at what was measured.
  if (const char* dir = std::getenv("RENDER_BENCH_PICTURE")) {
    const std::string path = std::string(dir) + "/render_bench_" + std::to_string(width) + ".png";
    if (!engine::RenderSystem::Of(world).GetRenderer()->ReadPicture().SavePng(path))
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
  std::printf("%dx%d: %d frames in %.3f s, %d draw calls, %d mesh instances, %d triangles, %d particles\n",
              width, height, frames, seconds, st.drawCalls, st.meshInstances, st.triangles, st.particles);
  return {frames / seconds, static_cast<double>(draws) / frames};
}

}  // namespace

int main() {
  engine::RegisterEngineTypes(engine::TypeRegistry::Global());
  engine::Result<std::unique_ptr<engine::SdlWindow>> window =
      engine::SdlWindow::Open({.width = 64, .height = 64, .offscreen = true, .vsync = false});
  if (!window) {
    std::fprintf(stderr, "no GL context: %s\n", window.ErrorMessage().c_str());
    return 1;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("llvmpipe threads: %s\n", threads != nullptr ? threads : "all cores");
  const Measured small = Measure(540, 960, 240);
  const Measured large = Measure(1080, 1920, 90);
  std::printf("figure fps_540x960 %.1f fps\n", small.fps);
  std::printf("figure fps_1080x1920 %.1f fps\n", large.fps);
  std::printf("figure draw_calls %.0f calls\n", small.drawCalls);
  return 0;
}

#else  // a build without GL (BLASTYARD_HEADLESS_ONLY) has nothing to measure here

#include <cstdio>

int main() {
  std::puts("render benchmark skipped: this build has no GL renderer");
  return 0;
}

#endif  // BLASTYARD_HAS_GL
