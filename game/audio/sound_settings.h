#pragma once
// The two sound switches of the settings and pause panels, kept in the preferences ("SoundOff",
// "BgMusicOff"): a change is stored, flushed and applied at once, so it holds through a crash and is heard
// (or not) from the next sound on.

namespace game {

/// Stores the effects' switch and sets the effects' volume from it.
void SetSoundOff(bool off);
/// Stores the music's switch and sets the music's volume from it.
void SetBgMusicOff(bool off);

}  // namespace game
