#pragma once
// Registers the effects area's components: ParticleEffect and PolylineRenderer.

namespace engine {

class TypeRegistry;

void RegisterFxTypes(TypeRegistry& registry);

}  // namespace engine
