#include "engine/registration.h"

#include "engine/core/type_registry.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
  static bool done = false;
  if (done) return;
  done = true;
  // Each engine area registers its components here, one line per area.
  (void)registry;
}

}  // namespace engine
