/*
 * Saves a run as lines of text and feeds it back into a new world frame by frame. A file holds the
 * start (seed, stored preferences, scene, size) and then lines tagged with a frame number;
 * Replay::Parse turns it into a Replay, Recorder writes it and ReplayPlayer plays it. Both split a
 * frame into the part before it starts and the part inside it, so the frame calls must come in
 * order: BeginFrame then FrameStarts when recording, BeforeFrame then AfterFrame when playing. The
 * verbs are spelled out separately in Parse and in the Recorder, so a change to one needs the same
 * change in the other.
 */
#include "app/replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/app_options.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/json_document.h"
#include "engine/ui/joystick.h"

namespace app {
namespace {

constexpr std::string_view kMagic = "blastyard-replay";
// Parse accepts exactly this number, so raising it turns away files written before. The two error
// texts in Parse spell the 1 out by hand.
constexpr int kVersion = 1;
constexpr double kLongestFrame = 10;  // s; a window stalled longer than this is no frame to replay

// These words are part of the file format: renaming one makes saved replays unreadable.
const char* PhaseName(engine::PointerPhase phase) {
  switch (phase) {
    case engine::PointerPhase::Down:
      return "down";
    case engine::PointerPhase::Move:
      return "move";
    case engine::PointerPhase::Up:
      return "up";
    case engine::PointerPhase::Cancel:
      return "cancel";
  }
  // Reached only by a value outside the enum; the switch covers its cases without a default.
  return "cancel";
}

// Compares against PhaseName, so the spellings live in one place; a new phase must also join this
// list to be readable.
std::optional<engine::PointerPhase> ParsePhase(std::string_view word) {
  for (auto phase : {engine::PointerPhase::Down, engine::PointerPhase::Move, engine::PointerPhase::Up,
                     engine::PointerPhase::Cancel}) {
    if (word == PhaseName(phase)) return phase;
  }
  return std::nullopt;
}

// Numbers written so that reading them back gives the same bits.
std::string Num(float v) {
  // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001 and read
  // back as the same float.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}
std::string Num(double v) {
  // A double needs seventeen digits for the same guarantee: 0.1 becomes 0.10000000000000001.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// JSON escaping turns a newline inside a key or path into a backslash and an n, so the text can't
// break the one-line-per-entry format. QuotedString undoes it.
std::string Quote(std::string_view text) { return engine::Json(std::string(text)).dump(); }

template <class T>
std::optional<T> Integer(std::string_view word) {
  T value{};
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "12x" stops early at the x, and an empty or overflowing
  // word sets ec.
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  return value;
}

template <class T>
std::optional<T> Real(std::string_view word) {
  // strtod/strtof take the exact text printf wrote; from_chars would too, but only plain decimals matter.
  if (word.empty() || word.size() > 40) return std::nullopt;
  // The word is a view into the whole text with no terminating zero of its own, which strtod
  // needs; hence the copy.
  const std::string text(word);
  char* end = nullptr;
  const T value = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                           : static_cast<T>(std::strtod(text.c_str(), &end));
  // strtod also reads "nan" and "inf" and gives infinity for something like 1e999; isfinite
  // refuses all of these, so later range checks see ordinary numbers only.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The first `count` words of a line and the rest after them (a quoted string there).
struct Split {
  // Views into the line that was passed in, valid only as long as that text.
  std::vector<std::string_view> words;
  std::string_view rest;
};
// Splits at runs of spaces. With count 3, the line pref int 5 "my key" gives the words pref, int
// and 5 and the rest "my key", quotes and inner space kept.
Split Words(std::string_view line, std::size_t count) {
  Split out;
  std::size_t i = 0;
  while (out.words.size() < count) {
    while (i < line.size() && line[i] == ' ') ++i;
    // A short line gives fewer than `count` words, so callers check the size before they index.
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    out.words.push_back(line.substr(start, i - start));
  }
  while (i < line.size() && line[i] == ' ') ++i;
  out.rest = line.substr(i);
  return out;
}

std::optional<std::string> QuotedString(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  // The last argument makes bad JSON come back as a discarded value instead of an exception. Text
  // after the closing quote also counts as bad JSON.
  const engine::Json parsed = engine::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

}  // namespace

// Reads the text in one pass and stops at the first bad line, naming source and line number. Start
// lines may come in any order after the magic line; if seed, scene or size is repeated, the last
// one wins.
engine::Result<Replay> Replay::Parse(std::string_view text, const std::string& source) {
  Replay replay;
  int lineNumber = 0;
  std::size_t pos = 0;
  bool haveMagic = false, haveSeed = false, haveScene = false, haveSize = false;
  std::uint64_t lastFrame = 0;
  while (pos < text.size()) {
    // Without a final newline find gives npos, and min turns that into the end of the text; pos
    // then lands past the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Accepts files whose line ends were turned into CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fail = [&](const std::string& what) {
      return engine::Error{source + ":" + std::to_string(lineNumber) + ": " + what};
    };
    // Only the verb is needed here. Each branch splits the line again with its own word count, as
    // a quoted string may hold spaces and must stay whole in the rest.
    const Split head = Words(line, 1);
    if (head.words.empty()) continue;  // only spaces
    const std::string_view verb = head.words.front();
    if (!haveMagic) {
      const Split w = Words(line, 2);
      if (verb != kMagic || w.words.size() != 2 || !w.rest.empty())
        return fail("not a replay (it starts with \"blastyard-replay 1\")");
      // A word that is no number gives an empty optional, which also differs from kVersion and so
      // fails here.
      if (Integer<int>(w.words[1]) != kVersion)
        return fail("a replay of another version of the game (this one reads version 1)");
      haveMagic = true;
      continue;
    }
    if (replay.end) return fail("nothing may follow the end line");
    if (verb == "seed") {
      const Split w = Words(line, 2);
      const auto seed =
          w.words.size() == 2 && w.rest.empty() ? Integer<std::uint64_t>(w.words[1]) : std::nullopt;
      if (!seed) return fail("seed takes one whole number");
      replay.seed = *seed;
      haveSeed = true;
    } else if (verb == "scene" || verb == "scene-file") {
      const Split w = Words(line, 1);
      if (verb == "scene") {
        if (w.rest.empty() || w.rest.find(' ') != std::string_view::npos) return fail("scene takes one name");
        replay.scene = std::string(w.rest);
      } else {
        const std::optional<std::string> path = QuotedString(w.rest);
        if (!path || path->empty()) return fail("scene-file takes one quoted path");
        replay.sceneFile = *path;
      }
      haveScene = true;
    } else if (verb == "size") {
      const Split w = Words(line, 3);
      const auto x = w.words.size() == 3 ? Integer<int>(w.words[1]) : std::nullopt;
      const auto y = w.words.size() == 3 ? Integer<int>(w.words[2]) : std::nullopt;
      if (!x || !y || !w.rest.empty() || *x < kMinSide || *x > kMaxSide || *y < kMinSide || *y > kMaxSide)
        return fail("size takes two whole numbers of pixels from 16 to 8192");
      replay.width = *x;
      replay.height = *y;
      haveSize = true;
    } else if (verb == "pref") {
      const Split w = Words(line, 3);
      // Both types are stored as the value's raw 32 bits, so a float preference passes through no
      // decimal text.
      const auto bits = w.words.size() == 3 ? Integer<std::int32_t>(w.words[2]) : std::nullopt;
      const std::optional<std::string> key = QuotedString(w.rest);
      // `bits` is empty unless there are three words, so testing it first keeps words[1] in range.
      if (!bits || !key || (w.words[1] != "int" && w.words[1] != "float"))
        return fail("pref takes int|float, a 32-bit whole number and a quoted key");
      replay.prefs.emplace_back(*key, engine::PrefValue{w.words[1] == "int" ? engine::PrefValue::Type::Int
                                                                            : engine::PrefValue::Type::Float,
                                                        *bits});
    } else {
      // Every other line belongs to a frame.
      const Split w = Words(line, 8);
      const auto frame = w.words.size() >= 2 ? Integer<std::uint64_t>(w.words[1]) : std::nullopt;
      if (!frame) return fail("expected a frame number after " + std::string(verb.substr(0, 20)));
      // Equal frames are fine, falling ones are not: ReplayPlayer walks the lists with cursors
      // that only move forward.
      if (*frame < lastFrame) return fail("frames must not go down");
      lastFrame = *frame;
      const std::size_t n = w.words.size();
      ReplayItem item;
      item.frame = *frame;
      if (verb == "end") {
        if (n != 2 || !w.rest.empty()) return fail("end takes a frame count");
        // A count of frames, not the index of the last one; ReplayPlayer::Finished compares it
        // with the world's FrameCount.
        replay.end = *frame;
        continue;
      }
      if (verb == "dt") {
        const auto dt = n == 3 && w.rest.empty() ? Real<double>(w.words[2]) : std::nullopt;
        if (!dt || *dt <= 0 || *dt > kLongestFrame) return fail("dt takes a frame time in seconds, 0 to 10");
        // Looking at the last entry is enough, since frame numbers never go down.
        if (!replay.frameTimes.empty() && replay.frameTimes.back().first == *frame)
          return fail("two frame times for one frame");
        replay.frameTimes.emplace_back(*frame, *dt);
        continue;
      }
      if (verb == "p") {
        const auto id = n == 6 ? Integer<std::int64_t>(w.words[2]) : std::nullopt;
        const auto phase = n == 6 ? ParsePhase(w.words[3]) : std::nullopt;
        const auto x = n == 6 ? Real<float>(w.words[4]) : std::nullopt;
        const auto y = n == 6 ? Real<float>(w.words[5]) : std::nullopt;
        // The four values are empty unless n is 6, so this one test also covers a wrong word
        // count.
        if (!id || !phase || !x || !y || !w.rest.empty()) return fail("p takes an id, a phase and x y");
        item.kind = ReplayItem::Kind::Pointer;
        item.pointer = {*id, *phase, {*x, *y}};
      } else if (verb == "k") {
        const auto key = n == 4 ? Integer<int>(w.words[2]) : std::nullopt;
        // The range is checked before the cast below, so no number outside the key table becomes a
        // Key.
        if (!key || *key < 0 || *key >= engine::kKeyCount || (w.words[3] != "down" && w.words[3] != "up") ||
            !w.rest.empty())
          return fail("k takes a key number and down|up");
        item.kind = ReplayItem::Kind::Key;
        item.key = static_cast<engine::Key>(*key);
        item.flag = w.words[3] == "down";
      } else if (verb == "s" || verb == "z") {
        const auto x = n == 4 ? Real<float>(w.words[2]) : std::nullopt;
        const auto y = n == 4 ? Real<float>(w.words[3]) : std::nullopt;
        if (!x || !y || !w.rest.empty()) return fail(std::string(verb) + " takes two numbers");
        if (verb == "z" && (*x < kMinSide || *x > kMaxSide || *y < kMinSide || *y > kMaxSide))
          return fail("z takes a screen size from 16 to 8192 pixels");
        item.kind = verb == "s" ? ReplayItem::Kind::Stick : ReplayItem::Kind::Size;
        item.value = {*x, *y};
      } else if (verb == "q") {
        if (n != 2 || !w.rest.empty()) return fail("q takes a frame");
        item.kind = ReplayItem::Kind::Settle;
      } else if (verb == "focus") {
        if (n != 3 || (w.words[2] != "0" && w.words[2] != "1") || !w.rest.empty())
          return fail("focus takes 0 or 1");
        item.kind = ReplayItem::Kind::Focus;
        item.flag = w.words[2] == "1";
      } else if (verb == "ad") {
        const auto outcome = n == 3 && w.rest.empty() ? engine::ParseAdOutcome(w.words[2]) : std::nullopt;
        if (!outcome) return fail("ad takes how the video ends");
        item.kind = ReplayItem::Kind::Ad;
        item.ad = *outcome;
      } else if (verb == "h") {
        // h F b|l x y "path"  or  h F b|l release "path"
        const Split h = Words(line, w.words.size() > 3 && w.words[3] == "release" ? 4 : 5);
        const std::size_t m = h.words.size();
        const bool release = m == 4 && h.words[3] == "release";
        const auto x = m == 5 ? Real<float>(h.words[3]) : std::nullopt;
        const auto y = m == 5 ? Real<float>(h.words[4]) : std::nullopt;
        const std::optional<std::string> path = QuotedString(h.rest);
        // m < 4 must come first, as it guards words[2]. A line with four words that is no release
        // fails because x and y are empty.
        if (m < 4 || (h.words[2] != "b" && h.words[2] != "l") || (!release && (!x || !y)) || !path)
          return fail("h takes b|l, x y or release, and a quoted object path");
        item.kind = ReplayItem::Kind::Hold;
        // Holds are the only items marked as in-frame; ReplayPlayer::BeforeFrame stops at such an
        // item and leaves it for later in the frame.
        item.inFrame = h.words[2] == "l";
        item.flag = release;
        if (!release) item.value = {*x, *y};
        item.path = *path;
      } else {
        return fail("unknown line \"" + std::string(verb.substr(0, 20)) + "\"");
      }
      replay.items.push_back(std::move(item));
    }
  }
  // Only a text of blank lines gets here without the magic line; anything else has failed in the
  // loop.
  if (!haveMagic) return engine::Error{source + ": empty; not a replay"};
  if (!haveSeed || !haveScene || !haveSize)
    return engine::Error{source +
                         ": lacks its seed, scene or size line (was its run stopped before it loaded?)"};
  return replay;
}

engine::Result<Replay> Replay::Load(const std::string& path) {
  engine::Result<std::string> text = engine::ReadWholeFile(path, kMaxReplayBytes, "the replay file " + path);
  if (!text) return engine::Error{text.ErrorMessage()};
  return Parse(text.Value(), path);
}

// ---- Recorder ---------------------------------------------------------------------------------------------

Recorder::~Recorder() { Detach(); }

// Mode "w" empties an existing file at once, so the path must be checked against the run's inputs
// beforehand, as GameApp::Prepare does. Call this before Attach: without a file, Line drops what
// it is given.
bool Recorder::Open(const std::string& path, std::string& error) {
  file_.reset(std::fopen(path.c_str(), "w"));
  if (file_ == nullptr) {
    error = "cannot write the replay file " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

// Writes the start lines known by now. The scene and size lines follow from OnSceneLoaded, so the
// recorder must be attached before the first scene loads, and after the preferences are open.
void Recorder::Attach(engine::World& world, const engine::Preferences& prefs, const std::string& sceneFile) {
  world_ = &world;
  sceneFile_ = sceneFile;
  world.AddObserver(this);
  engine::InputSystem::Of(world).SetListener(this);
  Line(engine::Cat(kMagic, ' ', kVersion));
  Line(engine::Cat("seed ", engine::Random::Global().SeedValue()));
  std::vector<std::pair<std::string, engine::PrefValue>> values;
  prefs.All().ForEach(
      [&](const std::string& key, engine::PrefValue value) { values.emplace_back(key, value); });
  // Sorted by key, so the same store gives the same lines whatever order ForEach visits it in.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, value] : values) {
    Line(engine::Cat("pref ", value.type == engine::PrefValue::Type::Int ? "int " : "float ", value.bits, ' ',
                     Quote(key)));
  }
  Flush();
}

// Clearing world_ makes a second call do nothing: GameApp's destructor calls this, and the
// recorder's own destructor calls it again.
void Recorder::Detach() {
  if (world_ == nullptr) return;
  world_->RemoveObserver(this);
  if (auto* input = world_->FindSystem<engine::InputSystem>()) input->SetListener(nullptr);
  world_ = nullptr;
}

// Does nothing once a write has failed, so the first error message is the one kept; callers need
// not check each line.
void Recorder::Line(const std::string& text) {
  if (file_ == nullptr || Failed()) return;
  if (std::fputs(text.c_str(), file_.get()) < 0 || std::fputc('\n', file_.get()) == EOF)
    failure_ = "cannot write the replay file " + path_ + ": " + std::strerror(errno);
}

// Hands the buffered lines to the system. As BeginFrame does this every frame, a crash loses at
// most the lines of the frame it happened in.
void Recorder::Flush() {
  if (file_ == nullptr || Failed()) return;
  if (std::fflush(file_.get()) != 0)
    failure_ = "cannot write the replay file " + path_ + ": " + std::strerror(errno);
}

void Recorder::BeginFrame(double dt) {
  if (world_ == nullptr) return;
  Flush();  // the frame before is complete
  // Every line until the next BeginFrame carries this number, so it is set before anything is
  // written for the frame.
  frame_ = world_->FrameCount();
  inFrame_ = false;
  if (const engine::PhysicsWorld* physics = world_->FindSystem<engine::PhysicsWorld>())
    settles_ = physics->Settles();
  // Written only when the frame time changes, compared exactly. With 1/60 s from frame 0 and 0.05
  // s at frame 60 alone, there are three lines, for frames 0, 60 and 61.
  if (!lastDt_ || *lastDt_ != dt) {
    Line(engine::Cat("dt ", frame_, ' ', Num(dt)));
    lastDt_ = dt;
  }
  const engine::Vec2 size = world_->ScreenSize();
  if (size != lastSize_) {
    Line(engine::Cat("z ", frame_, ' ', Num(size.x), ' ', Num(size.y)));
    lastSize_ = size;
  }
}

void Recorder::FrameStarts() {
  inFrame_ = true;
  if (world_ == nullptr) return;
  const engine::PhysicsWorld* physics = world_->FindSystem<engine::PhysicsWorld>();
  // GameApp runs the script and the bot between BeginFrame and this call. If the settle count
  // moved meanwhile, one q line makes the player call Settle before the same frame.
  if (physics != nullptr && physics->Settles() != settles_) Line(engine::Cat("q ", frame_));
}

void Recorder::NoteAd(engine::AdOutcome outcome) {
  Line(engine::Cat("ad ", frame_, ' ', engine::AdOutcomeName(outcome)));
}

// Must run while the recorder is still attached, as the count comes from the world. A run that
// never gets here leaves no end line, and ReplayPlayer::Finished then stays false.
void Recorder::Finish() {
  if (finished_ || world_ == nullptr) return;
  finished_ = true;
  Line(engine::Cat("end ", world_->FrameCount()));
  Flush();
}

void Recorder::OnSceneLoaded(const std::string& name, int buildIndex) {
  if (sceneWritten_ || world_ == nullptr) return;
  sceneWritten_ = true;
  // The first load is the run's start; later ones follow from the inputs.
  if (buildIndex >= 0) {
    Line("scene " + name);
  } else {
    Line("scene-file " + Quote(sceneFile_));
  }
  // Also the base for BeginFrame's comparison, so an unchanged size is not written again as a z
  // line.
  lastSize_ = world_->ScreenSize();
  // Rounded because Parse takes only whole numbers here, unlike in z lines.
  Line(engine::Cat("size ", std::lround(lastSize_.x), ' ', std::lround(lastSize_.y)));
  Flush();
}

// Writes the batch grouped by kind: keys, sticks, focus, then pointers. Playback queues them in
// this file order; order is kept within a kind, not between kinds.
void Recorder::OnInputApplied(const engine::InputSystem::Batch& batch) {
  for (const engine::InputSystem::KeyChange& k : batch.keys)
    Line(engine::Cat("k ", frame_, ' ', static_cast<int>(k.key), k.down ? " down" : " up"));
  for (const engine::Vec2& s : batch.sticks) Line(engine::Cat("s ", frame_, ' ', Num(s.x), ' ', Num(s.y)));
  for (const bool focused : batch.focus) Line(engine::Cat("focus ", frame_, focused ? " 1" : " 0"));
  for (const engine::PointerEvent& e : batch.pointers) {
    Line(engine::Cat("p ", frame_, ' ', e.pointerId, ' ', PhaseName(e.phase), ' ', Num(e.position.x), ' ',
                     Num(e.position.y)));
  }
}

void Recorder::OnJoystickHold(const engine::SceneObject& joystick, std::optional<engine::Vec2> direction) {
  // The path stands for the joystick, since a pointer means nothing in another run; an empty
  // direction is a release.
  std::pair<std::string, std::optional<engine::Vec2>> hold{joystick.Path(), direction};
  // A bot holds the stick again every frame; a hold that changes nothing is not written.
  if (lastHold_ == hold) return;
  const std::string where = direction ? Num(direction->x) + ' ' + Num(direction->y) : std::string("release");
  // "l" marks a hold made after FrameStarts, "b" one made before it, so the player can repeat it
  // at the same stage of the frame.
  Line(engine::Cat("h ", frame_, inFrame_ ? " l " : " b ", where, ' ', Quote(hold.first)));
  lastHold_ = std::move(hold);
}

// ---- ReplayPlayer -----------------------------------------------------------------------------------------

ReplayPlayer::ReplayPlayer(engine::World& world, Replay replay) : world_(world), replay_(std::move(replay)) {
  world_.AddObserver(this);
}

ReplayPlayer::~ReplayPlayer() { world_.RemoveObserver(this); }

std::unique_ptr<engine::Preferences> ReplayPlayer::MakePreferences() const {
  auto store = std::make_unique<engine::MemoryPreferences>();
  for (const auto& [key, value] : replay_.prefs) {
    if (value.type == engine::PrefValue::Type::Int) {
      store->SetInt(key, value.bits);
    } else {
      // AsFloat turns the stored bits back into the float; passing `bits` itself would store the
      // integer's value.
      store->SetFloat(key, value.AsFloat());
    }
  }
  return store;
}

double ReplayPlayer::BeforeFrame() {
  frame_ = world_.FrameCount();
  // Takes each entry that is due, so the last one at or before this frame wins; dt_ then holds
  // until the next entry, matching how the recorder writes only changes.
  while (nextTime_ < replay_.frameTimes.size() && replay_.frameTimes[nextTime_].first <= frame_)
    dt_ = replay_.frameTimes[nextTime_++].second;
  const auto& items = replay_.items;
  while (next_ < items.size() && items[next_].frame <= frame_ && !items[next_].inFrame) Apply(items[next_++]);
  // Set after the items above are applied: from here on, a scene load may release the in-frame
  // items.
  inFrame_ = true;
  return dt_;
}

// Applies all that is due, in-frame or not, so items that were waiting behind an in-frame one
// follow in file order. next_ moves past each item, so none is applied twice.
void ReplayPlayer::ApplyInFrame() {
  const auto& items = replay_.items;
  while (next_ < items.size() && items[next_].frame <= frame_) Apply(items[next_++]);
}

void ReplayPlayer::AfterFrame() {
  // Catches in-frame items that no scene load has released during the frame. Clearing inFrame_
  // afterwards keeps a load between frames from applying anything.
  ApplyInFrame();
  inFrame_ = false;
}

void ReplayPlayer::OnSceneLoaded(const std::string&, int) {
  // The script holds the stick again on the new scene's joystick as it loads.
  if (inFrame_) ApplyInFrame();
}

// With "end 600" this turns true once 600 frames are counted. Without an end line it stays false,
// and GameApp falls back to its other ways of ending.
bool ReplayPlayer::Finished() const { return replay_.end && world_.FrameCount() >= *replay_.end; }

// Pointer, key, stick and focus items go into the input system's queues; the other kinds call the
// world, its systems or a joystick directly. `flag` depends on the kind: down for a key, focused
// for focus, release for a hold.
void ReplayPlayer::Apply(const ReplayItem& item) {
  engine::InputSystem& input = engine::InputSystem::Of(world_);
  switch (item.kind) {
    case ReplayItem::Kind::Pointer:
      input.QueuePointer(item.pointer);
      break;
    case ReplayItem::Kind::Key:
      input.QueueKey(item.key, item.flag);
      break;
    case ReplayItem::Kind::Stick:
      input.QueueGamepadStick(item.value);
      break;
    case ReplayItem::Kind::Focus:
      input.QueueFocus(item.flag);
      break;
    case ReplayItem::Kind::Ad:
      world_.System<engine::AdsService>().SetNextOutcome(item.ad);
      break;
    case ReplayItem::Kind::Size:
      world_.SetScreenSize(item.value);
      break;
    case ReplayItem::Kind::Settle:
      world_.System<engine::PhysicsWorld>().Settle();
      break;
    case ReplayItem::Kind::Hold: {
      engine::Joystick* stick = nullptr;
      if (engine::SceneObject* o = world_.FindByPath(item.path)) stick = o->GetComponent<engine::Joystick>();
      // The object may be gone or carry no joystick. The item is then skipped with a warning and
      // the replay goes on.
      if (stick == nullptr) {
        engine::LogWarning("replay frame ", item.frame, ": no joystick at ", item.path);
        break;
      }
      if (item.flag) {
        stick->ReleaseHold();
      } else {
        stick->Hold(item.value);
      }
      break;
    }
  }
}

}  // namespace app
