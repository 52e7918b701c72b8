#include "app/game_app.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/ads/ad_video_panel.h"
#include "engine/base/log.h"
#include "engine/input/input_system.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/content.h"
#include "game/progression/ad_wheel.h"
#include "game/progression/choose_level.h"
#include "game/ui/pause_menu.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web_platform.h"
#endif

namespace app {

GameApp::GameApp(AppOptions options) : App(std::move(options)) {}

GameApp::~GameApp() {
  // Observers go before the world they watch.
  if (trace_) trace_->Detach();
  if (recorder_) recorder_->Detach();
  replayPlayer_.reset();
  scriptPlayer_.reset();
  bot_.reset();
  report_.reset();
}

namespace {

namespace fs = std::filesystem;

// Whether two paths name one file: the same inode when both exist, else the same absolute, normalised path.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  const fs::path x = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path y = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !x.empty() && x == y;
}

// Whether `path` lies inside the folder `dir` (or is it): an existing file there is content the game reads.
bool Inside(const std::string& path, const std::string& dir) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  const fs::path d = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (p.empty() || d.empty()) return false;
  auto [dEnd, pAt] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
  return dEnd == d.end() || (std::next(dEnd) == d.end() && dEnd->empty());  // "content/" ends in ""
}

}  // namespace

engine::Status GameApp::Prepare() {
  if (!Options().replay.empty()) {
    engine::Result<Replay> loaded = Replay::Load(Options().replay);
    if (!loaded) return engine::Error{loaded.ErrorMessage()};
    replay_ = loaded.Take();
    AppOptions& start = MutableOptions();
    start.seed = replay_->seed;
    start.scene = replay_->scene;
    start.sceneFile = replay_->sceneFile;
    start.width = replay_->width;
    start.height = replay_->height;
    start.prefs = ":memory:";  // the replay brings the store as it was; the player's own is not touched
  }
  const AppOptions& o = Options();
  prefsPath_ = o.prefs.empty() ? engine::DefaultPreferencesPath() : o.prefs;
  if (prefsPath_ != ":memory:") {
    std::error_code ec;
    const fs::file_status st = fs::status(prefsPath_, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      return engine::Error{"the preferences path " + prefsPath_ +
                           " is not a regular file (--prefs :memory: keeps nothing)"};
    }
  }
  // What the run writes must not be what it reads: a trace over the preferences would truncate them before
  // they open.
  std::vector<std::pair<std::string, std::string>> inputs;  // what, path
  if (prefsPath_ != ":memory:") {
    inputs.emplace_back("the preferences file", prefsPath_);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      inputs.emplace_back("the preferences file's log", prefsPath_ + suffix);
  }
  if (!o.script.empty()) inputs.emplace_back("the script", o.script);
  if (!o.sceneFile.empty()) inputs.emplace_back("the scene file", o.sceneFile);
  if (!o.replay.empty()) inputs.emplace_back("the replay file", o.replay);
  const std::string contentRoot = engine::Content::Default().Root();
  for (const auto& [flag, output] : {std::pair<const char*, const std::string&>{"--trace", o.trace},
                                     std::pair<const char*, const std::string&>{"--screenshot", o.screenshot},
                                     std::pair<const char*, const std::string&>{"--record", o.record}}) {
    if (output.empty()) continue;
    for (const auto& [what, input] : inputs) {
      if (SameFile(output, input)) return engine::Error{std::string(flag) + " " + output + " is " + what};
    }
    std::error_code ec;
    if (fs::exists(output, ec) && Inside(output, contentRoot))
      return engine::Error{std::string(flag) + " " + output + " is a file of the game's content " +
                           contentRoot};
  }
  if (!o.trace.empty() && !o.screenshot.empty() && SameFile(o.trace, o.screenshot))
    return engine::Error{"--trace and --screenshot name the same file"};
  if (!o.record.empty() && ((!o.trace.empty() && SameFile(o.record, o.trace)) ||
                            (!o.screenshot.empty() && SameFile(o.record, o.screenshot))))
    return engine::Error{"--record names the same file as --trace or --screenshot"};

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
  if (!Options().record.empty()) {
    recorder_ = std::make_unique<Recorder>();
    std::string error;
    if (!recorder_->Open(Options().record, error)) return engine::Error{error};
  }
  return {};
}

bool GameApp::OnWorldCreated() {
  started_ = std::chrono::steady_clock::now();
  engine::World& world = GetWorld();
  // Systems step in the order they were made; made here first in every run, the input system stands in the
  // same place whether or not a recorder, a replay or a trace asks for it early.
  (void)engine::InputSystem::Of(world);
  if (replay_) {
    replayPlayer_ = std::make_unique<ReplayPlayer>(world, std::move(*replay_));
    engine::SetPlayerPrefs(replayPlayer_->MakePreferences());
  } else {
    engine::SetPlayerPrefs(engine::OpenPreferences(prefsPath_));
#ifdef __EMSCRIPTEN__
    // The file is in the page's memory: every write and flush is copied out to IndexedDB (merged while one
    // copy is under way), so a closed or reloaded page keeps its coins.
    if (engine::web::InPage()) engine::PlayerPrefs().SetPersistHook(engine::web::PersistSaves);
#endif
  }
  if (recorder_) recorder_->Attach(world, engine::PlayerPrefs(), Options().sceneFile);
  // Attached before the first scene loads, so the trace and the report see that load too.
  if (trace_) trace_->Attach(world);
  report_ = std::make_unique<ExitReport>(world);
  if (script_) {
    scriptPlayer_ = std::make_unique<ScriptPlayer>(world, std::move(*script_));
    if (recorder_) scriptPlayer_->SetAdObserver([this](engine::AdOutcome ad) { recorder_->NoteAd(ad); });
  }
  if (Options().bot) bot_ = std::make_unique<Bot>(world);
  return true;
}

bool GameApp::OnStarted() {
  engine::InstallAdVideoPanel(GetWorld());
  return true;
}

double GameApp::OnBeforeFrame(double dt) {
  if (replayPlayer_) dt = replayPlayer_->BeforeFrame();
  if (recorder_) recorder_->BeginFrame(dt);
  if (scriptPlayer_) scriptPlayer_->BeforeFrame();
  if (bot_) bot_->BeforeFrame();
  if (recorder_) recorder_->FrameStarts();
  return dt;
}

bool GameApp::OnAfterFrame() {
  report_->AfterFrame();
  if (trace_ && trace_->Failed()) return true;
  if (recorder_ && recorder_->Failed()) return true;
  if (replayPlayer_) {
    replayPlayer_->AfterFrame();
    // A replay ends where its run ended; one cut short by a crash runs on as a headless run would.
    if (replayPlayer_->Finished()) return true;
    if (replayPlayer_->HasEnd()) return false;
  }
  if (scriptPlayer_ && scriptPlayer_->QuitRequested()) return true;
  if (!EndsOnItsOwn() || Options().seconds) return false;
  const double now = GetWorld().UnscaledTime();
  if (now >= kHeadlessLimit - 1e-9) return true;
  // A screenshot run ends once its picture is written, even past the match's end or in a pause.
  if (!Options().screenshot.empty()) return false;
  // Only a pause stops game time; the look-up runs only then.
  const game::PauseMenu* pause =
      GetWorld().TimeScale() == 0 ? GetWorld().FindComponent<game::PauseMenu>() : nullptr;
  if (pause == nullptr || !pause->IsPaused()) {
    pausedSince_.reset();
  } else if (!pausedSince_) {
    pausedSince_ = now;
  } else if (now - *pausedSince_ >= kHeadlessPauseLimit - 1e-9 &&
             (!scriptPlayer_ || scriptPlayer_->Finished())) {
    engine::LogWarning("the game has stood paused for ", kHeadlessPauseLimit,
                       " s with nothing left to resume it: the headless run ends");
    return true;
  }
  if (report_->ReloadedAfterMatch()) return true;
  if (!report_->DeclineShown()) return false;
  // A wheel reward still counting up on the panel ends in a reload: wait for it.
  const game::AdWheel* wheel = GetWorld().FindComponent<game::AdWheel>();
  return wheel == nullptr || !wheel->IsPaying();
}

int GameApp::OnFinished(int exitCode) {
  engine::PlayerPrefs().Save();
  if (recorder_) {
    recorder_->Finish();
    if (recorder_->Failed()) {
      std::fprintf(stderr, "blastyard: %s\n", recorder_->FailureMessage().c_str());
      exitCode = 1;
    }
  }
  if (trace_ && trace_->Failed()) {
    std::fprintf(stderr, "blastyard: %s\n", trace_->FailureMessage().c_str());
    exitCode = 1;
  }
  const std::string line = report_ ? report_->Line(WallSeconds(), WindowFps()) : std::string("{}");
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return exitCode;
}

std::string GameApp::StartSceneName() { return game::ChooseLevel::StartScene(GetWorld().GetContent()); }

bool GameApp::EndsOnItsOwn() const {
#ifdef __EMSCRIPTEN__
  // A bot in a page is a test run: it plays one match and reports, as headless runs do.
  if (Options().bot && engine::web::InPage()) return true;
#endif
  return Options().headless;
}

double GameApp::WallSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

}  // namespace app
