/*
 * Keeps the lists that components join and leave as they are enabled and disabled. They hold bare
 * pointers, so a component must be removed before it is destroyed.
 */
#include "engine/render/render_scene.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {
namespace {
// Adding an item again leaves it at its first place, so a repeat cannot change which light or
// settings is at the front.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

RenderScene& RenderScene::Of(World& world) { return world.System<RenderScene>(); }

void RenderScene::Add(MeshRenderer& renderer) { AddOnce(meshes_, &renderer); }
void RenderScene::Remove(MeshRenderer& renderer) { std::erase(meshes_, &renderer); }
void RenderScene::Add(DirectionalLight& light) { AddOnce(lights_, &light); }
void RenderScene::Remove(DirectionalLight& light) { std::erase(lights_, &light); }
void RenderScene::Add(RenderSettings& settings) { AddOnce(settings_, &settings); }
void RenderScene::Remove(RenderSettings& settings) { std::erase(settings_, &settings); }

}  // namespace engine
