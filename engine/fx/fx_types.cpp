/*
 * Passes the registry to both effects components, each of which registers its own fields and
 * operations.
 */
#include "engine/fx/fx_types.h"

#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"

namespace engine {

void RegisterFxTypes(TypeRegistry& registry) {
  ParticleEffect::Register(registry);
  PolylineRenderer::Register(registry);
}

}  // namespace engine
