#pragma once
// PauseMenu: the back key and the pause. Escape (or the system's back gesture) closes the panel that is open,
// by pressing that panel's own close control, and otherwise pauses running play with a small pause panel
// (resume, restart, the sound and music switches). Play is running in a level from the start of the match to
// its outcome, and in the training from its first frame until its completion panel shows. Play also pauses by
// itself when the window loses the player's attention (focus lost, minimised, sent to the background), as a
// phone game does. Enter or Space presses Play (on the main menu, or the training's completion panel) and
// resumes from the pause panel.
//
// A pause stops game time (the world's time scale goes to 0): physics, sequences, tweens and delayed calls
// wait; input and the UI keep working. The time scale is put back on resume, on restart and if the component
// goes away, so a paused world never outlives its scene.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
class TypeRegistry;
}  // namespace engine

namespace game {

class PauseMenu : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PauseMenu";

  engine::Ref<engine::SceneObject> pausePanel;  ///< hidden at scene start
  /// The close controls of the panels the back key closes, most on top first; the first one shown is pressed.
  std::vector<engine::Ref<engine::Button>> backButtons;
  engine::Ref<engine::Button>
      playButton;                        ///< pressed by Enter or Space while it shows and no panel covers it
  engine::Ref<engine::Image> soundIcon;  ///< the pause panel's sound switch icon; may be empty
  engine::Ref<engine::Image> musicIcon;  ///< the pause panel's music switch icon; may be empty
  /// The switches' icons for each setting, as the stored settings stand.
  engine::AssetRef<engine::Sprite> soundOnSprite;
  engine::AssetRef<engine::Sprite> soundOffSprite;
  engine::AssetRef<engine::Sprite> musicOnSprite;
  engine::AssetRef<engine::Sprite> musicOffSprite;

  void OnFrame() override;
  void OnDestroy() override;

  /// Pauses play that is running (not before a match starts, not after its outcome, not once the training
  /// is complete); a click.
  void Pause();
  /// Back to play; a click.
  void Resume();
  /// Unpauses, then restarts: a level as its end screen's restart does, a scene without one (the training)
  /// by a fresh load of the active scene.
  void Restart();
  /// The sound and music switches of the pause panel: the settings panel's handlers where the scene has
  /// them (so both panels agree), else the stored settings directly; then the icons.
  void ToggleSound();
  void ToggleBgMusic();

  [[nodiscard]] bool IsPaused() const { return paused_; }
  /// A match under way, or the training before its completion panel.
  [[nodiscard]] bool PlayRunning() const;

  static void Register(engine::TypeRegistry& r);

 private:
  /// Escape or back: the open panel closes, else the match pauses (or resumes).
  void Back();
  void ShowIcons();
  void Unpause();

  bool paused_ = false;
  float scaleBefore_ = 1;  ///< the time scale the pause replaced
};

}  // namespace game
