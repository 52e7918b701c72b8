/*
 * Turns a textual path into segments and follows them from a root object down through transform
 * children. Each level collects its candidates and lets PickByName choose among them, so roots and
 * children follow the same name and index rules.
 */
#include "engine/core/object_path.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

// The segment names are views into `path`, so its text must outlive the result.
std::vector<PathSegment> SplitObjectPath(std::string_view path) {
  std::vector<PathSegment> out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    PathSegment seg{part, -1};
    if (part.back() == ']') {
      const std::size_t open = part.rfind('[');
      if (open != std::string_view::npos) {
        int k = 0;
        // "Enemy[1]" becomes name "Enemy" with index 1. Brackets that are empty or hold a
        // non-digit, as in "Enemy[x]", stay part of the name.
        bool digits = open + 1 < part.size() - 1;
        for (std::size_t i = open + 1; i + 1 < part.size(); ++i) {
          if (part[i] < '0' || part[i] > '9')
            digits = false;
          else
            k = k * 10 + (part[i] - '0');
        }
        if (digits) seg = {part.substr(0, open), k};
      }
    }
    out.push_back(seg);
  }
  return out;
}

SceneObject* PickByName(const std::vector<SceneObject*>& candidates, const PathSegment& segment) {
  int seen = 0;
  for (SceneObject* o : candidates) {
    if (o->Name() != segment.name) continue;
    // Without an index the first match wins, the same as "[0]".
    if (segment.index < 0 || seen == segment.index) return o;
    ++seen;
  }
  return nullptr;
}

// With no segments left from `start` on, the result is `from` itself.
SceneObject* WalkChildren(SceneObject* from, const std::vector<PathSegment>& segments, std::size_t start) {
  SceneObject* o = from;
  for (std::size_t i = start; i < segments.size() && o != nullptr; ++i) {
    std::vector<SceneObject*> children;
    for (Transform* t : o->GetTransform().Children()) children.push_back(&t->Owner());
    o = PickByName(children, segments[i]);
  }
  return o;
}

SceneObject* FindObjectByPath(const World& world, std::string_view path) {
  const std::vector<PathSegment> segs = SplitObjectPath(path);
  if (segs.empty()) return nullptr;
  SceneObject* root = PickByName(world.Roots(), segs[0]);
  // Only the first segment decides between the two lists. Once a scene root matches, a missing
  // child gives nullptr without trying the persistent roots.
  if (root == nullptr) root = PickByName(world.PersistentRoots(), segs[0]);
  return root != nullptr ? WalkChildren(root, segs, 1) : nullptr;
}

}  // namespace engine
