#pragma once
// Replays: `--record FILE` writes what a run started from (seed, first scene, screen size, the preferences)
// and every input the world took, with its frame; `--replay FILE` plays that back headless, so the match
// runs again as it ran, a windowed session's included. A text file, one item a line:
//
//   blastyard-replay 1
//   seed 1234
//   pref int 500 "Coins"              the store as the run found it (a float as its bit pattern)
//   scene Hexagon                     or: scene-file "path/to/scene.json"
//   size 540 960                      the screen in pixels at the first load
//   dt 0 0.016666666666666666         frame time from this frame on (a window's changes every frame)
//   p 12 -1 down 270 480              pointer: frame, id, down|move|up|cancel, x, y (window pixels, y up)
//   k 12 10 down                      key: frame, key number, down|up
//   s 12 0.5 -1                       gamepad stick
//   focus 12 0                        the window lost (0) or gained (1) the player's attention
//   h 12 b 0.70710677 0 "/Canvas/Joystick"   scripted joystick hold before (b) or during (l) the frame;
//   h 12 b release "/Canvas/Joystick"        "release" ends it
//   ad 12 skip                        how the next rewarded video ends
//   z 300 1080 1920                   the screen changed size before this frame
//   q 40                              a query (the bot's) settled the physics world's pending changes
//                                     before this frame
//   end 3600                          the run ended after this many frames
//
// Each frame's lines are flushed once the frame is done, so a run that crashes leaves a replay up to the
// crash; without an `end` line a replay runs as a headless run would.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ads/ads_service.h"
#include "engine/base/result.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/prefs/pref_table.h"

namespace engine {
class Preferences;
}

namespace app {

inline constexpr std::size_t kMaxReplayBytes = std::size_t{64} << 20;

struct ReplayItem {
  enum class Kind { Pointer, Key, Stick, Focus, Hold, Ad, Size, Settle };
  Kind kind = Kind::Pointer;
  std::uint64_t frame = 0;
  bool inFrame = false;  ///< a hold made during the frame (at a scene load), not before it
  engine::PointerEvent pointer;
  engine::Key key = engine::Key::W;
  bool flag = false;      ///< key: down; focus: focused; hold: released
  engine::Vec2 value{0};  ///< stick, hold direction, screen size
  std::string path;       ///< hold: the joystick's object
  engine::AdOutcome ad = engine::AdOutcome::Complete;
};

struct Replay {
  std::uint64_t seed = 0;
  std::string scene;      ///< a scene of the build list, or
  std::string sceneFile;  ///< a scene file
  int width = 0;
  int height = 0;
  std::vector<std::pair<std::string, engine::PrefValue>> prefs;
  std::vector<std::pair<std::uint64_t, double>> frameTimes;  ///< (first frame, dt), frames rising
  std::vector<ReplayItem> items;                             ///< frames never going down
  std::optional<std::uint64_t> end;

  /// Reads a replay's text; `source` names it in messages ("r.txt:4: ...").
  [[nodiscard]] static engine::Result<Replay> Parse(std::string_view text, const std::string& source);
  [[nodiscard]] static engine::Result<Replay> Load(const std::string& path);
};

/// Writes a replay of the run it watches.
class Recorder final : public engine::WorldObserver, public engine::InputSystem::Listener {
 public:
  Recorder() = default;
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Opens `path` for writing (replacing it); false with `error` set when it cannot.
  [[nodiscard]] bool Open(const std::string& path, std::string& error);
  /// Writes the header (seed, the store's values) and starts watching the world, before its first load.
  /// `sceneFile`: the --scene-file the run loads first, if any.
  void Attach(engine::World& world, const engine::Preferences& prefs, const std::string& sceneFile);
  void Detach();

  /// Before frame `world.FrameCount()`, with the frame time it will run.
  void BeginFrame(double dt);
  /// Everything the app does from here on happens during the frame.
  void FrameStarts();
  /// The script set how the next rewarded video ends.
  void NoteAd(engine::AdOutcome outcome);
  /// The run is over: writes the `end` line.
  void Finish();

  [[nodiscard]] bool Failed() const { return !failure_.empty(); }
  [[nodiscard]] const std::string& FailureMessage() const { return failure_; }

  void OnSceneLoaded(const std::string& name, int buildIndex) override;
  void OnInputApplied(const engine::InputSystem::Batch& batch) override;
  void OnJoystickHold(const engine::SceneObject& joystick, std::optional<engine::Vec2> direction) override;

 private:
  void Line(const std::string& text);
  void Flush();

  struct FileCloser {
    void operator()(std::FILE* f) const {
      if (f != nullptr) std::fclose(f);
    }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  std::string failure_;
  std::string sceneFile_;
  engine::World* world_ = nullptr;
  std::uint64_t frame_ = 0;
  bool inFrame_ = false;
  bool sceneWritten_ = false;
  bool finished_ = false;
  std::optional<double> lastDt_;
  engine::Vec2 lastSize_{0};
  std::optional<std::pair<std::string, std::optional<engine::Vec2>>> lastHold_;
  std::uint64_t settles_ = 0;  ///< the physics world's count when the frame's drivers started
};

/// Plays a replay into a world: the recorded frame times and, before each frame, the inputs of that frame.
class ReplayPlayer final : public engine::WorldObserver {
 public:
  ReplayPlayer(engine::World& world, Replay replay);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// The replay's starting store.
  [[nodiscard]] std::unique_ptr<engine::Preferences> MakePreferences() const;
  /// Before frame `world.FrameCount()`: applies its inputs and returns its frame time.
  [[nodiscard]] double BeforeFrame();
  /// After the frame: holds made during it that no scene load took.
  void AfterFrame();
  /// The recorded run had ended by now.
  [[nodiscard]] bool Finished() const;
  [[nodiscard]] bool HasEnd() const { return replay_.end.has_value(); }

  void OnSceneLoaded(const std::string& name, int buildIndex) override;

 private:
  void Apply(const ReplayItem& item);
  void ApplyInFrame();

  engine::World& world_;
  Replay replay_;
  std::size_t next_ = 0;
  std::size_t nextTime_ = 0;
  double dt_ = engine::World::kHeadlessFrameTime;
  std::uint64_t frame_ = 0;
  bool inFrame_ = false;  ///< between BeforeFrame and AfterFrame
};

}  // namespace app
