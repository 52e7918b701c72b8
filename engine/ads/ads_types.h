/*
 * Declares the registration entry point; a forward declaration of TypeRegistry is enough.
 */
#pragma once

namespace engine {
class TypeRegistry;
void RegisterAdsTypes(TypeRegistry& registry);
}  // namespace engine
