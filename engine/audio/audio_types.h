#pragma once

namespace engine {
class TypeRegistry;
/// AudioSource, and the "sound" asset kind: AudioClip, synthesised from content/sounds/<name>.json.
void RegisterAudioTypes(TypeRegistry& registry);
}  // namespace engine
