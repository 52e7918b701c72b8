#pragma once
// Runs the built `blastyard` executable with arguments (and optional environment), as CI would.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

namespace scenarios {

struct RunResult {
  int exitCode = -1;
  std::string output;  ///< standard output and standard error together
};

/// A level's name as a test parameter, so that gtest's output and the ctest names show the level instead of a
/// pointer to its name.
struct Level {
  const char* name;
};
inline void PrintTo(const Level& level, std::ostream* os) { *os << level.name; }

/// `arguments` and `environment` are shell words, already quoted where needed.
inline RunResult RunBlastyard(const std::string& arguments, const std::string& environment = {}) {
  const std::string command = environment + " " + BLASTYARD_EXECUTABLE + " " + arguments + " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
    r.output += buffer.data();
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace scenarios
