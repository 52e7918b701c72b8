// Quitting in the middle of a match tears the world down cleanly at any moment: bombs in flight, ragdolls
// down, tiles sinking, objects destroyed and spawned since the level loaded. Under the sanitizers a read of
// freed memory at exit fails the run.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/scenarios/run_blastyard.h"

namespace {

class QuitMidMatch : public ::testing::TestWithParam<std::tuple<scenarios::Level, int>> {};

TEST_P(QuitMidMatch, ExitsCleanlyWithItsReport) {
  const auto [level, seconds] = GetParam();
  const std::string scene = level.name;
  const std::string args = "--headless --bot --prefs :memory: --scene " + scene + " --seed " +
                           std::to_string(seconds) + " --seconds " + std::to_string(seconds);
  const scenarios::RunResult r = scenarios::RunBlastyard(args);
  EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.output;
  EXPECT_NE(r.output.find("{\"scene\":\"" + scene + "\""), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitMidMatch,
                         ::testing::Combine(::testing::Values("Hexagon", "Platforms"),
                                            ::testing::Values(3, 9, 16, 23, 31, 40)));

}  // namespace
