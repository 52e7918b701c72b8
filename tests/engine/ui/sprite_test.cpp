// Sprite recipes: what they draw, what they refuse, and that every recipe in content/sprites reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/type_registry.h"
#include "engine/registration.h"
#include "engine/scene/content.h"
#include "engine/scene/json_document.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite_recipe.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

TEST(SpriteRecipe, DrawsAntialiasedLayersAndCuts) {
  const Json recipe = Json::parse(R"({"size": [40, 20], "layers": [
    {"shape": "circle", "center": [10, 10], "radius": 8, "color": "#ff0000"},
    {"shape": "circle", "center": [10, 10], "radius": 3, "cut": true},
    {"shape": "roundedRect", "min": [24, 4], "max": [36, 16], "radius": 2, "color": [0, 0, 1, 0.5]}]})");
  auto sprite = SpriteRecipe::Rasterize(recipe, "Test");
  ASSERT_TRUE(sprite.Ok()) << sprite.ErrorMessage();
  const Sprite& s = *sprite.Value();
  EXPECT_EQ(s.Width(), 40);
  EXPECT_EQ(s.Pixels().size(), 40u * 20u * 4u);
  // Row 0 is the top: recipe y = 10 is row 9 or 10; the ring of the circle is opaque red, its cut centre
  // clear.
  EXPECT_EQ(s.PixelAt(10 + 5, 9), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(s.PixelAt(10, 9).a, 0);
  EXPECT_EQ(s.PixelAt(0, 0).a, 0);
  EXPECT_EQ(s.PixelAt(30, 10), (Color32{0, 0, 255, 128}));
  // The circle's rim is partly covered: antialiased, neither clear nor opaque somewhere along the edge.
  bool partial = false;
  for (int x = 0; x < 20; ++x) {
    const int a = s.PixelAt(x, 9).a;
    partial = partial || (a > 0 && a < 255);
  }
  EXPECT_TRUE(partial);
  EXPECT_EQ(s.PixelAt(-1, 500), (Color32{0, 0, 0, 0}));  // outside the image
}

TEST(SpriteRecipe, MalformedRecipesAreRefusedWithTheirPlace) {
  struct Case {
    const char* recipe;
    const char* message;
  };
  const Case cases[] = {
      {R"([1, 2])", "a sprite recipe is an object"},
      {R"({"size": [0, 10], "layers": []})", "\"size\""},
      {R"({"size": [5000, 10], "layers": []})", "\"size\""},
      {R"({"size": [10.5, 10], "layers": []})", "\"size\""},
      {R"({"size": [8, 8]})", "\"layers\""},
      {R"({"size": [8, 8], "layers": [{"shape": "blob"}]})", "layers[0]: unknown shape \"blob\""},
      {R"({"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4]}]})", "missing \"radius\""},
      {R"({"size": [8, 8], "layers": [{"shape": "polygon", "points": [[0, 0], [1, 1]]}]})", "\"points\""},
      {R"({"size": [8, 8], "layers": [{"shape": "star", "center": [4, 4], "outer": 4, "inner": 2, "points": 1000}]})",
       "\"points\""},
      {R"({"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4], "radius": 1e300}]})",
       "out of range"},
      {R"({"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4], "radius": 2, "color": "red"}]})",
       "\"color\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    auto sprite = SpriteRecipe::Rasterize(Json::parse(c.recipe), "Bad");
    ASSERT_FALSE(sprite.Ok());
    EXPECT_NE(sprite.ErrorMessage().find(c.message), std::string::npos) << sprite.ErrorMessage();
  }
  // From a file, the error also names the file and the line.
  auto doc = ParseJsonDocument(
      "{\"size\": [8, 8], \"layers\": [\n{\"shape\": \"ring\", \"center\": [4, 4], \"radius\": 2,\n"
      "\"width\": \"wide\"}]}",
      "sprites/Bad.json");
  ASSERT_TRUE(doc.Ok()) << doc.ErrorMessage();
  auto fromFile = SpriteRecipe::Rasterize(*doc.Value(), "Bad");
  ASSERT_FALSE(fromFile.Ok());
  EXPECT_NE(fromFile.ErrorMessage().find("sprites/Bad.json:3: layers[0]: \"width\" is a number"),
            std::string::npos)
      << fromFile.ErrorMessage();

  Content content("/nonexistent");
  EXPECT_FALSE(SpriteRecipe::Load(content, "../secrets").Ok());
  EXPECT_FALSE(SpriteRecipe::Load(content, "Missing").Ok());
}

TEST(SpriteRecipe, EveryContentRecipeReadsAndDrawsSomething) {
  Content& content = Content::Default();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(content.Root() + "/sprites")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    auto sprite = SpriteRecipe::Load(content, name);
    ASSERT_TRUE(sprite.Ok()) << sprite.ErrorMessage();
    int opaque = 0;
    for (std::size_t i = 3; i < sprite.Value()->Pixels().size(); i += 4)
      opaque += sprite.Value()->Pixels()[i] > 0;
    EXPECT_GT(opaque, 0);
    ++count;
  }
  EXPECT_GT(count, 0);
}

// Start-up reads every recipe but paints a sprite only when something first asks for its pixels, or when
// the app runs the content's deferred work after its first frame, on another thread, maybe while the
// renderer asks for the same sprite.
TEST(SpriteRecipe, PaintsOnceOnFirstUseWhicheverThreadAsksFirst) {
  RegisterEngineTypes(TypeRegistry::Global());  // the sprite asset kind
  Content content(Content::Default().Root());
  const char* const names[] = {"LevelHexagon", "Coin", "LevelTraffic", "WheelDial"};
  for (const char* name : names) ASSERT_TRUE(content.FindAsset<Sprite>(name).Ok()) << name;
  const Sprite& lazy = *content.FindAsset<Sprite>("LevelHexagon").Value();
  EXPECT_FALSE(lazy.Painted());
  EXPECT_EQ(lazy.Width(), 512);  // the size is known before the painting
  EXPECT_EQ(lazy.Height(), 384);

  std::vector<std::function<void()>> jobs = content.DeferredWork();
  EXPECT_EQ(jobs.size(), std::size(names));  // one per sprite read, none for anything else
  std::thread worker([&jobs] {
    for (const std::function<void()>& job : jobs) job();
  });
  const std::vector<std::uint8_t>& pixels = lazy.Pixels();  // races the worker for this one
  worker.join();
  EXPECT_TRUE(lazy.Painted());
  auto fresh = SpriteRecipe::Load(content, "LevelHexagon");
  ASSERT_TRUE(fresh.Ok());
  EXPECT_EQ(pixels, fresh.Value()->Pixels()) << "painted once, whoever painted it";
  for (const char* name : names) EXPECT_TRUE(content.FindAsset<Sprite>(name).Value()->Painted()) << name;

  // A painter that makes the wrong number of bytes leaves the sprite transparent at its size, with an error.
  LogCapture log;
  const Sprite broken("Broken", 4, 2, Sprite::Painter([] { return std::vector<std::uint8_t>(3, 255); }));
  EXPECT_EQ(broken.Pixels(), std::vector<std::uint8_t>(4 * 2 * 4, 0));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite \"Broken\": its painter made 3 bytes"));
}

TEST(RichTextLabel, SpriteTagShowsTheInlineSpriteAfterTheText) {
  testing::SceneRunner run(
      R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Price", "components": [{"type": "RectTransform"},
      {"type": "RichTextLabel", "text": "Use", "fontSize": 40, "sprites": ["Coin"]}]}]}]})");
  auto* label = run.Get<RichTextLabel>("/Canvas/Price");
  label->SetText("Buy 500<sprite=0>");
  EXPECT_EQ(label->Text(), "Buy 500<sprite=0>");  // kept as the game set it
  EXPECT_EQ(label->PlainText(), "Buy 500");
  const std::vector<TextRun> runs = label->Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Buy 500");
  EXPECT_EQ(runs[1].kind, TextRun::Kind::Sprite);
  ASSERT_NE(runs[1].sprite, nullptr);
  EXPECT_EQ(runs[1].sprite->Name(), "Coin");
  EXPECT_FLOAT_EQ(runs[1].x, 7 * TextLabel::kAdvance * 40);  // right after the seven characters
  EXPECT_FLOAT_EQ(label->PreferredWidth(), runs[1].x + 40);

  // A tag naming a sprite the set lacks draws nothing there and warns; a malformed tag is plain text.
  label->SetText("Unlock 1000<sprite=3>");
  EXPECT_EQ(label->Runs().back().sprite, nullptr);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Warning, "<sprite=3> has no sprite"));
  label->SetText("a<sprite=x>b<sprite=0");
  EXPECT_EQ(label->PlainText(), "a<sprite=x>b<sprite=0");
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace engine
