#pragma once
// Builds scene objects from content JSON in two phases: create every object and component and set plain
// fields, then resolve references once everything exists. Nothing comes alive here: the caller finishes
// construction (World::FinishConstruction) when the whole build succeeded. A file that does not parse, an
// unknown component type or field, or a value of the wrong type fails the build with "file:line: object path:
// Type.field: message"; a reference that cannot be resolved logs an error and stays empty. The format is
// described in content/README.md.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/json.h"

namespace engine {

class Content;
class SceneObject;
class World;
struct TemplateRef;

[[nodiscard]] Result<std::vector<SceneObject*>> BuildSceneFromFile(World& world, const std::string& path);
/// Reads and parses a scene file ahead of its load by BuildSceneFromFile, with every template it names (and
/// those they name), into `content`'s caches. It touches nothing else, so it may run on another thread while
/// nothing else uses `content`. What fails is left for the load to report.
void ParseSceneAhead(Content& content, const std::string& path);
[[nodiscard]] Result<std::vector<SceneObject*>> BuildSceneFromText(World& world, std::string_view json,
                                                                   std::string_view source);
[[nodiscard]] Result<SceneObject*> BuildFromTemplate(World& world, const TemplateRef& templ,
                                                     SceneObject* parent);
/// A copy of a live subtree through the registry: inner references point into the copy, outer ones are kept.
[[nodiscard]] Result<SceneObject*> BuildClone(World& world, SceneObject& original, SceneObject* parent);

/// The subtree as a template node: every registered component with every field. References inside the subtree
/// are written as paths from it ("/" is the root itself), references outside as external ids.
[[nodiscard]] Json SaveObject(SceneObject& root);

/// "content/scenes/Hexagon.json" -> "Hexagon".
[[nodiscard]] std::string SceneNameFromPath(const std::string& path);

}  // namespace engine
