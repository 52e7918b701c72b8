#pragma once
// Scripted input (--script FILE): one timed command a line, `<seconds> <verb> <args>`, the seconds counted on
// the run's clock (game time that a pause does not stop, so a script can pause the match and resume it):
//
//   # the menu, then a walk to the right and a throw
//   0.5  tap /Canvas/MainMenu/Play
//   2.0  stick 1 0          held until the next stick line
//   3.2  stick 0 0          releases (a release after moving throws)
//   9.0  ad skip            how the next rewarded video ends: complete | skip | fail-load | fail-show
//   12   key escape         a press and release of escape | back | return | space
//   40   quit
//
// A # at the start of a word starts a comment to the end of the line; blank lines are ignored, as is a
// byte-order mark. Times never go down. A line that does not read is an error naming its line number; the app
// then exits with the usage code 2. A script longer than kMaxScriptBytes, or a folder, is refused.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/ads_service.h"
#include "engine/base/result.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/key.h"

namespace app {

inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

struct ScriptCommand {
  enum class Verb { Tap, Stick, Ad, Key, Quit };
  double time = 0;  ///< s of the run's clock (World::UnscaledTime) at which it runs
  Verb verb = Verb::Quit;
  std::string path;                                    ///< tap: the object path
  engine::Vec2 stick{0};                               ///< stick: the direction, each axis in -1..1
  engine::AdOutcome ad = engine::AdOutcome::Complete;  ///< ad: how the next video ends
  engine::Key key = engine::Key::Escape;               ///< key: the key pressed
  int line = 0;                                        ///< 1-based, for messages
};

class Script {
 public:
  /// Reads a script's text; `source` names it in messages ("run.txt:4: ...").
  [[nodiscard]] static engine::Result<Script> Parse(std::string_view text, const std::string& source);
  [[nodiscard]] static engine::Result<Script> Load(const std::string& path);

  [[nodiscard]] const std::vector<ScriptCommand>& Commands() const { return commands_; }

 private:
  std::vector<ScriptCommand> commands_;
};

/// Plays a script into a world: before each frame, every command that is due runs, in file order. A held
/// stick is held again after a scene load (the new scene's joystick is another object); a key pressed in one
/// frame is released before the next.
class ScriptPlayer final : public engine::WorldObserver {
 public:
  ScriptPlayer(engine::World& world, Script script);
  ~ScriptPlayer() override;
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  /// Runs the commands due at the world's present time.
  void BeforeFrame();
  /// A `quit` line has run.
  [[nodiscard]] bool QuitRequested() const { return quit_; }
  [[nodiscard]] bool Finished() const { return next_ >= script_.Commands().size(); }
  /// Told of every `ad` line as it runs (a replay recorder).
  void SetAdObserver(std::function<void(engine::AdOutcome)> observer) { onAd_ = std::move(observer); }

  void OnSceneLoaded(const std::string& name, int buildIndex) override;

 private:
  void Run(const ScriptCommand& c);

  engine::World& world_;
  Script script_;
  std::size_t next_ = 0;
  std::optional<engine::Vec2> held_;  ///< the stick direction being held
  std::vector<engine::Key> pressed_;  ///< keys pressed by the last frame's lines, released before the next
  bool quit_ = false;
  std::function<void(engine::AdOutcome)> onAd_;
};

}  // namespace app
