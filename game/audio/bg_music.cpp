#include "game/audio/bg_music.h"

#include "engine/audio/audio_source.h"
#include "engine/base/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/base/saved_keys.h"

namespace game {

engine::Ref<BGMusic> BGMusic::instance;

void BGMusic::OnCreate() {
  if (!instance.Exists()) {
    instance = this;
    GetWorld().DontDestroyOnLoad(&Object());
  } else {
    // The copy a reloaded level brings goes away; the first keeper plays on. Its own source is silenced now,
    // whichever order the two components have, so the music does not restart for the frame before it goes.
    if (engine::AudioSource* copy = GetComponent<engine::AudioSource>()) {
      copy->playOnAwake = false;
      copy->Stop();
    }
    GetWorld().Destroy(&Object());
  }
  CheckMusic();
}

void BGMusic::CheckMusic() {
  engine::AudioSource& source = engine::Require(GetComponent<engine::AudioSource>(), "AudioSource");
  source.SetVolume(saved_keys::BgMusicOff().Read() == 1 ? 0.0f : 1.0f);
}

void BGMusic::Register(engine::TypeRegistry& r) {
  r.Register<BGMusic>(kTypeName).Operation("CheckMusic", &BGMusic::CheckMusic);
}

}  // namespace game
