#pragma once
// BGMusic: the music keeper. The first one survives scene loads, so the music runs on when a level restarts;
// the copy that comes with a reloaded scene destroys its own object. The clip and looping are the audio
// source's content on the same object.

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class BGMusic : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BGMusic";

  /// The first one wins and survives scene loads.
  static engine::Ref<BGMusic> instance;

  void OnCreate() override;
  /// Applies "BgMusicOff": exactly 1 sets the music source's volume to 0, anything else to 1.
  void CheckMusic();

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
