#pragma once
// What a world has to draw in 3D: the mesh renderers, directional lights and render settings that are enabled
// on active objects. Each adds itself here when it is enabled and leaves when it is disabled (destruction and
// deactivation disable first), so the renderer never walks the scene to find them. Particles and polylines
// keep their list in the effects system and canvases and indicators theirs in the UI system, the areas they
// belong to; the renderer reads all of them.
//
// The lists keep enabling order. A world has one sun and one set of render settings; with several enabled,
// the one enabled first is used.

#include <vector>

#include "engine/core/engine_system.h"

namespace engine {

class DirectionalLight;
class MeshRenderer;
class RenderSettings;

class RenderScene final : public EngineSystem {
 public:
  explicit RenderScene(World& world) : EngineSystem(world) {}
  [[nodiscard]] static RenderScene& Of(World& world);

  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  void Add(DirectionalLight& light);
  void Remove(DirectionalLight& light);
  void Add(RenderSettings& settings);
  void Remove(RenderSettings& settings);

  [[nodiscard]] const std::vector<MeshRenderer*>& MeshRenderers() const { return meshes_; }
  /// The sun, or nullptr for the default light.
  [[nodiscard]] const DirectionalLight* Light() const { return lights_.empty() ? nullptr : lights_.front(); }
  /// The settings, or nullptr for the defaults.
  [[nodiscard]] const RenderSettings* Settings() const {
    return settings_.empty() ? nullptr : settings_.front();
  }

 private:
  std::vector<MeshRenderer*> meshes_;
  std::vector<DirectionalLight*> lights_;
  std::vector<RenderSettings*> settings_;
};

}  // namespace engine
