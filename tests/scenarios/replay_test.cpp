// A recorded run played back gives the recorded run's trace, byte for byte: scripted input, the bot's (which
// also queries the physics world before frames), a store that already held coins, and a recording cut short
// as a crash leaves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scenarios/run_blastyard.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blastyard_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  [[nodiscard]] std::string File(const std::string& name) const { return (dir_ / name).string(); }

  /// Runs `arguments` with a trace; returns the trace, failing the test when the run does.
  std::string TraceOf(const std::string& arguments, const std::string& traceName) {
    const scenarios::RunResult run = scenarios::RunBlastyard(arguments + " --trace " + File(traceName));
    EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.output;
    return Read(File(traceName));
  }

  fs::path dir_;
};

TEST_F(Replay, PlaysBackTheRecordedRunByteForByte) {
  std::ofstream(File("input.txt")) << "0.6 tap /Canvas/MainMenu/Play\n"
                                      "2.0 stick 1 0\n"
                                      "3.2 stick 0 0\n"
                                      "4.0 stick -0.5 0.8\n"
                                      "6.0 stick 0 0\n"
                                      "9.0 ad skip\n"
                                      "10 stick 0.3 -1\n"
                                      "12 stick 0 0\n"
                                      "30 quit\n";
  // A first bot run leaves coins and a level in the store, so the recorded run starts from them.
  ASSERT_EQ(scenarios::RunBlastyard("--headless --bot --seed 1 --prefs " + File("p.sqlite")).exitCode, 0);
  const struct {
    const char* name;
    std::string args;
  } runs[] = {
      {"script", "--script " + File("input.txt") + " --scene Platforms --seed 5 --prefs :memory:"},
      {"bot", "--bot --scene Traffic --seed 3 --prefs :memory:"},
      {"bot on a used store", "--bot --seed 2 --prefs " + File("p.sqlite")},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    const std::string recorded = TraceOf("--headless " + r.args + " --record " + File("r.txt"), "a.jsonl");
    ASSERT_GT(recorded.size(), 3000u) << "a match leaves a long trace";
    const std::string store = fs::exists(File("p.sqlite")) ? Read(File("p.sqlite")) : "";
    EXPECT_EQ(TraceOf("--replay " + File("r.txt"), "b.jsonl"), recorded);
    EXPECT_TRUE(!fs::exists(File("p.sqlite")) || Read(File("p.sqlite")) == store)
        << "a replay wrote the store";
  }

  // A run that crashed leaves no end line; the replay then runs on as a headless run would, to the same end.
  std::string replay = Read(File("r.txt"));
  const std::size_t end = replay.rfind("end ");
  ASSERT_NE(end, std::string::npos);
  replay.resize(end);
  std::ofstream(File("cut.txt")) << replay;
  EXPECT_EQ(TraceOf("--replay " + File("cut.txt"), "c.jsonl"), Read(File("a.jsonl")));
}

TEST_F(Replay, RefusesWhatItCannotPlay) {
  std::ofstream(File("good.txt")) << "blastyard-replay 1\nseed 1\nscene Hexagon\nsize 540 960\nend 10\n";
  std::ofstream(File("script.txt")) << "1 quit\n";
  const struct {
    const char* name;
    std::string text;  // the replay file, or empty to use good.txt
    std::string args;  // after --replay FILE
    const char* message;
  } cases[] = {
      {"not a replay", "hello\n", "", "not a replay"},
      {"another version", "blastyard-replay 2\n", "", "version"},
      {"frames going down",
       "blastyard-replay 1\nseed 1\nscene Hexagon\nsize 540 960\np 5 -1 down 1 1\nk 4 0 up\n", "",
       ":6: frames must not go down"},
      {"unknown key", "blastyard-replay 1\nseed 1\nscene Hexagon\nsize 540 960\nk 4 99 up\n", "",
       ":5: k takes"},
      {"no scene", "blastyard-replay 1\nseed 1\nsize 540 960\n", "", "lacks its seed, scene or size"},
      {"a frame of no time", "blastyard-replay 1\nseed 1\nscene Hexagon\nsize 540 960\ndt 0 0\n", "",
       ":5: dt"},
      {"with the bot", "", "--bot", "does not take --bot"},
      {"with a scene", "", "--scene Platforms", "does not take --scene"},
      {"recording over its script", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = File("good.txt");
    if (!c.text.empty()) {
      path = File("bad.txt");
      std::ofstream(path) << c.text;
    }
    const scenarios::RunResult run =
        c.message[0] != '\0'
            ? scenarios::RunBlastyard("--replay " + path + " " + c.args)
            : scenarios::RunBlastyard("--headless --prefs :memory: --script " + File("script.txt") +
                                      " --record " + File("script.txt"));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.message[0] != '\0' ? c.message : "--record"), std::string::npos)
        << run.output;
  }
  EXPECT_EQ(Read(File("script.txt")), "1 quit\n") << "the refused recording truncated the script";
}

}  // namespace
