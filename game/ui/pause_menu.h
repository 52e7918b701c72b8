#pragma once
// PauseMenu: the back key and the pause. Escape (or the system's back gesture) closes the panel that is open,
// by pressing that panel's own close control, and otherwise pauses a running match with a small pause panel
// (resume, restart, the sound and music switches). The match also pauses by itself when the window loses
// the player's attention (focus lost, minimised, sent to the background), as a phone game does. Enter or
// Space presses Play on the main menu and resumes from the pause panel.
//
// A pause stops game time (the world's time scale goes to 0): physics, sequences, tweens and delayed calls
// wait; input and the UI keep working. The time scale is put back on resume, on restart and if the component
// goes away, so a paused world never outlives its scene.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class PauseMenu : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PauseMenu";

  engine::Ref<engine::SceneObject> pausePanel;  ///< hidden at scene start
  /// The close controls of the panels the back key closes, most on top first; the first one shown is pressed.
  std::vector<engine::Ref<engine::Button>> backButtons;
  engine::Ref<engine::Button> playButton;  ///< pressed by Enter or Space on the main menu
  engine::Ref<engine::Image> soundIcon;    ///< the pause panel's sound switch icon; may be empty
  engine::Ref<engine::Image> musicIcon;    ///< the pause panel's music switch icon; may be empty

  void OnFrame() override;
  void OnDestroy() override;

  /// Pauses a match that is running (not before the start, not after the outcome); a click.
  void Pause();
  /// Back to the match; a click.
  void Resume();
  /// Unpauses, then restarts the level as the end screen's restart does.
  void Restart();
  /// The sound and music switches of the pause panel: the settings handlers, then the icons.
  void ToggleSound();
  void ToggleBgMusic();

  [[nodiscard]] bool IsPaused() const { return paused_; }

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
