// The world's scene loads, spawns and clones: the content and the loader live in this folder, above the core,
// so these members of World are defined here. The core only runs a requested load at the end of the frame.

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/loader.h"
#include "engine/scene/template_ref.h"

namespace engine {

// Loading a scene by name or build index looks up its build entry and leaves a closure in
// pendingLoad_. When that closure runs, LoadSceneFile builds the objects and passes them to
// ReplaceScene. LoadSceneText does the same from text, without the deferral. Spawns and clones
// build their subtree at once, finish its construction and return the root, or null when the build
// fails or the root does not survive.
Content& World::GetContent() const { return content_ != nullptr ? *content_ : Content::Default(); }

void World::SetContent(Content* content) { content_ = content; }

void World::LoadScene(std::string_view name) {
  const BuildEntry* entry = GetContent().FindScene(name);
  if (entry == nullptr) {
    LogError("Scene '", name, "' couldn't be loaded because it has not been added to the build list");
    return;
  }
  RequestLoad(entry->path, entry->index);
}

void World::LoadScene(int buildIndex) {
  const BuildEntry* entry = GetContent().SceneAt(buildIndex);
  if (entry == nullptr) {
    LogError("Cannot load scene: build index ", buildIndex, " is not in the build list (",
             GetContent().BuildList().size(), " scenes)");
    return;
  }
  RequestLoad(entry->path, entry->index);
}

// The closure owns its copy of the path, so nothing the caller passed has to outlive the call. A
// second request made before the first has run replaces it.
void World::RequestLoad(std::string path, int buildIndex) {
  pendingLoad_ = [this, path = std::move(path), buildIndex] {
    Status s = LoadSceneFile(path, buildIndex);
    if (!s) LogError("scene load failed: ", s.ErrorMessage());
  };
}

Status World::LoadSceneFile(const std::string& path, int buildIndex) {
  Result<std::vector<SceneObject*>> built = BuildSceneFromFile(*this, path);
  // Returning here keeps ReplaceScene from being reached with a failed build.
  if (!built) return Error{built.ErrorMessage()};
  SceneInfo info;
  info.path = path;
  info.buildIndex = buildIndex;
  // A negative index means the file was not chosen from the build list. The name then comes from
  // the path: "content/scenes/Hexagon.json" gives "Hexagon".
  const BuildEntry* entry = buildIndex >= 0 ? GetContent().SceneAt(buildIndex) : nullptr;
  info.name = entry != nullptr ? entry->name : SceneNameFromPath(path);
  return ReplaceScene(built.Take(), std::move(info));
}

Status World::LoadSceneText(std::string_view json, std::string_view sourceName) {
  Result<std::vector<SceneObject*>> built = BuildSceneFromText(*this, json, sourceName);
  if (!built) return Error{built.ErrorMessage()};
  SceneInfo info;
  info.name = std::string(sourceName);
  return ReplaceScene(built.Take(), std::move(info));
}

SceneObject* World::Spawn(const TemplateRef& templ, SceneObject* parent) {
  return SpawnAt(templ, parent, nullptr, nullptr);
}

SceneObject* World::Spawn(const TemplateRef& templ, const Vec3& position, const Quat& rotation,
                          SceneObject* parent) {
  return SpawnAt(templ, parent, &position, &rotation);
}

// A null position keeps the placement the build gave. Only position is tested, so a caller that
// passes it must pass rotation too.
SceneObject* World::SpawnAt(const TemplateRef& templ, SceneObject* parent, const Vec3* position,
                            const Quat* rotation) {
  Result<SceneObject*> built = BuildFromTemplate(*this, templ, parent);
  if (!built) {
    LogError("Spawn failed: ", built.ErrorMessage());
    return nullptr;
  }
  SceneObject* root = built.Value();
  // Placing the root before construction finishes lets its hooks see the final position.
  if (position != nullptr) root->GetTransform().SetPositionAndRotation(*position, *rotation);
  FinishConstruction(*root);  // its hooks may destroy it again
  return ResolveObject(root->Id()) != nullptr ? root : nullptr;
}

SceneObject* World::Clone(SceneObject& original, SceneObject* parent) {
  Result<SceneObject*> built = BuildClone(*this, original, parent);
  if (!built) {
    LogError("Clone failed: ", built.ErrorMessage());
    return nullptr;
  }
  SceneObject* root = built.Value();
  FinishConstruction(*root);
  // As in SpawnAt, a copy destroyed by its own hooks comes back as null.
  return ResolveObject(root->Id()) != nullptr ? root : nullptr;
}

}  // namespace engine
