/*
 * Turns timed command text into a Script and plays it into a world. Parse reads one line at a time
 * into a ScriptCommand and returns an error at the first bad line, so a Script never holds part of
 * a broken file. ScriptPlayer keeps an index into that list which only moves forward; because
 * Parse refuses falling times, BeforeFrame can stop at the first command that is not due. The held
 * stick and the pressed keys outlive the frame that set them: the next scene load reads the one,
 * the next BeforeFrame the other. BeforeFrame has to be called ahead of each frame for keys to be
 * released on time.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/base/from_chars.h"
#include "engine/base/log.h"
#include "engine/input/input_system.h"
#include "engine/scene/json_document.h"
#include "engine/ui/ui_driver.h"

namespace app {
namespace {

// The words of a line up to a comment: a word starting with # ends the line.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into `line`, not copies, so they last only as long as the caller's text;
  // Parse copies the tap path it keeps.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i < line.size() && line[i] == '#') break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave i == start at the end of the line, so an empty word is never returned
    // and callers may use front() on any word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A word from the file as a message shows it: in quotes, control and non-ASCII bytes escaped, cut short, so a
// binary or endless line cannot flood the terminal.
std::string Quoted(std::string_view word) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    // The unsigned char matters for bytes from 0x80 up: as a negative char they would break the
    // hex table's index. A tab comes out as \x09 and the byte 0xE9 as \xe9; quotes and backslashes
    // are escaped too, so the shown word cannot seem to end early.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += "\"";
  if (word.size() > kShown) out += " (" + std::to_string(word.size()) + " bytes, cut)";
  return out;
}

std::optional<double> Number(std::string_view word) {
  double v = 0;
  const auto [end, ec] = engine::FromChars(word.data(), word.data() + word.size(), v);
  // The number must fill the whole word: "1.5s" converts up to the s, leaves `end` short of the
  // word's end and is refused.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

engine::Result<Script> Script::Parse(std::string_view text, const std::string& source) {
  Script script;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // editors on some systems start files with it
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  int lineNumber = 0;
  double lastTime = 0;
  std::size_t pos = 0;
  // With <=, a text ending in a newline gives one more, empty line, which is skipped below. For
  // "a\nb" (size 3) the lines end at 1 and 3, and pos becomes 2, then 4, which ends the loop.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) {
      return engine::Error{source + ":" + std::to_string(lineNumber) + ": " + what};
    };
    ScriptCommand c;
    c.line = lineNumber;
    const std::optional<double> time = Number(w[0]);
    if (!time || *time < 0) return fail("expected a time in seconds (0 or more), got " + Quoted(w[0]));
    // Equal times pass, so several commands can share a moment and run in file order.
    if (*time < lastTime) return fail("times must not go down");
    c.time = lastTime = *time;
    if (w.size() < 2) return fail("expected a verb (tap, stick, ad, key, quit) after the time");
    const std::string_view verb = w[1];
    if (verb == "tap") {
      if (w.size() != 3 || w[2].front() != '/')
        return fail("tap takes one object path, e.g. /Canvas/MainMenu/Play");
      constexpr std::size_t kLongestPath = 1024;
      // Without the cast, bytes of UTF-8 names would be negative where char is signed, and would
      // count as control characters.
      const bool control = std::any_of(w[2].begin(), w[2].end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
      });
      if (control || w[2].size() > kLongestPath) return fail("not an object path: " + Quoted(w[2]));
      c.verb = ScriptCommand::Verb::Tap;
      c.path = std::string(w[2]);
    } else if (verb == "stick") {
      if (w.size() != 4) return fail("stick takes two numbers, x and y, each in -1..1");
      const std::optional<double> x = Number(w[2]), y = Number(w[3]);
      // Each axis is checked by itself, so "1 1" is accepted although its length is about 1.41.
      if (!x || !y || std::abs(*x) > 1 || std::abs(*y) > 1) return fail("stick takes two numbers in -1..1");
      c.verb = ScriptCommand::Verb::Stick;
      c.stick = {static_cast<float>(*x), static_cast<float>(*y)};
    } else if (verb == "ad") {
      const std::optional<engine::AdOutcome> outcome =
          w.size() == 3 ? engine::ParseAdOutcome(w[2]) : std::nullopt;
      if (!outcome || *outcome == engine::AdOutcome::Unknown) {
        return fail("ad takes one of complete, skip, fail-load, fail-show");
      }
      c.verb = ScriptCommand::Verb::Ad;
      c.ad = *outcome;
    } else if (verb == "key") {
      static constexpr std::pair<std::string_view, engine::Key> kKeys[] = {{"escape", engine::Key::Escape},
                                                                           {"back", engine::Key::Back},
                                                                           {"return", engine::Key::Return},
                                                                           {"space", engine::Key::Space}};
      // std::end stands both for a wrong number of arguments and for an unknown key, so one check
      // below covers the two.
      const auto* found = w.size() == 3 ? std::find_if(std::begin(kKeys), std::end(kKeys),
                                                       [&](const auto& k) { return k.first == w[2]; })
                                        : std::end(kKeys);
      if (found == std::end(kKeys)) return fail("key takes one of escape, back, return, space");
      c.verb = ScriptCommand::Verb::Key;
      c.key = found->second;
    } else if (verb == "quit") {
      if (w.size() != 2) return fail("quit takes no arguments");
      c.verb = ScriptCommand::Verb::Quit;
    } else {
      return fail("unknown verb " + Quoted(verb) + " (tap, stick, ad, key, quit)");
    }
    script.commands_.push_back(std::move(c));
  }
  return script;
}

engine::Result<Script> Script::Load(const std::string& path) {
  engine::Result<std::string> text = engine::ReadWholeFile(path, kMaxScriptBytes, "the script file " + path);
  if (!text) return engine::Error{text.ErrorMessage()};
  return Parse(text.Value(), path);
}

// The player registers its own address with the world and takes it back in the destructor, so the
// world must outlive the player.
ScriptPlayer::ScriptPlayer(engine::World& world, Script script) : world_(world), script_(std::move(script)) {
  world_.AddObserver(this);
}

ScriptPlayer::~ScriptPlayer() { world_.RemoveObserver(this); }

void ScriptPlayer::BeforeFrame() {
  const auto& commands = script_.Commands();
  // Commands are compared with the time the coming frame starts from; a small tolerance keeps "2.0" from
  // slipping a frame through the rounding of 1/60 s steps. The run's clock, which a pause does not stop, so
  // a script that pauses the match can resume it.
  constexpr double kTolerance = 1e-6;
  engine::InputSystem& input = engine::InputSystem::Of(world_);
  // Last frame's releases are queued before this frame's presses; a key pressed in both frames
  // therefore goes up and then down again.
  for (const engine::Key key : pressed_) input.QueueKey(key, false);
  pressed_.clear();
  // A long frame can make several commands due, and they all run in this one call. Once a quit has
  // run, the commands after it stay unrun, even those with the same time.
  while (next_ < commands.size() && commands[next_].time <= world_.UnscaledTime() + kTolerance && !quit_) {
    Run(commands[next_++]);
  }
}

void ScriptPlayer::Run(const ScriptCommand& c) {
  engine::UiDriver ui(world_);
  switch (c.verb) {
    case ScriptCommand::Verb::Tap:
      if (!ui.Tap(c.path)) engine::LogWarning("script line ", c.line, ": nothing to tap at ", c.path);
      break;
    case ScriptCommand::Verb::Stick:
      // Zero on both axes means release. Clearing held_ keeps the next scene load from taking the
      // stick up again.
      if (c.stick.x == 0 && c.stick.y == 0) {
        held_.reset();
        (void)ui.ReleaseJoystick();
      } else {
        // Remembered before the driver is asked and whatever it answers, so a stick line that
        // finds no joystick in this scene is tried again when the next one loads.
        held_ = c.stick;
        (void)ui.HoldJoystick(c.stick);
      }
      break;
    case ScriptCommand::Verb::Ad:
      world_.System<engine::AdsService>().SetNextOutcome(c.ad);
      if (onAd_) onAd_(c.ad);
      break;
    case ScriptCommand::Verb::Key:
      engine::InputSystem::Of(world_).QueueKey(c.key, true);
      pressed_.push_back(c.key);
      break;
    case ScriptCommand::Verb::Quit:
      // Just raises the flag; whoever runs the frames has to ask QuitRequested() and stop.
      quit_ = true;
      break;
  }
}

void ScriptPlayer::OnSceneLoaded(const std::string&, int) {
  if (held_) (void)engine::UiDriver(world_).HoldJoystick(*held_);
}

}  // namespace app
