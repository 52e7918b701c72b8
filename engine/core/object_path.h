#pragma once
// Object paths: "/Canvas/EndPanel", "/Enemies/Enemy[1]". Names from a root down; "[k]" picks the k-th of the
// siblings sharing that name. The world's look-up and the loader's references both read them this way.

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class World;

struct PathSegment {
  std::string_view name;
  int index = -1;  ///< "[k]": k-th among siblings of that name; -1 when not given
};

/// The segments of a path; empty parts ("//", a leading "/") are skipped.
[[nodiscard]] std::vector<PathSegment> SplitObjectPath(std::string_view path);
/// The object of `candidates` that `segment` names, or nullptr.
[[nodiscard]] SceneObject* PickByName(const std::vector<SceneObject*>& candidates,
                                      const PathSegment& segment);
/// Walks `segments` from `start` on down the children of `from`; nullptr when one is missing.
[[nodiscard]] SceneObject* WalkChildren(SceneObject* from, const std::vector<PathSegment>& segments,
                                        std::size_t start);
/// Scene roots first, then objects kept across loads.
[[nodiscard]] SceneObject* FindObjectByPath(const World& world, std::string_view path);

}  // namespace engine
