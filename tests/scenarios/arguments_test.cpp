// The command line's contract: bad arguments exit with code 2 and say what is wrong.
#include <gtest/gtest.h>

#include "tests/scenarios/run_blastyard.h"

namespace {

TEST(Arguments, BadArgumentsExitWithCodeTwoAndAMessage) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--frobnicate", "unknown argument \"--frobnicate\""},
      {"stray", "unknown argument \"stray\""},
      {"--scene", "--scene needs a value"},
      {"--seed -3 --headless --seconds 1", "--seed needs a non-negative integer"},
      {"--seed 12abc --headless --seconds 1", "--seed needs a non-negative integer"},
      {"--headless --seconds 0", "--seconds needs a number of seconds > 0"},
      {"--headless --seconds nan", "--seconds needs a number"},
      {"--headless --screenshot a.png", "--screenshot needs --at"},
      {"--headless --seconds 1 --at 2", "--at needs --screenshot"},
      {"--headless --screenshot a.png --at -1", "--at needs a number of seconds >= 0"},
      {"--width 5", "--width needs a whole number of pixels from 16"},
      {"--height 99999", "--height needs a whole number of pixels"},
      {"--scene A --scene-file b.json", "not both"},
      {"--headless --prefs", "--prefs needs a value"},
      {"--headless --bot --script /nonexistent/run.txt", "/nonexistent/run.txt"},
      {"--headless --trace /nonexistent/dir/t.jsonl", "cannot write the trace file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const scenarios::RunResult r = scenarios::RunBlastyard(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(Arguments, HelpListsTheOptionsAndASceneThatCannotLoadIsAFailure) {
  const scenarios::RunResult help = scenarios::RunBlastyard("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;

  const scenarios::RunResult missing =
      scenarios::RunBlastyard("--headless --seconds 1 --scene-file /nonexistent.json");
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.output.find("nonexistent.json"), std::string::npos) << missing.output;

  // A misspelt name is answered with the names there are.
  const scenarios::RunResult unknown = scenarios::RunBlastyard("--headless --seconds 1 --scene hexagon");
  EXPECT_EQ(unknown.exitCode, 1) << unknown.output;
  EXPECT_NE(unknown.output.find("no scene \"hexagon\" in content/build.json; the scenes are: Hexagon, Platforms"),
            std::string::npos)
      << unknown.output;
}

}  // namespace
