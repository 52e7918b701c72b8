/*
 * Writes a switch, saves it, then has the live singleton's CheckMusic read it back, so the write
 * comes first.
 */
#include "game/audio/sound_settings.h"

#include "engine/prefs/preferences.h"
#include "game/audio/bg_music.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"

namespace game {

void SetSoundOff(bool off) {
  saved_keys::SoundOff().Write(off ? 1 : 0);
  engine::PlayerPrefs().Save();
  // Without a live manager the value is only stored, until OnFirstFrame reads it.
  if (SoundManager* sounds = SoundManager::soundManager.Get()) sounds->CheckMusic();
}

void SetBgMusicOff(bool off) {
  saved_keys::BgMusicOff().Write(off ? 1 : 0);
  engine::PlayerPrefs().Save();
  if (BGMusic* music = BGMusic::instance.Get()) music->CheckMusic();
}

}  // namespace game
