#pragma once
// The development log: messages, warnings and errors, fanned out to sinks (standard error, the trace file,
// test captures). Single-threaded like the rest of the engine.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/str.h"

namespace engine {

enum class LogLevel { Message, Warning, Error };

/// "message", "warning" or "error": the words the trace uses.
[[nodiscard]] const char* LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);
  /// Returns an id for RemoveSink. A sink must not add or remove sinks while it runs.
  [[nodiscard]] static int AddSink(LogSink sink);
  static void RemoveSink(int id);
  /// Standard error is on by default; tests' captures switch it off while they run.
  static void SetStderrEnabled(bool enabled);
  [[nodiscard]] static bool StderrEnabled();
  /// Counts every error written since start-up (the app's exit report uses it).
  [[nodiscard]] static long ErrorCount();
};

template <class... A>
void LogMessage(const A&... parts) {
  Log::Write(LogLevel::Message, Cat(parts...));
}
template <class... A>
void LogWarning(const A&... parts) {
  Log::Write(LogLevel::Warning, Cat(parts...));
}
template <class... A>
void LogError(const A&... parts) {
  Log::Write(LogLevel::Error, Cat(parts...));
}

/// Records every log line while alive (and keeps standard error quiet unless asked). For tests.
class LogCapture {
 public:
  struct Entry {
    LogLevel level = LogLevel::Message;
    std::string text;
  };
  explicit LogCapture(bool echoToStderr = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }
  /// Lines of this level whose text contains `fragment`.
  [[nodiscard]] int Count(LogLevel level, std::string_view fragment = {}) const;
  [[nodiscard]] bool Contains(LogLevel level, std::string_view fragment) const {
    return Count(level, fragment) > 0;
  }
  [[nodiscard]] std::string Dump() const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  int sink_ = -1;
  bool previousStderr_ = true;
};

}  // namespace engine
