/*
 * Keeps one process-wide log state that the static Log functions share: the sinks, the standard
 * error switch and the error count. Write counts errors, prints if enabled, then calls the sinks
 * in the order they were added. LogCapture uses the same calls, adding a sink on construction and
 * removing it on destruction.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct SinkEntry {
  int id = 0;
  LogSink sink;
};

struct LogState {
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool stderrEnabled = true;
  long errors = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Message:
      return "message";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "message";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (level == LogLevel::Error) ++s.errors;
  if (s.stderrEnabled) {
    // A string_view need not end in a null, so the precision bounds the print.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  }
  for (const SinkEntry& e : s.sinks) e.sink(level, text);
}

int Log::AddSink(LogSink sink) {
  LogState& s = State();
  // Ids are not reused, so removing a stale one matches nothing.
  s.sinks.push_back({s.nextId, std::move(sink)});
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }
bool Log::StderrEnabled() { return State().stderrEnabled; }
long Log::ErrorCount() { return State().errors; }

LogCapture::LogCapture(bool echoToStderr) : previousStderr_(Log::StderrEnabled()) {
  Log::SetStderrEnabled(echoToStderr);
  // The sink holds `this`, so it must be removed before entries_ is destroyed.
  sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
  // Puts back the saved setting, so nested captures must end in reverse order.
  Log::SetStderrEnabled(previousStderr_);
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const Entry& e : entries_) {
    if (e.level == level && e.text.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

std::string LogCapture::Dump() const {
  std::string out;
  for (const Entry& e : entries_) {
    out += LogLevelName(e.level);
    out += ": ";
    out += e.text;
    out += '\n';
  }
  return out;
}

}  // namespace engine
