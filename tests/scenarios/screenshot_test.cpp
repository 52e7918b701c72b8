// A headless screenshot as CI takes it (offscreen GL, no display): the picture shows what the scene holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/picture.h"
#include "tests/scenarios/run_blastyard.h"

namespace {

namespace fs = std::filesystem;

// A red box filling the middle of the view, a green square in the bottom-left corner of the UI and a blue
// label bar along the top; the box's material is emissive only, so its colour is exact whatever the light
// does.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -4], "components": [{"type": "CameraBrain", "blendTime": 0}]},
  {"name": "Cam", "position": [0, 0, -4], "components": [{"type": "VirtualCamera", "fieldOfView": 45}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
  {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [1.2, 1.2, 1.2],
                                  "materials": ["ShotRed"]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Corner", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [300, 300]},
      {"type": "Image", "color": "#00ff00"}]},
    {"name": "Bar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100]},
      {"type": "Image", "color": "#0000ff"}]}]}
]})";

bool Near(engine::Color32 c, int r, int g, int b) {
  return std::abs(c.r - r) <= 10 && std::abs(c.g - g) <= 10 && std::abs(c.b - b) <= 10;
}

TEST(Screenshot, HeadlessPictureShowsTheSceneAtKnownPixels) {
  const fs::path dir = fs::temp_directory_path() / ("blastyard_shot_" + std::to_string(::getpid()));
  fs::create_directories(dir / "materials");
  std::ofstream(dir / "materials" / "ShotRed.json") << R"({"color": [0, 0, 0, 1], "emissive": [1, 0, 0, 1]})";
  std::ofstream(dir / "shot.json") << kScene;
  const fs::path png = dir / "shot.png";

  // 360 x 640: the canvas scale is 1/3, so the corner square is 100 px and the bar 33 px tall.
  const scenarios::RunResult r =
      scenarios::RunBlastyard("--headless --scene-file " + (dir / "shot.json").string() + " --screenshot " +
                                  png.string() + " --at 0.5 --width 360 --height 640",
                              "BLASTYARD_CONTENT=" + dir.string() + " SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  engine::Result<engine::Picture> shot = engine::Picture::LoadPng(png.string());
  ASSERT_TRUE(shot) << shot.ErrorMessage();
  const engine::Picture& p = shot.Value();
  ASSERT_EQ(p.Width(), 360);
  ASSERT_EQ(p.Height(), 640);

  const struct {
    const char* what;
    int x, y;  ///< rows from the top
    int r, g, b;
  } pixels[] = {
      {"the box's centre", 180, 320, 255, 0, 0}, {"inside the box, off centre", 140, 360, 255, 0, 0},
      {"the corner image", 5, 635, 0, 255, 0},   {"the corner image's inner corner", 95, 545, 0, 255, 0},
      {"the top bar", 180, 10, 0, 0, 255},
  };
  for (const auto& px : pixels) {
    const engine::Color32 c = p.At(px.x, px.y);
    EXPECT_TRUE(Near(c, px.r, px.g, px.b))
        << px.what << ": (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
  }
  // Outside all three: neither red, green nor blue saturated, and opaque (the sky).
  const engine::Color32 sky = p.At(180, 100);
  EXPECT_FALSE(Near(sky, 255, 0, 0) || Near(sky, 0, 255, 0) || Near(sky, 0, 0, 255));
  EXPECT_EQ(sky.a, 255);
  fs::remove_all(dir);
}

}  // namespace
