// Drawables register themselves: what the renderer will draw is exactly what is enabled on active objects, in
// the order it was enabled, through activation, disabling and destruction.
#include "engine/render/render_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/render/directional_light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

// Joins the object names with single spaces in list order, so one string comparison checks both
// membership and order. An empty list gives an empty string.
template <class T>
std::string Names(const std::vector<T*>& list) {
  std::string out;
  for (const T* c : list) out += (out.empty() ? "" : " ") + c->Object().Name();
  return out;
}

TEST(RenderScene, ListsWhatIsEnabledOnActiveObjectsInEnablingOrder) {
  SceneRunner run(R"({"objects": [
    {"name": "Group", "children": [
      {"name": "A", "components": [{"type": "MeshRenderer"}]},
      {"name": "Line", "components": [{"type": "PolylineRenderer", "points": [[0, 0, 0], [1, 0, 0]]}]},
      {"name": "Fx", "components": [{"type": "ParticleEffect"}]},
      {"name": "Arrow", "components": [{"type": "OffScreenIndicator"}]}]},
    {"name": "B", "components": [{"type": "MeshRenderer"}]},
    {"name": "Sun", "components": [{"type": "DirectionalLight"}]},
    {"name": "Moon", "components": [{"type": "DirectionalLight"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]}]})");
  World& world = run.GetWorld();
  const RenderScene& scene = RenderScene::Of(world);
  const FxSystem& fx = FxSystem::Of(world);
  const UiSystem& ui = UiSystem::Of(world);
  // The expected state after one step; an empty string means that nothing is listed, or that there
  // is no light.
  struct Expect {
    const char* after;
    const char* meshes;
    const char* lines;
    const char* effects;
    const char* indicators;
    const char* light;
  };
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.after);
    EXPECT_EQ(Names(scene.MeshRenderers()), e.meshes);
    EXPECT_EQ(Names(fx.Polylines()), e.lines);
    EXPECT_EQ(Names(fx.Effects()), e.effects);
    EXPECT_EQ(Names(ui.Indicators()), e.indicators);
    EXPECT_EQ(scene.Light() != nullptr ? scene.Light()->Object().Name() : "", e.light);
  };
  // Both lights are enabled here, but Light() returns a single one, the Sun.
  check({"load", "A B", "Line", "Fx", "Arrow", "Sun"});

  // Only the parent is switched off, yet the components of its children must leave every list.
  run.Find("/Group")->SetActive(false);
  check({"group off", "B", "", "", "", "Sun"});
  // Coming back does not restore the old place: A registers again behind B, which stayed enabled
  // throughout.
  run.Find("/Group")->SetActive(true);
  check({"group on again: enabled last", "B A", "Line", "Fx", "Arrow", "Sun"});

  // This time the components are disabled while their objects stay active, and the Moon takes over
  // as the light.
  run.Get<DirectionalLight>("/Sun")->SetEnabled(false);
  run.Get<MeshRenderer>("/Group/A")->SetEnabled(false);
  check({"sun and A disabled", "B", "Line", "Fx", "Arrow", "Moon"});

  // Hidden enters through its object's activation. B leaves with its whole object, whereas Line
  // loses just its component, so both forms of Destroy are covered.
  run.Find("/Hidden")->SetActive(true);
  world.Destroy(run.Find("/B"));
  world.Destroy(run.Get<PolylineRenderer>("/Group/Line"));
  // A frame runs before the check, so the result does not depend on destruction taking effect at
  // once.
  run.Frames(1);
  check({"B and the line destroyed, Hidden shown", "Hidden", "", "Fx", "Arrow", "Moon"});
  EXPECT_EQ(run.ErrorCount(), 0);
}

}  // namespace
}  // namespace engine
