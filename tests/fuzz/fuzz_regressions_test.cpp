// Every input a fuzz target ever crashed on, fed to that target again in every build: each must now end as a
// clean error or a normal run. A new finding goes into fuzz/regressions/<target>/ as it was found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EverySavedInputRunsCleanly) {
  const struct {
    const char* folder;
    void (*target)(std::string_view);
  } targets[] = {
      {"scene_loader", &fuzz::SceneLoader},
      {"script_parser", &fuzz::ScriptParser},
      {"replay_parser", &fuzz::ReplayParser},
  };
  int inputs = 0;
  for (const auto& t : targets) {
    const fs::path folder = fs::path(BLASTYARD_FUZZ_REGRESSIONS) / t.folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      t.target(bytes);  // a crash or a sanitizer report ends the test
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
