#pragma once

namespace engine {

class TypeRegistry;

/// RigidBody, the colliders and the joints, with their content fields.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
