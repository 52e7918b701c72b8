// The renderer on real GL (offscreen driver): pictures of tiny scenes checked at known pixels.
// Built only where the build has the GL renderer (not with BLASTYARD_HEADLESS_ONLY).
#ifdef BLASTYARD_HAS_GL
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/content.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/gl_context.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

// A camera at z = -5 looking along +z at the origin, 540 x 960 like the phone.
constexpr const char* kCamera = R"(
  {"name": "Main Camera", "position": [0, 0, -5], "components": [{"type": "CameraBrain", "blendTime": 0}]},
  {"name": "Cam", "position": [0, 0, -5], "components": [{"type": "VirtualCamera", "fieldOfView": 40}]})";

void AddMaterial(World& world, const std::string& name, const char* json) {
  Result<Material> m = Material::Parse(json, name, name);
  ASSERT_TRUE(m) << m.ErrorMessage();
  world.GetContent().AddAsset<Material>(name, std::make_shared<const Material>(m.Take()));
}

// The last two children of a canvas: a small green swatch in the bottom-left corner and a white label along
// the top.
constexpr const char* kSwatchAndLabel = R"(
  {"name": "Swatch", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [60, 60]},
    {"type": "Image", "color": "#00ff00"}]},
  {"name": "Label", "components": [
    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120]},
    {"type": "TextLabel", "text": "Wa", "fontSize": 100, "color": "#ffffff"}]})";

bool Near(Color32 c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::string Describe(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    renderer_ = std::make_unique<Renderer>(false);
    ASSERT_TRUE(renderer_->Ok());
  }
  /// Loads the scene (after the materials were added) and renders one frame of the real loop.
  Picture Shoot(SceneRunner& run, const std::string& objects, int width = 540, int height = 960) {
    Status s = run.GetWorld().LoadSceneText(R"({"objects": [)" + objects + "]}", "test");
    EXPECT_TRUE(s) << s.ErrorMessage();
    run.GetWorld().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    run.Frames(2);  // the brain publishes its view during the frame
    renderer_->Render(run.GetWorld(), width, height);
    return renderer_->ReadPicture();
  }
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RendererTest, BoxInFrontOfTheCameraFillsTheCentreAndTheUiImageItsCorner) {
  SceneRunner run;
  // Black base and pure emissive red: the box's pixels read (255, 0, 0) whatever the light does.
  AddMaterial(run.GetWorld(), "TestGlowRed", R"({"color": [0, 0, 0, 1], "emissive": [1, 0, 0, 1]})");
  const Picture p = Shoot(run, std::string(kCamera) + R"(,
    {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [1.5, 1.5, 1.5],
                                    "materials": ["TestGlowRed"]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Corner", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]},
        {"type": "Image", "color": "#00ff00"}]}]})");
  ASSERT_EQ(p.Width(), 540);
  ASSERT_EQ(p.Height(), 960);
  EXPECT_TRUE(Near(p.At(270, 480), 255, 0, 0)) << Describe(p.At(270, 480));
  // 200 reference units at 0.5 px each: the bottom-left 100 x 100 pixels (rows from the top in the picture).
  EXPECT_TRUE(Near(p.At(10, 950), 0, 255, 0)) << Describe(p.At(10, 950));
  EXPECT_TRUE(Near(p.At(90, 870), 0, 255, 0)) << Describe(p.At(90, 870));
  EXPECT_FALSE(Near(p.At(110, 850), 0, 255, 0)) << "the image is larger than its rectangle";
  // Away from the box and the image: the sky, bluish and opaque.
  const Color32 sky = p.At(270, 40);
  EXPECT_GT(sky.b, sky.r) << Describe(sky);
  EXPECT_EQ(sky.a, 255);
  EXPECT_TRUE(run.Log().Entries().empty() || run.ErrorCount() == 0) << run.Log().Dump();
}

TEST_F(RendererTest, FacesShadeFlatAndAMissingMaterialDrawsDefaultGrey) {
  SceneRunner run;
  // A black sky, white sun and grey ambient: every lit pixel is the box, and grey stays grey.
  const Picture p = Shoot(run, std::string(kCamera) + R"(,
    {"name": "Look", "components": [{"type": "RenderSettings", "skyTopColor": "#000000", "skyHorizonColor": "#000000",
                                     "skyBottomColor": "#000000", "ambientColor": "#333333"}]},
    {"name": "Light", "rotation": [50, -30, 0], "components": [
      {"type": "DirectionalLight", "color": "#ffffff", "shadows": false}]},
    {"name": "Box", "rotation": [-30, 45, 0], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "materials": ["NoSuchMaterial"]}]})");
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "NoSuchMaterial"));
  std::set<int> shades;
  for (int y = 0; y < p.Height(); y += 3) {
    for (int x = 0; x < p.Width(); x += 3) {
      const Color32 c = p.At(x, y);
      if (c.r + c.g + c.b == 0) continue;
      ASSERT_TRUE(std::abs(c.r - c.g) <= 1 && std::abs(c.g - c.b) <= 1) << "default grey: " << Describe(c);
      shades.insert(c.r / 4);
    }
  }
  // Three faces show, each one flat shade (edges blend a few more at most).
  EXPECT_GE(shades.size(), 3u);
  EXPECT_LE(shades.size(), 12u);
}

TEST_F(RendererTest, FramesDrawnIntoTheWindowMatchTheOffscreenOnes) {
  // The test context's window is 64 x 64: a lit, shadowed box on a floor, a blended label and a HUD square.
  std::string why;
  const SdlWindow* window = testing::GlContext::Get(why);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->HasDepth()) << "the window's framebuffer has no depth buffer";
  SceneRunner run;
  AddMaterial(run.GetWorld(), "TestOrange", R"({"color": "#ff8020"})");
  const Picture offscreen = Shoot(run, std::string(kCamera) + R"(,
    {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
    {"name": "Floor", "position": [0, -1.2, 2], "components": [
      {"type": "MeshRenderer", "mesh": "Box", "size": [8, 0.2, 8], "materials": ["TestOrange"]}]},
    {"name": "Box", "rotation": [-30, 45, 0], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Corner", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [40, 40]},
        {"type": "Image", "color": "#00ff0080"}]},
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]},
        {"type": "TextLabel", "text": "Wa", "fontSize": 40, "color": "#ffffff"}]}]})",
                                  64, 64);
  renderer_->SetOutput(Renderer::Output::Window);
  renderer_->Render(run.GetWorld(), 64, 64);
  const Picture windowed = renderer_->ReadPicture();
  renderer_->SetOutput(Renderer::Output::Offscreen);
  ASSERT_EQ(windowed.Width(), 64);
  ASSERT_EQ(windowed.Height(), 64);
  int differing = 0, colours = 0;
  std::set<int> seen;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Color32 a = offscreen.At(x, y), b = windowed.At(x, y);
      differing += !Near(a, b.r, b.g, b.b, 1);
      seen.insert(a.r / 32 * 64 + a.g / 32 * 8 + a.b / 32);
    }
  }
  colours = static_cast<int>(seen.size());
  EXPECT_EQ(differing, 0);
  EXPECT_GE(colours, 5) << "the scene shows sky, floor, box, shadow and UI";
}

TEST_F(RendererTest, AWindowsFirstFrameDrawsTheSkyAsTheLaterOnesDo) {
  // The first frame in a window draws the sky with the UI's program; the next ones with its own. The two
  // agree within a step of 255 everywhere, the sky's gradient and what stands in front of it included.
  std::string why;
  ASSERT_NE(testing::GlContext::Get(why), nullptr) << why;
  SceneRunner run;
  Status s = run.GetWorld().LoadSceneText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
    {"name": "Box", "position": [0, -0.6, 0], "rotation": [-30, 45, 0], "components": [
      {"type": "MeshRenderer", "mesh": "Box"}]}]})",
                                          "test");
  ASSERT_TRUE(s) << s.ErrorMessage();
  run.GetWorld().SetScreenSize({64, 64});
  run.Frames(2);
  Renderer fresh(false);
  ASSERT_TRUE(fresh.Ok());
  fresh.SetOutput(Renderer::Output::Window);
  fresh.Render(run.GetWorld(), 64, 64);
  const Picture first = fresh.ReadPicture();
  fresh.Render(run.GetWorld(), 64, 64);
  const Picture second = fresh.ReadPicture();
  int differing = 0;
  std::set<int> skyRows;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Color32 a = first.At(x, y), b = second.At(x, y);
      differing += !Near(a, b.r, b.g, b.b, 1) || a.a != b.a;
    }
    skyRows.insert(second.At(0, y).r * 65536 + second.At(0, y).g * 256 + second.At(0, y).b);
  }
  EXPECT_EQ(differing, 0) << "first " << Describe(first.At(32, 2)) << ", second "
                          << Describe(second.At(32, 2));
  EXPECT_GE(skyRows.size(), 8u) << "the sky's left column is a gradient";
}

TEST_F(RendererTest, TheSkysFewRowsFollowItsGradientWithinAStep) {
  // The sky's rows are as tall as its gradient allows: every pixel, by the horizon's bend too, is within a
  // step of 255 of the colour worked out exactly for its view direction. Looking level (the horizon across
  // the middle), a little up and down.
  const RenderSettings sky;
  for (const float pitch : {0.0f, -25.0f, 30.0f}) {
    SCOPED_TRACE("pitch " + std::to_string(pitch));
    SceneRunner run;
    const std::string rotation = R"(, "rotation": [)" + std::to_string(pitch) + ", 0, 0]";
    const Picture p =
        Shoot(run,
              R"({"name": "Main Camera", "position": [0, 0, -5])" + rotation +
                  R"(, "components": [{"type": "CameraBrain", "blendTime": 0}]},
      {"name": "Cam", "position": [0, 0, -5])" +
                  rotation + R"(, "components": [{"type": "VirtualCamera", "fieldOfView": 60}]})",
              90, 160);
    CameraView view = run.GetWorld().LiveView().value_or(CameraView{});
    view.aspect = 90.0f / 160.0f;
    int off = 0;
    for (int y = 0; y < p.Height(); ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        const Vec3 d =
            SafeNormalize(view.ViewportToWorld({(x + 0.5f) / 90, 1 - (y + 0.5f) / 160, 1}) - view.position);
        const Color& toward = d.y >= 0 ? sky.skyTopColor : sky.skyBottomColor;
        const float t = std::pow(std::abs(d.y), 0.6f);
        auto exact = [&](float horizon, float end) {
          return static_cast<int>(std::lround((horizon + (end - horizon) * t) * 255));
        };
        const Color32 c = p.At(x, y);
        off += !Near(c, exact(sky.skyHorizonColor.r, toward.r), exact(sky.skyHorizonColor.g, toward.g),
                     exact(sky.skyHorizonColor.b, toward.b), 1);
      }
    }
    EXPECT_EQ(off, 0);
  }
}

TEST_F(RendererTest, PictureIsTheSizeAskedAndClampedWhenAbsurd) {
  const struct {
    int width, height, expectWidth, expectHeight;
  } cases[] = {
      {540, 960, 540, 960},  // the phone's portrait
      {97, 33, 97, 33},      // odd sizes: no row padding in the read-back
      {0, -4, 1, 1},         // nothing sensible: one pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SceneRunner run;
    renderer_->Render(run.GetWorld(), c.width, c.height);
    const Picture p = renderer_->ReadPicture();
    EXPECT_EQ(p.Width(), c.expectWidth);
    EXPECT_EQ(p.Height(), c.expectHeight);
  }
}

TEST_F(RendererTest, AHundredTilesOfOneMeshAreOneInstancedDraw) {
  SceneRunner run;
  AddMaterial(run.GetWorld(), "TestTileA", R"({"color": "#808080"})");
  AddMaterial(run.GetWorld(), "TestTileB", R"({"color": "#a0a0a0"})");
  std::string objects = kCamera;
  for (int i = 0; i < 100; ++i) {
    objects +=
        R"(, {"name": "Tile", "position": [)" + std::to_string(i % 10 - 5) + ", -2, " +
        std::to_string(i / 10) +
        R"(], "components": [{"type": "MeshRenderer", "mesh": "HexPrism", "size": [1, 0.3, 1], "materials": [")" +
        (i % 2 == 0 ? "TestTileA" : "TestTileB") + R"("]}]})";
  }
  (void)Shoot(run, objects);
  const Renderer::Stats& s = renderer_->LastStats();
  EXPECT_EQ(s.meshInstances, 100);
  // The sky, the tiles' shadow pass and their colour pass: materials ride with the instances.
  EXPECT_EQ(s.drawCalls, 3);
}

TEST_F(RendererTest, MeshesOutOfEveryShadowSkipTheLookUpWithoutChangingThePicture) {
  // From the second frame on, what no caster can reach is drawn without the shadow look-up. Casters of every
  // kind over a floor of tiles (whose top shares its submesh with the unlit bottom), a slab lying on a tile,
  // a plank tilted toward the light, a lower tile partly under an upper one, a pole whose long shadow
  // crosses a tile to the next, a box out by the map's edge: a receiver wrongly left out loses its shadow,
  // and the two frames differ.
  SceneRunner run;
  AddMaterial(run.GetWorld(), "TestTop", R"({"color": "#e0c040"})");
  AddMaterial(run.GetWorld(), "TestSide", R"({"color": "#806020"})");
  std::string objects = R"(
    {"name": "Main Camera", "position": [0, 7, -7], "rotation": [45, 0, 0],
     "components": [{"type": "CameraBrain", "blendTime": 0}]},
    {"name": "Cam", "position": [0, 7, -7], "rotation": [45, 0, 0],
     "components": [{"type": "VirtualCamera", "fieldOfView": 50}]},
    {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight", "shadowDistance": 12}]},
    {"name": "Ball", "position": [-1, 1.5, 0], "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]},
    {"name": "Limb", "position": [1.5, 0.8, -0.5], "rotation": [0, 30, 90],
     "components": [{"type": "MeshRenderer", "mesh": "Capsule", "size": [0.4, 1.6, 0.4]}]},
    {"name": "Plank", "position": [0.5, 0.6, 2], "rotation": [0, 0, -25],
     "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [2, 0.1, 0.8]}]},
    {"name": "Crate", "position": [0.5, 1.6, 2], "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [0.5, 0.5, 0.5]}]},
    {"name": "Slab", "position": [-0.4, 0.1, -1.2], "rotation": [0, 20, 0],
     "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [0.6, 0.2, 0.6]}]},
    {"name": "Low", "position": [-1.2, -0.9, -4.6], "components": [{"type": "MeshRenderer", "mesh": "HexPrism",
      "size": [2, 0.6, 2], "materials": ["TestSide", "TestTop"]}]},
    {"name": "Pole", "position": [3.3, 1.5, -0.8], "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
      "size": [0.15, 3, 0.15]}]},
    {"name": "Far", "position": [9, 0.5, 8], "components": [{"type": "MeshRenderer", "mesh": "Box"}]})";
  for (int i = 0; i < 25; ++i) {
    objects += R"(, {"name": "Tile", "position": [)" + std::to_string((i % 5 - 2) * 1.8 + (i / 5 % 2) * 0.9) +
               ", -0.3, " + std::to_string((i / 5 - 2) * 1.6) +
               R"(], "components": [{"type": "MeshRenderer", "mesh": "HexPrism", "size": [2, 0.6, 2],
                  "materials": ["TestSide", "TestTop"]}]})";
  }
  const Picture first = Shoot(run, objects);
  EXPECT_EQ(renderer_->LastStats().unshadowedInstances, 0) << "the first frame compiles one mesh program";
  renderer_->Render(run.GetWorld(), 540, 960);
  const Picture second = renderer_->ReadPicture();
  const Renderer::Stats& s = renderer_->LastStats();
  EXPECT_GT(s.unshadowedInstances, 10) << "most tiles' tops are out of every shadow";
  EXPECT_LT(s.unshadowedInstances, s.meshInstances);
  int differing = 0, shaded = 0;
  for (int y = 0; y < second.Height(); ++y) {
    for (int x = 0; x < second.Width(); ++x) {
      const Color32 a = first.At(x, y), b = second.At(x, y);
      differing += !Near(a, b.r, b.g, b.b, 1);
      // The tops' colour in shadow: dimmer than lit, the same hue.
      shaded += b.r > 60 && b.r < 150 && b.b < 40 && b.g * 10 > b.r * 6;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(shaded, 500) << "shadows fall on the tiles";
}

TEST_F(RendererTest, LargePlainPanelsDrawWithoutTheTextureAndLookTheSame) {
  // From the third frame on, a plain rectangle the size of a panel is a draw of its own without the texture,
  // and so is a panel's stretched middle of one colour; small ones stay with the text. A dimmed backdrop
  // over a box, a card, a label and a small swatch.
  SceneRunner run;
  AddMaterial(run.GetWorld(), "TestGlowRed", R"({"color": [0, 0, 0, 1], "emissive": [1, 0, 0, 1]})");
  // A nine-slice panel, 16 x 16 texels with a 4-texel rim, whose stretched middle is one colour.
  std::vector<std::uint8_t> texels(16 * 16 * 4);
  for (int i = 0; i < 16 * 16; ++i) {
    const int x = i % 16, y = i / 16;
    const bool rim = x < 3 || x > 12 || y < 3 || y > 12;
    const std::uint8_t texel[4] = {static_cast<std::uint8_t>(rim ? 250 : 40), 90,
                                   static_cast<std::uint8_t>(rim ? 10 : 200),
                                   static_cast<std::uint8_t>(rim ? 255 : 200)};
    std::copy(texel, texel + 4, texels.begin() + i * 4);
  }
  run.GetWorld().GetContent().AddAsset<Sprite>(
      "TestPanel", std::make_shared<const Sprite>("TestPanel", 16, 16, std::move(texels), Vec4(4)));
  const std::string objects = std::string(kCamera) + R"(,
    {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [1.5, 1.5, 1.5],
                                    "materials": ["TestGlowRed"]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Backdrop", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
        {"type": "Image", "color": "#10182090"}]},
      {"name": "Card", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [800, 1000],
         "anchoredPosition": [0, -600]},
        {"type": "Image", "sprite": "TestPanel", "color": "#ffffffe0"}]},
    )" + std::string(kSwatchAndLabel) +
                              "]}";
  const Picture first = Shoot(run, objects);
  const int firstDraws = renderer_->LastStats().uiDraws;
  renderer_->Render(run.GetWorld(), 540, 960);
  renderer_->Render(run.GetWorld(), 540, 960);
  const Picture third = renderer_->ReadPicture();
  // The backdrop leaves the glyphs' draw, the card's middle comes after its rim: one more draw.
  EXPECT_EQ(renderer_->LastStats().uiDraws, firstDraws + 1);
  int differing = 0;
  for (int y = 0; y < third.Height(); ++y) {
    for (int x = 0; x < third.Width(); ++x) {
      const Color32 a = first.At(x, y), b = third.At(x, y);
      differing += !Near(a, b.r, b.g, b.b, 1);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Near(third.At(270, 480), 120, 14, 18, 2))
      << "the box under the backdrop: " << Describe(third.At(270, 480));
}

TEST_F(RendererTest, AnOpaquePictureOverTheWholeWindowHidesWhatIsUnderItWithoutDrawingIt) {
  // A full-screen video over a match: the box, the sky and the card under it are not drawn at all, and the
  // picture is the one without them. A cover a step short of opaque, or of the window, hides nothing.
  auto scene = [](bool under, const std::string& coverColor, const std::string& coverSize) {
    const std::string box = R"(,
      {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [1.5, 1.5, 1.5],
                                      "materials": ["TestGlowRed"]}]})";
    const std::string card = R"(
        {"name": "Card", "components": [
          {"type": "RectTransform", "anchorMin": [0.2, 0.2], "anchorMax": [0.8, 0.8]},
          {"type": "Image", "color": "#ff00ffe0"}]},)";
    return std::string(kCamera) + (under ? box : "") + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           (under ? card : "") + R"(
        {"name": "Cover", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": )" +
           coverSize + R"(},
          {"type": "Image", "color": ")" +
           coverColor + R"("}]},
        )" +
           std::string(kSwatchAndLabel) + "]}";
  };
  // Three frames each from a renderer of its own, so that both sides draw with the same programs.
  auto shoot = [](const std::string& objects, Renderer::Stats* stats) {
    SceneRunner run;
    AddMaterial(run.GetWorld(), "TestGlowRed", R"({"color": [0, 0, 0, 1], "emissive": [1, 0, 0, 1]})");
    Status s = run.GetWorld().LoadSceneText(R"({"objects": [)" + objects + "]}", "test");
    EXPECT_TRUE(s) << s.ErrorMessage();
    run.GetWorld().SetScreenSize({540, 960});
    run.Frames(2);
    Renderer renderer(false);
    for (int i = 0; i < 3; ++i) renderer.Render(run.GetWorld(), 540, 960);
    *stats = renderer.LastStats();
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    return renderer.ReadPicture();
  };
  Renderer::Stats bare, covered;
  const Picture without = shoot(scene(false, "#203040", "[0, 0]"), &bare);
  const Picture with = shoot(scene(true, "#203040", "[0, 0]"), &covered);
  EXPECT_EQ(covered.meshInstances, 0);
  EXPECT_EQ(covered.drawCalls, covered.uiDraws) << "only the cover and what lies over it";
  EXPECT_EQ(covered.uiDraws, bare.uiDraws);
  int differing = 0;
  for (int y = 0; y < with.Height(); ++y) {
    for (int x = 0; x < with.Width(); ++x) differing += with.At(x, y) != without.At(x, y);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Near(with.At(270, 480), 0x20, 0x30, 0x40, 0)) << Describe(with.At(270, 480));
  EXPECT_TRUE(Near(with.At(10, 950), 0, 255, 0, 0))
      << "what lies over the cover: " << Describe(with.At(10, 950));

  // The scene is drawn under either; the rim the second leaves shows it.
  Renderer::Stats faint, inset;
  shoot(scene(true, "#203040fe", "[0, 0]"), &faint);
  EXPECT_EQ(faint.meshInstances, 1) << "a step short of opaque";
  const Picture rim = shoot(scene(true, "#203040", "[-4, -4]"), &inset);
  EXPECT_EQ(inset.meshInstances, 1) << "a pixel short of the window";
  EXPECT_FALSE(Near(rim.At(0, 0), 0x20, 0x30, 0x40, 0)) << Describe(rim.At(0, 0));
}

TEST_F(RendererTest, TextParticlesAndPolylinesShowTheirColours) {
  SceneRunner run;
  const Picture p = Shoot(run, std::string(kCamera) + R"(,
    {"name": "Glow", "position": [0, 0.2, 0], "components": [{"type": "ParticleEffect", "speed": [0, 0],
        "lifetime": [10, 10], "bursts": [{"time": 0, "count": 1}], "startSize": [1.2, 1.2], "startColor": "#00ffff",
        "endColor": "#00ffff"}]},
    {"name": "Arc", "components": [{"type": "PolylineRenderer", "width": 0.3, "color": "#ffff00",
                                    "points": [[-1, -1.5, 0], [0, -1.2, 0], [1, -1.5, 0]]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "sizeDelta": [1000, 300]},
        {"type": "TextLabel", "text": "WWWW", "fontSize": 200, "color": "#ff00ff"}]}]})");
  int magenta = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 540; ++x) magenta += Near(p.At(x, y), 255, 0, 255, 20);
  }
  EXPECT_GT(magenta, 2000) << "the label's glyphs";
  int yellow = 0;
  for (int y = 600; y < 800; ++y) {
    for (int x = 0; x < 540; ++x) yellow += Near(p.At(x, y), 255, 255, 0, 40);
  }
  EXPECT_GT(yellow, 500) << "the arc's strip";
  EXPECT_EQ(renderer_->LastStats().particles, 1);
  EXPECT_TRUE(Near(p.At(270, 460), 0, 255, 255, 30)) << "the particle's centre: " << Describe(p.At(270, 460));
}

// World-space canvases are seen through the test camera: at 5 m a metre spans 480 / (5 tan 20 deg) px.
constexpr const char* kBlackSky = R"(
  {"name": "Look", "components": [{"type": "RenderSettings", "skyTopColor": "#000000", "skyHorizonColor": "#000000",
                                   "skyBottomColor": "#000000"}]})";

/// A world-space canvas of `size` canvas units at one hundredth of a metre each, with its children.
std::string WorldPanel(const std::string& name, const std::string& transform, const std::string& size,
                       const std::string& children) {
  return R"(, {"name": ")" + name + R"(", )" + transform + R"(, "scale": [0.01, 0.01, 0.01], "components": [
      {"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": )" +
         size + R"(}], "children": [)" + children + "]}";
}

/// A child stretched over its whole canvas.
std::string Stretched(const std::string& name, const std::string& graphic) {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, )" +
         graphic + "]}";
}

TEST_F(RendererTest, WorldCanvasesProjectThroughTheCameraNearestOnTopUnderTheHud) {
  SceneRunner run;
  const float pxPerMetre = 480.0f / (5.0f * std::tan(20.0f * kDeg2Rad));
  // A 1 m x 0.2 m bar from x = 0 to 1 at y = 1, a quarter full; two squares at the left, the nearer listed
  // first; a word below; and a HUD strip down the right edge of the window over the bar's right end.
  const std::string scene =
      std::string(kCamera) + "," + kBlackSky +
      WorldPanel("Bar", R"("position": [0.5, 1, 0])", "[100, 20]",
                 Stretched("Back", R"({"type": "Image", "color": "#203040"})") + "," +
                     Stretched("Fill", R"({"type": "Image", "color": "#ff0000", "fillMethod": "Horizontal",
                                          "fillOrigin": "Left", "fillAmount": 0.25})")) +
      WorldPanel("Near", R"("position": [-0.5, 0, -1])", "[60, 60]",
                 Stretched("Square", R"({"type": "Image", "color": "#ffff00"})")) +
      WorldPanel("Far", R"("position": [-0.5, 0, 2])", "[100, 100]",
                 Stretched("Square", R"({"type": "Image", "color": "#00ffff"})")) +
      WorldPanel(
          "Word", R"("position": [0.3, -1, 0])", "[100, 40]",
          Stretched("Label", R"({"type": "TextLabel", "text": "WWW", "fontSize": 30, "color": "#ffffff"})")) +
      R"(, {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Strip", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 1000]},
          {"type": "Image", "color": "#00ff00"}]}]})";
  const Picture p = Shoot(run, scene);
  ASSERT_EQ(run.ErrorCount(), 0) << run.Log().Dump();

  // The bar's left end lands where the UI's own conversion puts it (rows of the picture run from the top).
  const std::optional<Vec2> left = UiSystem::Of(run.GetWorld()).WorldToScreen({0, 1, 0});
  ASSERT_TRUE(left.has_value());
  EXPECT_NEAR(left->x, 270, 0.5f);
  EXPECT_NEAR(left->y, 480 + pxPerMetre, 0.5f);
  const int row = static_cast<int>(std::lround(960 - left->y));
  const int barHalfHeight = static_cast<int>(0.1f * pxPerMetre);
  struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"the fill's quarter", 270 + static_cast<int>(0.2f * pxPerMetre), row, 255, 0, 0},
      {"the backing past the fill", 270 + static_cast<int>(0.3f * pxPerMetre), row, 0x20, 0x30, 0x40},
      {"the backing near its end", 270 + static_cast<int>(0.6f * pxPerMetre), row, 0x20, 0x30, 0x40},
      {"left of the bar", 270 - 8, row, 0, 0, 0},
      {"above the bar", 350, row - barHalfHeight - 6, 0, 0, 0},
      {"below the bar", 350, row + barHalfHeight + 6, 0, 0, 0},
      {"the HUD strip over the bar's right end", 520, row, 0, 255, 0},
      // The near square (4 m away) covers the far one (7 m) though it was listed first.
      {"the near square", 105, 480, 255, 255, 0},
      {"the far square beside it", 250, 480, 0, 255, 255},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_TRUE(Near(p.At(probe.x, probe.y), probe.r, probe.g, probe.b, 16))
        << Describe(p.At(probe.x, probe.y));
  }
  // The word's glyphs are inside its 1 m x 0.4 m panel, centred at (0.3, -1).
  int inside = 0, outside = 0;
  for (int y = 600; y < 960; ++y) {
    for (int x = 0; x < 540; ++x) {
      if (!Near(p.At(x, y), 255, 255, 255, 60)) continue;
      const float wx = (x + 0.5f - 270) / pxPerMetre, wy = (480 - y - 0.5f) / pxPerMetre;
      (std::abs(wx - 0.3f) <= 0.51f && std::abs(wy + 1) <= 0.21f ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 200) << "the label's glyphs";
  EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, WorldCanvasesHideBehindMeshesInFrontAndCoverMeshesBehind) {
  SceneRunner run;
  AddMaterial(run.GetWorld(), "TestGlowRed", R"({"color": [0, 0, 0, 1], "emissive": [1, 0, 0, 1]})");
  AddMaterial(run.GetWorld(), "TestGlowGreen", R"({"color": [0, 0, 0, 1], "emissive": [0, 1, 0, 1]})");
  // A 2 m x 0.2 m bar 7 m from the camera, a red box 5 m away in front of its middle, a green box 9 m away
  // behind its right part, and a small HUD square in the window's centre.
  const std::string scene = std::string(kCamera) + "," + kBlackSky + R"(,
    {"name": "Front", "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [0.5, 0.5, 0.5],
                                      "materials": ["TestGlowRed"]}]},
    {"name": "Back", "position": [0.6, 0, 4], "components": [{"type": "MeshRenderer", "mesh": "Box",
                                      "size": [0.4, 0.6, 0.4], "materials": ["TestGlowGreen"]}]})" +
                            WorldPanel("Bar", R"("position": [0, 0, 2])", "[200, 20]",
                                       Stretched("Back", R"({"type": "Image", "color": "#2040ff"})")) +
                            R"(, {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dot", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [40, 40]},
          {"type": "Image", "color": "#ffffff"}]}]})";
  const Picture p = Shoot(run, scene);
  ASSERT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  // At 7 m a metre spans about 188 px, at 5 m about 264 px (the boxes' near faces a little more).
  struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"the bar's left end, nothing in front", 110, 480, 0x20, 0x40, 0xff},
      {"the box in front of the bar's middle", 230, 480, 255, 0, 0},
      {"the bar over the box behind it", 370, 480, 0x20, 0x40, 0xff},
      {"the box behind, above the bar", 370, 440, 0, 255, 0},
      {"the HUD over the box in front", 270, 480, 255, 255, 255},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_TRUE(Near(p.At(probe.x, probe.y), probe.r, probe.g, probe.b, 16))
        << Describe(p.At(probe.x, probe.y));
  }
}

TEST_F(RendererTest, WorldElementWithACornerBehindTheCameraIsSkipped) {
  SceneRunner run;
  // Behind the camera altogether, and a 10 m panel turned edge-on that reaches from 5 m behind to 5 m ahead:
  // projected, its far corners would fling it across the window.
  const Picture p = Shoot(
      run, std::string(kCamera) + "," + kBlackSky +
               WorldPanel("Behind", R"("position": [0, 0, -8])", "[100, 100]",
                          Stretched("Square", R"({"type": "Image", "color": "#ffffff"})")) +
               WorldPanel("Across", R"("position": [0.3, 0, -5], "rotation": [0, 90, 0])", "[1000, 100]",
                          Stretched("Square", R"({"type": "Image", "color": "#ffffff"})")));
  ASSERT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  int lit = 0;
  for (int y = 0; y < p.Height(); y += 2) {
    for (int x = 0; x < p.Width(); x += 2) lit += p.At(x, y).r > 8;
  }
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(renderer_->LastStats().uiDraws, 0);
}

TEST_F(RendererTest, ScreenshotIsWrittenAtTheAskedGameTime) {
  SceneRunner run;
  RenderSystem& rs = RenderSystem::Of(run.GetWorld());
  rs.SetRenderer(std::move(renderer_), RenderSystem::Mode::ScreenshotsOnly);
  run.GetWorld().SetScreenSize({90, 160});
  const std::string path = (std::filesystem::temp_directory_path() / "blastyard_render_test.png").string();
  std::filesystem::remove(path);
  rs.RequestScreenshot(path, 0.5);
  run.AdvanceSeconds(0.45);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(rs.RenderedThisFrame()) << "headless worlds render only for a screenshot";
  run.AdvanceSeconds(0.1);
  ASSERT_TRUE(rs.ScreenshotResult().has_value());
  EXPECT_TRUE(*rs.ScreenshotResult()) << rs.ScreenshotResult()->ErrorMessage();
  Result<Picture> back = Picture::LoadPng(path);
  ASSERT_TRUE(back) << back.ErrorMessage();
  EXPECT_EQ(back.Value().Width(), 90);
  EXPECT_EQ(back.Value().Height(), 160);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine

#endif  // BLASTYARD_HAS_GL
