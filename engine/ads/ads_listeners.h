/*
 * Defines the vocabulary between the rewarded-video service and game code: error and completion
 * enums, a name table for each, and one listener interface for each of the stages initialise, load
 * and show. An initialise or load request is answered by either its success or its failure call. A
 * show is answered by OnAdShowFailed alone, or by OnAdShowStart, then a call per click, then
 * OnAdShowComplete.
 */
#pragma once
// What the rewarded-video service reports, and to whom. Every listener call arrives on the main thread from
// the frame loop (step 1 of a later frame), never inside the call that asked; a call whose listener component
// has been destroyed in the meantime is dropped.

#include <array>
#include <string>
#include <utility>

#include "engine/core/field_traits.h"

namespace engine {

enum class AdsInitializationError { Unknown, InternalError, InvalidArgument, NotSupported };
// NoFill is what the local service reports when its chosen outcome makes a load fail;
// NotInitialized also covers a load whose initialisation hadn't completed by delivery.
enum class AdsLoadError { Unknown, NotInitialized, InternalError, InvalidArgument, NoFill, Timeout };
// NotReady means the unit has no loaded video, while AlreadyShowing also covers a show that is
// accepted but not yet started.
enum class AdsShowError {
  Unknown,
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  AlreadyShowing,
  InternalError
};
// Says how a started video ended; a show that never starts gets an AdsShowError instead.
enum class AdsShowCompletionState { Completed, Skipped, Unknown };

// EnumName finds its words in these specialisations, so a new enumerator needs an entry here as
// well.
template <>
struct EnumNames<AdsInitializationError> {
  using E = AdsInitializationError;
  // The array size is written by hand. Too many entries don't compile, but a size larger than the
  // list leaves a trailing pair with a null name.
  static constexpr std::array<std::pair<E, const char*>, 4> kNames{{{E::Unknown, "Unknown"},
                                                                    {E::InternalError, "InternalError"},
                                                                    {E::InvalidArgument, "InvalidArgument"},
                                                                    {E::NotSupported, "NotSupported"}}};
};
template <>
struct EnumNames<AdsLoadError> {
  using E = AdsLoadError;
  static constexpr std::array<std::pair<E, const char*>, 6> kNames{{{E::Unknown, "Unknown"},
                                                                    {E::NotInitialized, "NotInitialized"},
                                                                    {E::InternalError, "InternalError"},
                                                                    {E::InvalidArgument, "InvalidArgument"},
                                                                    {E::NoFill, "NoFill"},
                                                                    {E::Timeout, "Timeout"}}};
};
template <>
struct EnumNames<AdsShowError> {
  using E = AdsShowError;
  static constexpr std::array<std::pair<E, const char*>, 7> kNames{{{E::Unknown, "Unknown"},
                                                                    {E::NotInitialized, "NotInitialized"},
                                                                    {E::NotReady, "NotReady"},
                                                                    {E::VideoPlayerError, "VideoPlayerError"},
                                                                    {E::InvalidArgument, "InvalidArgument"},
                                                                    {E::AlreadyShowing, "AlreadyShowing"},
                                                                    {E::InternalError, "InternalError"}}};
};
template <>
struct EnumNames<AdsShowCompletionState> {
  using E = AdsShowCompletionState;
  // Lower case on purpose of the output format: AdsCompletionName returns these words as they
  // stand.
  static constexpr std::array<std::pair<E, const char*>, 3> kNames{
      {{E::Completed, "completed"}, {E::Skipped, "skipped"}, {E::Unknown, "unknown"}}};
};

/// The error kind as a word for logs and the trace ("NoFill").
[[nodiscard]] constexpr const char* AdsErrorName(AdsInitializationError e) { return EnumName(e, "Unknown"); }
[[nodiscard]] constexpr const char* AdsErrorName(AdsLoadError e) { return EnumName(e, "Unknown"); }
[[nodiscard]] constexpr const char* AdsErrorName(AdsShowError e) { return EnumName(e, "Unknown"); }
/// "completed", "skipped" or "unknown".
[[nodiscard]] constexpr const char* AdsCompletionName(AdsShowCompletionState state) {
  return EnumName(state, "unknown");
}

class AdsInitializationListener {
 public:
  // Virtual, so an implementation can be destroyed through this interface.
  virtual ~AdsInitializationListener() = default;
  // Each accepted Initialize call gets its own completion, including a repeat with the same game
  // identifier.
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};

class AdsLoadListener {
 public:
  virtual ~AdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& unitId) = 0;
  // The unit identifier comes back with the answer, so one listener can serve several units.
  virtual void OnAdLoadFailed(const std::string& unitId, AdsLoadError error, const std::string& message) = 0;
};

class AdsShowListener {
 public:
  virtual ~AdsShowListener() = default;
  // No start or completion follows this call for the same request.
  virtual void OnAdShowFailed(const std::string& unitId, AdsShowError error, const std::string& message) = 0;
  virtual void OnAdShowStart(const std::string& unitId) = 0;
  // May come several times for one video, or not at all; a click doesn't end it.
  virtual void OnAdShowClick(const std::string& unitId) = 0;
  // Check the state before granting a reward, as skipped videos arrive here too.
  virtual void OnAdShowComplete(const std::string& unitId, AdsShowCompletionState state) = 0;
};

}  // namespace engine
