#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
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
