#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {
namespace {

using engine::Error;

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = static_cast<T>(v);
    return true;
  } else {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
  }
}

}  // namespace

std::string Usage() {
  return "usage: blastyard [--scene NAME | --scene-file PATH] [--seed N] [--headless] [--seconds S]\n"
         "                 [--screenshot FILE --at T] [--width W --height H] [--help]\n"
         "\n"
         "  --scene NAME        load a scene of content/build.json by name (default: the first)\n"
         "  --scene-file PATH   load a scene file instead\n"
         "  --seed N            fix the random source (default: seeded from entropy)\n"
         "  --headless          no window and no audio device; fixed 1/60 s frames, as fast as possible;\n"
         "                      needs --seconds or --screenshot to know when to stop\n"
         "  --seconds S         run S seconds of game time, then quit\n"
         "  --screenshot FILE   write the frame at game time T (--at T) as a PNG, then quit unless "
         "--seconds\n"
         "                      asks for longer; headless it renders offscreen, no display needed\n"
         "  --width W --height H  window size (default 540 x 960), or the headless picture's size\n";
}

engine::Result<AppOptions> ParseArguments(const std::vector<std::string_view>& args) {
  AppOptions o;
  bool haveAt = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--scene" || arg == "--scene-file" || arg == "--screenshot") {
      if (!value(v) || v.empty()) return Error{std::string(arg) + " needs a value"};
      (arg == "--scene" ? o.scene : arg == "--scene-file" ? o.sceneFile : o.screenshot) = std::string(v);
    } else if (arg == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v)) return Error{"--seed needs a value"};
      if (!ParseNumber(v, seed))
        return Error{"--seed needs a non-negative integer, not \"" + std::string(v) + "\""};
      o.seed = seed;
    } else if (arg == "--seconds" || arg == "--at") {
      double t = 0;
      if (!value(v)) return Error{std::string(arg) + " needs a value"};
      if (!ParseNumber(v, t) || t < 0 || (arg == "--seconds" && t == 0)) {
        return Error{std::string(arg) + " needs a number of seconds " + (arg == "--at" ? ">= 0" : "> 0") +
                     ", not \"" + std::string(v) + "\""};
      }
      if (arg == "--seconds") {
        o.seconds = t;
      } else {
        o.at = t;
        haveAt = true;
      }
    } else if (arg == "--width" || arg == "--height") {
      int n = 0;
      if (!value(v)) return Error{std::string(arg) + " needs a value"};
      if (!ParseNumber(v, n) || n < kMinSide || n > kMaxSide) {
        return Error{std::string(arg) + " needs a whole number of pixels from " + std::to_string(kMinSide) +
                     " to " + std::to_string(kMaxSide) + ", not \"" + std::string(v) + "\""};
      }
      (arg == "--width" ? o.width : o.height) = n;
    } else {
      return Error{"unknown argument \"" + std::string(arg) + "\""};
    }
  }
  if (o.help) return o;
  if (!o.scene.empty() && !o.sceneFile.empty()) return Error{"give --scene or --scene-file, not both"};
  if (!o.screenshot.empty() && !haveAt)
    return Error{"--screenshot needs --at T (the game time of the frame)"};
  if (o.screenshot.empty() && haveAt) return Error{"--at needs --screenshot FILE"};
  if (o.headless && !o.seconds && o.screenshot.empty()) {
    return Error{"--headless needs --seconds S or --screenshot FILE --at T, or it would never stop"};
  }
  return o;
}

}  // namespace app
