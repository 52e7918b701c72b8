/*
 * Turns command-line words, or a web page's query string, into the settings for a run.
 * ArgumentsFromQuery only rewrites a query as option words and judges no values; ParseArguments
 * checks such words like any others, so both routes share one set of rules and messages. Parsing
 * walks the words once, stops at the first bad one, and only then tests rules that span several
 * options. Nothing is kept between calls, and the resulting options own copies of their text, so
 * the argument views may die afterwards.
 */
#include "app/app_options.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/from_chars.h"

namespace app {
namespace {

using engine::Error;

// On false `out` may already have been written, so callers use it only after success.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  // from_chars takes plain decimal only: no spaces, no sign "+", no hexadecimal, no "inf".
  const auto [ptr, ec] = engine::FromChars(text.data(), text.data() + text.size(), out);
  // The whole text must be consumed: "12x" stops at the x and is refused rather than read as 12.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  // NaN compares false with everything, so a caller's `t < 0` test alone would let it through.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Gives 0 to 15, or -1 for any other character, which PercentDecoded tests for before it combines
// two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41+b" → "A b"; a "%" without two hex digits stays as it is, as browsers leave it.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. The output is not scanned again, so "%2B"
      // yields a real plus sign and not a space.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Words come out in query order, each value as a word of its own after its option. `ignored` is
// appended to, not cleared.
std::vector<std::string> ArgumentsFromQuery(std::string_view query, std::vector<std::string>& ignored) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  // A "#" ends the query, so a page fragment never becomes part of the last value; a literal one
  // has to arrive as "%23".
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  std::vector<std::string> words;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Without a further "&" the pair was the whole rest, so the query becomes empty and the loop
    // ends.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its name or value
    // instead of cutting it.
    const std::string name = PercentDecoded(pair.substr(0, eq));
    const bool hasValue = eq != std::string_view::npos;
    // The check matters: with no "=", `eq + 1` would wrap round to 0 and the name would be taken
    // as its own value.
    const std::string value = hasValue ? PercentDecoded(pair.substr(eq + 1)) : std::string();
    if (name == "bot" || name == "fps") {
      // A bare "bot" and "bot=" both have an empty value and count as on. The comparison is
      // case-sensitive, so "False" also leaves the flag on.
      if (value != "0" && value != "false" && value != "no") words.push_back("--" + name);
    } else if (name == "seed" || name == "scene" || name == "seconds") {
      words.push_back("--" + name);
      words.push_back(value);  // an empty or wrong value is the parser's to refuse, with its message
    } else {
      ignored.push_back(name);
    }
  }
  return words;
}

// The sizes and times in this text are typed by hand, such as the 540 x 960 default held in
// AppOptions, so a change there has to be repeated here.
std::string Usage() {
  return "usage: blastyard [--scene NAME | --scene-file PATH] [--prefs PATH|:memory:] [--seed N]\n"
         "                 [--headless] [--seconds S] [--bot] [--script FILE] [--trace FILE]\n"
         "                 [--screenshot FILE --at T] [--width W --height H] [--fps] [--uncapped]\n"
         "                 [--fixed-step] [--fps-from T] [--record FILE | --replay FILE] [--help]\n"
         "\n"
         "  --scene NAME        load a scene of content/build.json by name (default: the training on a\n"
         "                      first launch, then the level last played from the level window, else\n"
         "                      the first)\n"
         "  --scene-file PATH   load a scene file instead (templates and assets still come from content/)\n"
         "  --prefs PATH        the preferences database (coins, settings); :memory: keeps nothing\n"
         "  --seed N            fix the random source (default: seeded from entropy)\n"
         "  --headless          no window and no audio device; fixed 1/60 s frames, as fast as possible;\n"
         "                      without --seconds it stops when the level is loaded again after a match,\n"
         "                      when the end panel's \"No thanks\" shows, when the game has stood\n"
         "                      paused for 5 s with no script line left, or after 300 s of game time\n"
         "  --seconds S         run S seconds of game time, then quit\n"
         "  --bot               the built-in player taps play, walks, throws and spins the reward wheel\n"
         "  --script FILE       timed input, one \"<seconds> <verb> <args>\" a line: tap PATH, stick X Y,\n"
         "                      ad complete|skip|fail-load|fail-show, key escape|back|return|space, quit\n"
         "  --trace FILE        write every log message and game event as one JSON object a line\n"
         "  --screenshot FILE   write the frame at game time T (--at T) as a PNG, then quit unless "
         "--seconds\n"
         "                      asks for longer; headless it renders offscreen, no display needed\n"
         "  --width W --height H  window size (default 540 x 960), or the headless picture's size\n"
         "  --fps               in a window, log frames per second and the 50th and 99th percentile frame\n"
         "                      time every 3 s; the exit report gains the run's fps\n"
         "  --uncapped          in a window, draw as fast as the machine can (no vsync, no frame pacing)\n"
         "  --fixed-step        in a window, advance the game 1/60 s a frame however long the frame took,\n"
         "                      so that a run with --seed plays the same frames every time (for measuring)\n"
         "  --fps-from T        --fps over the frames from game time T on only (a match's end, say)\n"
         "  --record FILE       write a replay: the seed, the first scene, the screen size, the preferences\n"
         "                      and every input with its frame (attach it to a bug report)\n"
         "  --replay FILE       play a replay back headless, frame by frame as it was recorded; takes\n"
         "                      --trace, --screenshot and --seconds, and keeps the preferences in memory\n";
}

// A repeated option overwrites its earlier value, so the last one wins.
engine::Result<AppOptions> ParseArguments(const std::vector<std::string_view>& args) {
  AppOptions o;
  bool haveAt = false;
  std::vector<std::string_view> given;  // what a replay would contradict
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next word whatever it looks like, even one starting with "--", and moves `i` past
    // it so that the loop does not read it as an option.
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view v;
    // Only option words land here, since values are skipped by `value`; a file that happens to be
    // named "--bot" cannot upset the replay check below.
    given.push_back(arg);
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--bot") {
      o.bot = true;
    } else if (arg == "--fps") {
      o.fps = true;
    } else if (arg == "--uncapped") {
      o.uncapped = true;
    } else if (arg == "--fixed-step") {
      o.fixedStep = true;
    } else if (arg == "--scene" || arg == "--scene-file" || arg == "--screenshot" || arg == "--prefs" ||
               arg == "--script" || arg == "--trace" || arg == "--record" || arg == "--replay") {
      // An empty value is refused because an empty string in these fields means the option was not
      // given.
      if (!value(v) || v.empty()) return Error{std::string(arg) + " needs a value"};
      // The last branch catches whatever is left, so a name added to the condition above needs its
      // own case here or it would overwrite the screenshot path.
      std::string& field = arg == "--scene"        ? o.scene
                           : arg == "--scene-file" ? o.sceneFile
                           : arg == "--prefs"      ? o.prefs
                           : arg == "--script"     ? o.script
                           : arg == "--trace"      ? o.trace
                           : arg == "--record"     ? o.record
                           : arg == "--replay"     ? o.replay
                                                   : o.screenshot;
      field = std::string(v);
    } else if (arg == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v)) return Error{"--seed needs a value"};
      if (!ParseNumber(v, seed))
        return Error{"--seed needs a non-negative integer, not \"" + std::string(v) + "\""};
      o.seed = seed;
    } else if (arg == "--seconds" || arg == "--at" || arg == "--fps-from") {
      double t = 0;
      if (!value(v)) return Error{std::string(arg) + " needs a value"};
      // Zero is fine for --at and --fps-from, but a run of 0 seconds would count as finished
      // before its first frame.
      if (!ParseNumber(v, t) || t < 0 || (arg == "--seconds" && t == 0)) {
        return Error{std::string(arg) + " needs a number of seconds " +
                     (arg == "--seconds" ? "> 0" : ">= 0") + ", not \"" + std::string(v) + "\""};
      }
      if (arg == "--seconds") {
        o.seconds = t;
      } else if (arg == "--fps-from") {
        // Asking where measuring starts implies wanting the measurement, so --fps need not be
        // given too.
        o.fps = true;
        o.fpsFrom = t;
      } else {
        o.at = t;
        // Needed because `at` defaults to 0, which is also a valid time: the value alone cannot
        // show whether --at was given.
        haveAt = true;
      }
    } else if (arg == "--width" || arg == "--height") {
      int n = 0;
      if (!value(v)) return Error{std::string(arg) + " needs a value"};
      // Both limits are allowed: 16 and 8192 pass, 15 and 8193 do not.
      if (!ParseNumber(v, n) || n < kMinSide || n > kMaxSide) {
        return Error{std::string(arg) + " needs a whole number of pixels from " + std::to_string(kMinSide) +
                     " to " + std::to_string(kMaxSide) + ", not \"" + std::string(v) + "\""};
      }
      (arg == "--width" ? o.width : o.height) = n;
    } else {
      return Error{"unknown argument \"" + std::string(arg) + "\""};
    }
  }
  // Help skips the combination checks below, but a malformed or unknown word anywhere in the line
  // has already been refused by now.
  if (o.help) return o;
  if (!o.scene.empty() && !o.sceneFile.empty()) return Error{"give --scene or --scene-file, not both"};
  if (!o.screenshot.empty() && !haveAt)
    return Error{"--screenshot needs --at T (the game time of the frame)"};
  if (o.screenshot.empty() && haveAt) return Error{"--at needs --screenshot FILE"};
  if (!o.replay.empty()) {
    // The replay holds the run's start; only what watches the run may be added.
    for (const std::string_view arg : given) {
      // --headless is accepted although redundant, as a replay switches it on anyway. With
      // "--replay a --seed 7" the error names --seed.
      if (arg == "--replay" || arg == "--trace" || arg == "--screenshot" || arg == "--at" ||
          arg == "--seconds" || arg == "--headless")
        continue;
      return Error{"--replay plays the run its file holds; it does not take " + std::string(arg)};
    }
    o.headless = true;
  }
  return o;
}

}  // namespace app
