/*
 * Writes what happens in a run as JSON lines. Attach registers one object with the world, four of
 * its systems, the log and the preferences store; each callback builds a small event and hands it
 * to Write, which adds the time and frame and flushes the line. Write also guards the whole path:
 * it drops events while no file is open, while another line is being written and after a write has
 * failed. Open comes before Attach if the first events are to be kept, and Detach must run while
 * the world still exists.
 */
#include "app/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

// Non-finite numbers have no JSON form; the trace shows them as null rather than breaking the line.
engine::Json Number(double v) { return std::isfinite(v) ? engine::Json(v) : engine::Json(nullptr); }

}  // namespace

bool Trace::Open(const std::string& path, std::string& error) {
  path_ = path;
  failure_.clear();
  file_.reset(std::fopen(path.c_str(), "w"));
  if (!file_) {
    error = "cannot write the trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void Trace::Attach(engine::World& world) {
  // Attaching twice would otherwise register every observer again and lose the id of the first log
  // sink, which could then not be removed.
  Detach();
  world_ = &world;
  world.AddObserver(this);
  world.System<engine::AudioSystem>().AddObserver(this);
  engine::UiSystem::Of(world).AddObserver(this);
  world.System<engine::CameraSystem>().AddObserver(this);
  world.System<engine::AdsService>().AddObserver(this);
  // The lambda holds `this`, as the preferences observer below does, so both must be removed
  // before the trace is destroyed.
  logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    if (writing_) return;
    Write({{"ev", "log"}, {"level", engine::LogLevelName(level)}, {"msg", std::string(text)}});
  });
  engine::PlayerPrefs().SetObserver([this](const engine::PrefEvent& e) {
    switch (e.kind) {
      case engine::PrefEvent::Kind::Int:
        Write({{"ev", "pref"}, {"key", e.key}, {"int", e.intValue}});
        break;
      case engine::PrefEvent::Kind::Float:
        Write({{"ev", "pref"}, {"key", e.key}, {"float", Number(e.floatValue)}});
        break;
      case engine::PrefEvent::Kind::Flush:
        Write({{"ev", "flush"}});
        break;
    }
  });
  prefsObserved_ = true;
}

void Trace::Detach() {
  if (logSink_ >= 0) engine::Log::RemoveSink(logSink_);
  logSink_ = -1;
  // The log sink and the preferences observer are not reached through the world, so they are
  // removed before the test for a null world_. Each part resets its own mark, which makes a second
  // Detach do nothing.
  if (prefsObserved_) engine::PlayerPrefs().SetObserver(nullptr);
  prefsObserved_ = false;
  if (world_ == nullptr) return;
  world_->RemoveObserver(this);
  // FindSystem may return null, so a system the world does not have is passed over.
  if (auto* audio = world_->FindSystem<engine::AudioSystem>()) audio->RemoveObserver(this);
  if (auto* ui = world_->FindSystem<engine::UiSystem>()) ui->RemoveObserver(this);
  if (auto* cameras = world_->FindSystem<engine::CameraSystem>()) cameras->RemoveObserver(this);
  if (auto* ads = world_->FindSystem<engine::AdsService>()) ads->RemoveObserver(this);
  world_ = nullptr;
}

Trace::~Trace() { Detach(); }

void Trace::Write(const engine::Json& event) {
  if (!file_ || writing_ || Failed()) return;
  writing_ = true;
  engine::Json line = engine::Json::object();
  // The frame's time, not Time(): inside a physics step that reads the step's time, which trails the frame's,
  // and a frame's lines would go back in time.
  line["t"] = world_ != nullptr ? Number(world_->FrameTime()) : engine::Json(0);
  line["f"] = world_ != nullptr ? world_->FrameCount() : 0;
  // Copied after t and f are set, so an event with a key of either name would replace the frame's
  // value.
  for (auto it = event.begin(); it != event.end(); ++it) line[it.key()] = it.value();
  // Invalid UTF-8 in a message (from content) is replaced, never thrown.
  const std::string text = line.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  // Cleared so that a failure which sets no errno reads "write failed" instead of showing the
  // reason of some earlier call.
  errno = 0;
  const bool written = std::fputs(text.c_str(), file_.get()) >= 0 && std::fputc('\n', file_.get()) != EOF &&
                       std::fflush(file_.get()) == 0;
  if (!written) {
    // A non-empty message is what makes Failed() true, so this one assignment also stops all later
    // writes. The failed line is not counted in lines_.
    failure_ =
        "cannot write the trace file " + path_ + ": " + (errno != 0 ? std::strerror(errno) : "write failed");
    writing_ = false;
    return;
  }
  ++lines_;
  writing_ = false;
}

void Trace::OnSceneLoaded(const std::string& name, int buildIndex) {
  Write({{"ev", "scene"}, {"name", name}, {"index", buildIndex}});
}

bool Trace::UnderCanvas(const engine::SceneObject& object) {
  // Walks from the object itself up to the root: for /Canvas/EndPanel the panel has no Canvas, its
  // parent does, and the answer is true. An object with no canvas above it costs a walk of its
  // whole depth.
  for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
    if (t->Owner().GetComponent<engine::Canvas>() != nullptr) return true;
  }
  return false;
}

void Trace::OnActiveChanged(engine::SceneObject& object, bool activeSelf) {
  if (!UnderCanvas(object)) return;
  Write({{"ev", "active"}, {"path", object.Path()}, {"active", activeSelf}});
}

void Trace::OnSoundPlayed(const engine::SoundPlay& play) {
  Write({{"ev", "sound"},
         {"clip", play.clip},
         {"source", play.sourcePath},
         {"how", engine::PlayHowName(play.how)},
         {"volume", Number(play.volume)}});
}

void Trace::OnLabelTextChanged(const engine::TextLabel&, const std::string& path, const std::string& text) {
  Write({{"ev", "text"}, {"path", path}, {"text", text}});
}

void Trace::OnButtonTapped(const engine::Button&, const std::string& path) {
  Write({{"ev", "tap"}, {"path", path}});
}

void Trace::OnButtonCall(const engine::Button&, const std::string& path, const std::string& call) {
  Write({{"ev", "call"}, {"path", path}, {"op", call}});
}

void Trace::OnLiveCameraChanged(engine::VirtualCamera* live) {
  // Both branches are wrapped in Json because the conditional needs one common type; with no live
  // camera the key stays in the line as null.
  Write({{"ev", "camera"},
         {"live", live != nullptr ? engine::Json(live->Object().Path()) : engine::Json(nullptr)}});
}

void Trace::OnAdEvent(const engine::AdEvent& event) {
  Write({{"ev", "ad"}, {"what", event.what}, {"unit", event.unit}, {"state", event.state}});
}

}  // namespace app
