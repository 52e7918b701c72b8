#pragma once
// Registers the animation area: the Animator component and the clip and animator asset kinds
// (content/clips/<name>.json, content/animators/<name>.json).

namespace engine {

class TypeRegistry;

void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace engine
