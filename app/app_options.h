#pragma once
// The command line of the `blastyard` executable:
//
//   blastyard [--scene NAME | --scene-file PATH] [--prefs PATH|:memory:] [--seed N]
//             [--headless] [--seconds S] [--bot] [--script FILE] [--trace FILE]
//             [--screenshot FILE --at T] [--width W --height H] [--fps] [--uncapped]
//             [--fixed-step] [--fps-from T] [--record FILE | --replay FILE] [--help]

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/result.h"

namespace app {

struct AppOptions {
  std::string scene;                  ///< a scene of the build list by name; empty: the first one
  std::string sceneFile;              ///< a scene file instead of the build list
  std::string prefs;                  ///< preferences database path or ":memory:"; empty: the default path
  std::optional<std::uint64_t> seed;  ///< fixes the random source; none: seeded from entropy
  bool headless = false;              ///< no window, no audio device, fixed 1/60 s frames, as fast as it can
  std::optional<double> seconds;      ///< s of game time (unscaled) to run; none: until the window closes
  bool bot = false;                   ///< the built-in player plays the match
  std::string script;                 ///< timed input file
  std::string trace;                  ///< event trace file, one JSON object a line
  std::string record;                 ///< replay file to write: the run's start and every input
  std::string replay;                 ///< replay file to play back headless
  std::string screenshot;             ///< PNG file for the frame at `at`
  double at = 0;                      ///< s of game time of the screenshot
  int width = 540;                    ///< window points, or headless picture pixels
  int height = 960;
  bool fps = false;       ///< a window reports its frame rate and frame times every few seconds
  double fpsFrom = 0;     ///< s of game time from which the frame rate is measured
  bool uncapped = false;  ///< a window draws as fast as it can: no vsync, no frame pacing (for measuring)
  /// A window's game advances 1/60 s a frame, however long the frame took, so that a run plays the same
  /// frames every time (for measuring the same work twice).
  bool fixedStep = false;
  bool help = false;
};

inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 8192;
inline constexpr int kUsageExitCode = 2;  ///< bad arguments

/// Parses the arguments after the program name; an error message says which argument is wrong and why.
[[nodiscard]] engine::Result<AppOptions> ParseArguments(const std::vector<std::string_view>& args);
/// The --help text.
[[nodiscard]] std::string Usage();

/// A web page's address query as command-line words: "?seed=7&bot&scene=Hexagon" gives --seed 7 --bot --scene
/// Hexagon. Only seed, scene, seconds, bot and fps are taken (a page has no files to name); bot and fps are
/// flags, off with the value 0, false or no. Names and values are percent-decoded, "+" is a space; the names
/// of other parameters (tracking tags, say) go to `ignored` instead.
[[nodiscard]] std::vector<std::string> ArgumentsFromQuery(std::string_view query,
                                                          std::vector<std::string>& ignored);

}  // namespace app
