#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#ifdef __EMSCRIPTEN__
#include "engine/base/log.h"
#include "engine/platform/web_platform.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
// The browser's IndexedDB is mounted here; the preferences file lives in it.
constexpr const char* kSavesFolder = "/saves";

// In a page the options come from the address, the saves must be read in from IndexedDB before the game opens
// them, and the browser calls each frame: main() sets this up and returns, the run goes on in the frames.
int RunInPage() {
  engine::web::StartPage();
  std::vector<std::string> ignored;
  const std::vector<std::string> words = app::ArgumentsFromQuery(engine::web::PageQuery(), ignored);
  for (const std::string& name : ignored)
    engine::LogWarning("the page's address parameter \"", name, "\" is not one the game takes; ignored");
  engine::Result<app::AppOptions> options =
      app::ParseArguments(std::vector<std::string_view>(words.begin(), words.end()));
  if (!options) {
    std::fprintf(stderr, "blastyard: %s\n", options.ErrorMessage().c_str());
    engine::web::ShowStatus("The address asks for something the game cannot do: " + options.ErrorMessage());
    engine::web::SetExitCode(app::kUsageExitCode);
    return app::kUsageExitCode;
  }
  app::AppOptions o = options.Take();
  o.prefs = std::string(kSavesFolder) + "/prefs.sqlite";
  // The window is the canvas, as large as the page makes it (SDL then follows the page's resizes itself).
  if (const int w = engine::web::CanvasCssWidth(); w >= app::kMinSide && w <= app::kMaxSide) o.width = w;
  if (const int h = engine::web::CanvasCssHeight(); h >= app::kMinSide && h <= app::kMaxSide) o.height = h;
  auto application = std::make_shared<app::GameApp>(std::move(o));
  if (const engine::Status prepared = application->Prepare(); !prepared) {
    std::fprintf(stderr, "blastyard: %s\n", prepared.ErrorMessage().c_str());
    engine::web::ShowStatus("The game cannot start: " + prepared.ErrorMessage());
    engine::web::SetExitCode(app::kUsageExitCode);
    return app::kUsageExitCode;
  }
  engine::web::MountSaves(kSavesFolder);
  engine::web::RunFrames([application, started = false]() mutable {
    if (!started) {
      if (!engine::web::SavesLoaded()) return true;  // the frames wait for IndexedDB
      started = true;
      if (!application->Start()) {
        engine::web::ShowStatus("The game cannot start: see the browser's console");
        engine::web::SetExitCode(1);
        return false;
      }
      engine::web::ShowStatus("");
      return true;
    }
    if (application->Step()) return true;
    // Over (a bot's match decided, --seconds passed): the report is on the console, the page keeps its last
    // frame.
    engine::web::SetExitCode(application->Finish());
    return false;
  });
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  if (engine::web::InPage()) return RunInPage();
#endif
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  engine::Result<app::AppOptions> options = app::ParseArguments(args);
  if (!options) {
    std::fprintf(stderr, "blastyard: %s\n(blastyard --help lists the options)\n",
                 options.ErrorMessage().c_str());
    return app::kUsageExitCode;
  }
  if (options.Value().help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }
  app::GameApp application(options.Take());
  if (const engine::Status prepared = application.Prepare(); !prepared) {
    std::fprintf(stderr, "blastyard: %s\n", prepared.ErrorMessage().c_str());
    return app::kUsageExitCode;
  }
  return application.Run();
}
