#include "game/hazards/hexagon.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/missing_reference.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void Hexagon::OnFirstFrame() { StartSequence(PlatformFall(), "PlatformFall"); }

engine::Sequence Hexagon::PlatformFall() {
  while (static_cast<int>(AllPlatforms.size()) > limitedPlatforms) {
    co_await engine::Seconds{waiting_Time};
    if (isFlickeringOrFalling) continue;
    // The list may have changed during the wait (content or a test edits it); draw from what is there now.
    const int count = static_cast<int>(AllPlatforms.size());
    if (count <= limitedPlatforms || count == 0) break;
    const int i = engine::Random::Global().Range(0, count);
    engine::Ref<engine::SceneObject> chosen = AllPlatforms[static_cast<std::size_t>(i)];
    // Removed before the tile's first step runs, so a missing tile (logged by that step) is not drawn again.
    AllPlatforms.erase(AllPlatforms.begin() + i);
    StartSequence(FlickerAndFall(chosen), "FlickerAndFall");
  }
}

engine::Sequence Hexagon::FlickerAndFall(engine::Ref<engine::SceneObject> platform) {
  isFlickeringOrFalling = true;
  engine::Ref<engine::MeshRenderer> renderer =
      &engine::Require(platform->GetComponent<engine::MeshRenderer>(), "MeshRenderer on the tile");
  // A tile may use one material per submesh (sides and top); the warning colours all of them.
  const std::vector<engine::AssetRef<engine::Material>> ownMaterials = renderer->materials;
  const std::size_t slots = std::max<std::size_t>(ownMaterials.size(), 1);
  const double flickerEnd = GetWorld().Time() + flickerDuration;

  while (GetWorld().Time() < flickerEnd) {
    renderer->materials.assign(slots, RedMat);
    co_await engine::Seconds{flickerInterval};
    renderer->materials = ownMaterials;
    co_await engine::Seconds{flickerInterval};
  }

  const engine::Vec3 start = platform->GetTransform().Position();
  const engine::Vec3 end = start - engine::Vec3{0, kFallDepth, 0};
  float elapsed = 0;
  do {
    const float t = std::clamp(elapsed / kFallDuration, 0.0f, 1.0f);
    platform->GetTransform().SetPosition(start + (end - start) * t);
    elapsed += GetWorld().DeltaTime();
    co_await engine::NextFrame{};
  } while (elapsed < kFallDuration);

  platform->GetTransform().SetPosition(end);
  isFlickeringOrFalling = false;
}

void Hexagon::Register(engine::TypeRegistry& r) {
  r.Register<Hexagon>(kTypeName)
      .Field("AllPlatforms", &Hexagon::AllPlatforms)
      .Field("waiting_Time", &Hexagon::waiting_Time)
      .Field("limitedPlatforms", &Hexagon::limitedPlatforms)
      .Field("RedMat", &Hexagon::RedMat)
      .Field("flickerDuration", &Hexagon::flickerDuration)
      .Field("flickerInterval", &Hexagon::flickerInterval)
      .Field("isFlickeringOrFalling", &Hexagon::isFlickeringOrFalling);
}

}  // namespace game
