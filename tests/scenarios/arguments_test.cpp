// The command line's contract: bad arguments exit with code 2 and say what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scenarios/run_blastyard.h"

namespace {

// Each message is looked for as a part of the output, so a row holds only the telling words. The
// number rows include forms that strtod would take, such as nan, 0x10 and a leading space; the
// quotes in ' 5' keep that space in the argument. /dev/zero never ends, so that row passes only if
// reading stops at the size limit.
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
      {"--headless --seconds 0x10", "--seconds needs a number"},
      {"--headless --seconds ' 5'", "--seconds needs a number"},
      {"--headless --seconds 1 --prefs /dev/null", "/dev/null is not a regular file"},
      {"--headless --seconds 1 --script /dev/zero", "longer than 64 MB"},
      {"--headless --screenshot a.png", "--screenshot needs --at"},
      {"--headless --seconds 1 --at 2", "--at needs --screenshot"},
      {"--headless --screenshot a.png --at -1", "--at needs a number of seconds >= 0"},
      {"--fps-from -1", "--fps-from needs a number of seconds >= 0"},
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
    // Code 2 is for arguments that are refused; a scene that cannot be loaded gives 1 in the tests
    // further down.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// A run writes nothing over what it reads, and a folder is not a file.
TEST(Arguments, OutputsNeverReplaceInputsAndFoldersAreRefused) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("blastyard_args_" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder");
  const std::string prefs = (dir / "prefs.sqlite").string();
  const std::string script = (dir / "run.txt").string();
  // Not a real database, so a run that wrote to it would no longer leave exactly this text. The
  // temporary stream closes at the end of the statement, so the text is on disk before the first
  // run.
  std::ofstream(prefs) << "keep";
  std::ofstream(script) << "1 quit\n";
  const std::string folder = (dir / "folder").string();
  // The first five rows point an output at something the run reads, including the "-wal" log that
  // SQLite keeps beside its database. A folder given as the script is refused with 2, but one
  // given as the scene file with 1, the same code as a scene file that does not exist.
  const struct {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"--prefs " + prefs + " --trace " + prefs, 2, "--trace " + prefs + " is the preferences file"},
      {"--prefs " + prefs + " --trace " + prefs + "-wal", 2, "is the preferences file's log"},
      {"--prefs :memory: --script " + script + " --trace " + script, 2, "is the script"},
      {"--prefs " + prefs + " --screenshot " + prefs + " --at 0.5", 2,
       "--screenshot " + prefs + " is the preferences"},
      {"--prefs :memory: --trace " + std::string(BLASTYARD_CONTENT_DIR) + "/build.json", 2,
       "is a file of the game's content"},
      {"--prefs :memory: --script " + folder, 2, "is a folder, not a file"},
      {"--prefs :memory: --scene-file " + folder, 1, "is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The common part makes each run complete but for the fault in its row, and one second is long
    // enough to contain the screenshot at 0.5.
    const scenarios::RunResult r = scenarios::RunBlastyard("--headless --seconds 1 " + c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // Read again after every case, so that a failure names the arguments that changed the file.
    std::ifstream in(prefs);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  }
  fs::remove_all(dir);
}

// A trace that cannot be written ends the run with an error instead of passing silently.
TEST(Arguments, ATraceWriteErrorFailsTheRun) {
  // On Linux /dev/full can be opened, but every write to it fails for lack of space. The error
  // therefore comes once the run is under way and gives code 1, unlike the trace path in a folder
  // that does not exist, which is refused with 2.
  const scenarios::RunResult r =
      scenarios::RunBlastyard("--headless --prefs :memory: --seconds 5 --trace /dev/full");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write the trace file /dev/full: No space left on device"),
            std::string::npos)
      << r.output;
  // Five seconds were asked for, so a count of one frame shows that the run ended at the failed
  // write and did not play on.
  EXPECT_NE(r.output.find("\"frames\":1,"), std::string::npos) << "it stops at the first frame: " << r.output;
}

TEST(Arguments, HelpListsTheOptionsAndASceneThatCannotLoadIsAFailure) {
  // Asking for help is not an error, so the code is 0, although no other argument is given.
  const scenarios::RunResult help = scenarios::RunBlastyard("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;

  // The argument itself is well formed, so this is a failure to load, with code 1 and not 2. The
  // output has to name the file.
  const scenarios::RunResult missing =
      scenarios::RunBlastyard("--headless --seconds 1 --scene-file /nonexistent.json");
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.output.find("nonexistent.json"), std::string::npos) << missing.output;

  // A misspelt name is answered with the names there are.
  const scenarios::RunResult unknown = scenarios::RunBlastyard("--headless --seconds 1 --scene hexagon");
  // "hexagon" differs from "Hexagon" only in its first letter, so scene names are matched with
  // their case.
  EXPECT_EQ(unknown.exitCode, 1) << unknown.output;
  // The whole list is compared, so a scene added to the build or moved within it changes this
  // text.
  EXPECT_NE(
      unknown.output.find("no scene \"hexagon\" in content/build.json; the scenes are: Hexagon, Platforms"),
      std::string::npos)
      << unknown.output;
}

}  // namespace
