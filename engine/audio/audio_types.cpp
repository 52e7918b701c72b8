#include "engine/audio/audio_types.h"

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_recipe.h"
#include "engine/core/type_registry.h"
#include "engine/scene/content.h"

namespace engine {
namespace {

Result<std::shared_ptr<const AudioClip>> LoadSound(Content& content, std::string_view name) {
  // Sound names are plain names: no path may leave the sounds folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    return Error{"sound name \"" + std::string(name) + "\" is not a plain name"};
  }
  const std::string file = "sounds/" + std::string(name) + ".json";
  Result<std::shared_ptr<const JsonDocument>> doc = LoadJsonDocument(content.Root() + "/" + file, file);
  if (!doc) return Error{"sound \"" + std::string(name) + "\": " + doc.ErrorMessage()};
  Result<SoundRecipe> recipe = SoundRecipe::Parse(*doc.Value());
  if (!recipe) return Error{recipe.ErrorMessage()};
  // Read and checked now, rendered when first played or ahead of that by the content's deferred work.
  return std::make_shared<const AudioClip>(recipe.Value().Clip(std::string(name), file));
}

}  // namespace

void RegisterAudioTypes(TypeRegistry& registry) {
  Content::RegisterAssetKind<AudioClip>("sound", LoadSound, "sounds",
                                        [](const AudioClip& clip) { (void)clip.Samples(); });
  AudioSource::Register(registry);
}

}  // namespace engine
