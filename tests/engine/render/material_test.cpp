/*
 * Checks how material JSON turns into values a shader can use, and how mesh components pick their
 * materials and sizes from scene text. The first three tests call the parser and the loader
 * directly, with no scene. The last registers two parsed materials in the world's content, loads a
 * scene that refers to them by name, and reads the components back by object path.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/content.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

TEST(Material, ParsesFieldsAndKeepsValuesTheShaderCanUse) {
  // An alpha of 0x80 is 128/255, about 0.5. In emissive, 2 drops to 1 and -1 rises to 0, while a
  // rimPower of 1000 comes back as 16.
  Result<Material> m = Material::Parse(
      R"({"color": "#ff000080", "emissive": [2, -1, 0.5, 1], "rimColor": [1, 1, 1, 0.5], "rimPower": 1000})",
      "Glow", "materials/Glow.json");
  ASSERT_TRUE(m) << m.ErrorMessage();
  EXPECT_EQ(m.Value().name, "Glow");
  EXPECT_FLOAT_EQ(m.Value().color.r, 1.0f);
  EXPECT_TRUE(m.Value().Transparent());
  EXPECT_EQ(m.Value().emissive, (Color{1, 0, 0.5f, 1})) << "colours clamped to [0, 1]";
  EXPECT_FLOAT_EQ(m.Value().rimPower, 16.0f);
}

// Broken syntax must name the file, a bad field must name that field.
TEST(Material, BadFilesAreErrorsNamingTheFile) {
  const struct {
    const char* what;
    const char* json;
    const char* message;
  } cases[] = {
      {"syntax", R"({"color": )", "materials/X.json"},
      {"unknown field", R"({"colour": "#ffffff"})", "colour"},
      {"wrong type", R"({"rimPower": "high"})", "rimPower"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Result<Material> m = Material::Parse(c.json, "X", "materials/X.json");
    ASSERT_FALSE(m);
    EXPECT_NE(m.ErrorMessage().find(c.message), std::string::npos) << m.ErrorMessage();
  }
}

// The backslash counts too, since Windows treats it as a separator.
TEST(Material, LoaderRefusesNamesThatLeaveTheFolder) {
  Content content("/nonexistent");
  for (const char* name : {"", "../scenes/Hexagon", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Material::Load(content, name));
  }
}

TEST(MeshRenderer, ContentNamesMaterialsPerSubmeshAndBadSizesStayFinite) {
  testing::SceneRunner run;
  Result<Material> a = Material::Parse(R"({"color": "#00ff00"})", "TestTop", "t");
  Result<Material> b = Material::Parse(R"({"color": "#0000ff"})", "TestSide", "t");
  run.GetWorld().GetContent().AddAsset<Material>("TestTop", std::make_shared<const Material>(a.Take()));
  run.GetWorld().GetContent().AddAsset<Material>("TestSide", std::make_shared<const Material>(b.Take()));
  // The list puts TestSide first, so submesh 0 gets it whatever the order of registration.
  ASSERT_TRUE(run.GetWorld().LoadSceneText(R"({"objects": [
    {"name": "Tile", "position": [1, 2, 3], "components": [{"type": "MeshRenderer", "mesh": "HexPrism",
       "size": [2, 1e30, -4], "materials": ["TestSide", "TestTop"]}]},
    {"name": "Pill", "components": [{"type": "MeshRenderer", "mesh": "Capsule", "size": [0.5, 2, 0.5]}]}]})"));
  const MeshRenderer* tile = run.Get<MeshRenderer>("/Tile");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->MaterialFor(0)->name, "TestSide");
  EXPECT_EQ(tile->MaterialFor(1)->name, "TestTop");
  EXPECT_EQ(tile->MaterialFor(7)->name, "TestTop") << "past the list: the last material";
  EXPECT_EQ(tile->SafeSize(), Vec3(2, MeshRenderer::kMaxSize, 0));
  // Column 3 of a glm matrix holds the translation.
  EXPECT_EQ(Vec3(tile->ModelMatrix()[3]), Vec3(1, 2, 3));

  const MeshRenderer* pill = run.Get<MeshRenderer>("/Pill");
  ASSERT_NE(pill, nullptr);
  // The height is kept as a percentage of the width: 2 / 0.5 = 4, so 400.
  EXPECT_EQ(pill->Key().capsuleHeight, 400) << "two metres tall, half a metre wide";
  EXPECT_EQ(pill->MaterialFor(0), nullptr);
  // The mesh is already 4 units tall for a width of 1, so scaling y by the width gives 4 * 0.5 =
  // 2; scaling by 2 would count the height twice.
  EXPECT_FLOAT_EQ(pill->ModelMatrix()[1][1], 0.5f) << "the capsule mesh carries its height";
}

}  // namespace
}  // namespace engine
