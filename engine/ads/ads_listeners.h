#pragma once
// What the rewarded-video service reports, and to whom. Every listener call arrives on the main thread from
// the frame loop (step 1 of a later frame), never inside the call that asked; a call whose listener component
// has been destroyed in the meantime is dropped.

#include <string>

namespace engine {

enum class AdsInitializationError { Unknown, InternalError, InvalidArgument, NotSupported };
enum class AdsLoadError { Unknown, NotInitialized, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdsShowError {
  Unknown,
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  AlreadyShowing,
  InternalError
};
enum class AdsShowCompletionState { Completed, Skipped, Unknown };

/// The error kind as a word for logs and the trace ("NoFill").
[[nodiscard]] const char* AdsErrorName(AdsInitializationError error);
[[nodiscard]] const char* AdsErrorName(AdsLoadError error);
[[nodiscard]] const char* AdsErrorName(AdsShowError error);
/// "completed", "skipped" or "unknown".
[[nodiscard]] const char* AdsCompletionName(AdsShowCompletionState state);

class AdsInitializationListener {
 public:
  virtual ~AdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};

class AdsLoadListener {
 public:
  virtual ~AdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& unitId) = 0;
  virtual void OnAdLoadFailed(const std::string& unitId, AdsLoadError error, const std::string& message) = 0;
};

class AdsShowListener {
 public:
  virtual ~AdsShowListener() = default;
  virtual void OnAdShowFailed(const std::string& unitId, AdsShowError error, const std::string& message) = 0;
  virtual void OnAdShowStart(const std::string& unitId) = 0;
  virtual void OnAdShowClick(const std::string& unitId) = 0;
  virtual void OnAdShowComplete(const std::string& unitId, AdsShowCompletionState state) = 0;
};

}  // namespace engine
