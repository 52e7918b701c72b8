#pragma once
// The trace of a run (--trace FILE): one JSON object per line, each with the frame's game time `t` (s; the
// same for every line of a frame, physics steps included) and the frame `f`, for every log message and every
// engine-level event the scenario tests and benchmarks read:
//
//   {"t":1.25,"f":75,"ev":"log","level":"warning","msg":"..."}
//   {"ev":"scene","name":"Hexagon","index":0}              a scene has loaded
//   {"ev":"sound","clip":"ThrowSound","source":"/Managers/SoundManager","how":"oneshot","volume":0.9}
//   {"ev":"pref","key":"Coins","int":125}  {"ev":"pref","key":"PlayerUpgradeLevel","float":1.5}
//   {"ev":"flush"}
//   {"ev":"text","path":"/Canvas/DeathCounter","text":"1/4"}  a label's text changed
//   {"ev":"active","path":"/Canvas/EndPanel","active":true}   an object under a canvas was (de)activated
//   {"ev":"tap","path":"/Canvas/MainMenu/Play"}
//   {"ev":"call","path":"/Canvas/MainMenu/Play","op":"UIManager.StartGame"}
//   {"ev":"camera","live":"/FollowCam"}                      the live camera changed (null: none)
//   {"ev":"ad","what":"show","unit":"Rewarded_Android","state":"requested"}
//
// Lines are flushed as they are written, so a run that dies still leaves its trace up to that point. A line
// that cannot be written (a full disk) stops the trace: Failed() says so and the run ends with an error.

#include <cstdio>
#include <memory>
#include <string>

#include "engine/ads/ads_service.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera_observer.h"
#include "engine/core/json.h"
#include "engine/core/world.h"
#include "engine/ui/ui_observer.h"

namespace app {

class Trace final : public engine::WorldObserver,
                    public engine::AudioObserver,
                    public engine::UiObserver,
                    public engine::CameraObserver,
                    public engine::AdsObserver {
 public:
  /// Opens `path` for writing (replacing it); false with `error` set when it cannot.
  [[nodiscard]] bool Open(const std::string& path, std::string& error);
  /// Starts watching the world, its systems, the log and the preferences store in use.
  void Attach(engine::World& world);
  /// Stops watching everything; also done by the destructor.
  void Detach();
  ~Trace() override;

  /// Writes one event line; `event` gets `t` and `f` in front of its own keys.
  void Write(const engine::Json& event);
  [[nodiscard]] long LinesWritten() const { return lines_; }
  /// A line could not be written; nothing more is.
  [[nodiscard]] bool Failed() const { return !failure_.empty(); }
  [[nodiscard]] const std::string& FailureMessage() const { return failure_; }

  // Observers.
  void OnSceneLoaded(const std::string& name, int buildIndex) override;
  void OnActiveChanged(engine::SceneObject& object, bool activeSelf) override;
  void OnSoundPlayed(const engine::SoundPlay& play) override;
  void OnLabelTextChanged(const engine::TextLabel& label, const std::string& path,
                          const std::string& text) override;
  void OnButtonTapped(const engine::Button& button, const std::string& path) override;
  void OnButtonCall(const engine::Button& button, const std::string& path, const std::string& call) override;
  void OnLiveCameraChanged(engine::VirtualCamera* live) override;
  void OnAdEvent(const engine::AdEvent& event) override;

  /// Whether the object lies under a canvas (itself included): only those report activation.
  [[nodiscard]] static bool UnderCanvas(const engine::SceneObject& object);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const {
      if (f != nullptr) std::fclose(f);
    }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  engine::World* world_ = nullptr;
  int logSink_ = -1;
  bool prefsObserved_ = false;
  bool writing_ = false;  ///< a line is being written: a log line from inside it is not traced again
  long lines_ = 0;
  std::string path_;
  std::string failure_;
};

}  // namespace app
