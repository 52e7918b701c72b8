#include "app/game_app.h"

#include <cstdio>

#include "engine/ads/ad_video_panel.h"
#include "engine/base/log.h"
#include "engine/prefs/preferences.h"
#include "game/progression/ad_wheel.h"
#include "game/progression/choose_level.h"

namespace app {

GameApp::GameApp(AppOptions options) : App(std::move(options)) {}

GameApp::~GameApp() {
  // Observers go before the world they watch.
  if (trace_) trace_->Detach();
  scriptPlayer_.reset();
  bot_.reset();
  report_.reset();
}

engine::Status GameApp::Prepare() {
  if (!Options().script.empty()) {
    engine::Result<Script> loaded = Script::Load(Options().script);
    if (!loaded) return engine::Error{loaded.ErrorMessage()};
    script_ = loaded.Take();
  }
  if (!Options().trace.empty()) {
    trace_ = std::make_unique<Trace>();
    std::string error;
    if (!trace_->Open(Options().trace, error)) return engine::Error{error};
  }
  return {};
}

bool GameApp::OnWorldCreated() {
  started_ = std::chrono::steady_clock::now();
  engine::SetPlayerPrefs(
      engine::OpenPreferences(Options().prefs.empty() ? engine::DefaultPreferencesPath() : Options().prefs));
  engine::World& world = GetWorld();
  // Attached before the first scene loads, so the trace and the report see that load too.
  if (trace_) trace_->Attach(world);
  report_ = std::make_unique<ExitReport>(world);
  if (script_) scriptPlayer_ = std::make_unique<ScriptPlayer>(world, std::move(*script_));
  if (Options().bot) bot_ = std::make_unique<Bot>(world);
  return true;
}

bool GameApp::OnStarted() {
  engine::InstallAdVideoPanel(GetWorld());
  return true;
}

void GameApp::OnBeforeFrame() {
  if (scriptPlayer_) scriptPlayer_->BeforeFrame();
  if (bot_) bot_->BeforeFrame();
}

bool GameApp::OnAfterFrame() {
  report_->AfterFrame();
  if (scriptPlayer_ && scriptPlayer_->QuitRequested()) return true;
  if (!Options().headless || Options().seconds) return false;
  if (GetWorld().UnscaledTime() >= kHeadlessLimit - 1e-9) return true;
  // A screenshot run ends once its picture is written, even past the match's end.
  if (!Options().screenshot.empty()) return false;
  if (report_->ReloadedAfterMatch()) return true;
  if (!report_->DeclineShown()) return false;
  // A wheel reward still counting up on the panel ends in a reload: wait for it.
  const game::AdWheel* wheel = GetWorld().FindComponent<game::AdWheel>();
  return wheel == nullptr || !wheel->IsPaying();
}

int GameApp::OnFinished(int exitCode) {
  engine::PlayerPrefs().Save();
  const std::string line = report_ ? report_->Line(WallSeconds(), WindowFps()) : std::string("{}");
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return exitCode;
}

std::string GameApp::StartSceneName() { return game::ChooseLevel::SavedLevelScene(GetWorld().GetContent()); }

double GameApp::WallSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

}  // namespace app
