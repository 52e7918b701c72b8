/*
 * Maps the ads enums to fixed words by switch, one overload of AdsErrorName per error enum and
 * AdsCompletionName for how a show ended. The results are string literals, so callers may keep the
 * pointers and need not free them.
 */
#include "engine/ads/ads_listeners.h"

namespace engine {

const char* AdsErrorName(AdsInitializationError error) {
  switch (error) {
    case AdsInitializationError::Unknown:
      return "Unknown";
    case AdsInitializationError::InternalError:
      return "InternalError";
    case AdsInitializationError::InvalidArgument:
      return "InvalidArgument";
    case AdsInitializationError::NotSupported:
      return "NotSupported";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. With no default label
  // above, compilers that check switches can warn when a new enumerator has no case.
  return "Unknown";
}

const char* AdsErrorName(AdsLoadError error) {
  switch (error) {
    case AdsLoadError::Unknown:
      return "Unknown";
    case AdsLoadError::NotInitialized:
      return "NotInitialized";
    case AdsLoadError::InternalError:
      return "InternalError";
    case AdsLoadError::InvalidArgument:
      return "InvalidArgument";
    case AdsLoadError::NoFill:
      return "NoFill";
    case AdsLoadError::Timeout:
      return "Timeout";
  }
  return "Unknown";
}

const char* AdsErrorName(AdsShowError error) {
  switch (error) {
    case AdsShowError::Unknown:
      return "Unknown";
    case AdsShowError::NotInitialized:
      return "NotInitialized";
    case AdsShowError::NotReady:
      return "NotReady";
    case AdsShowError::VideoPlayerError:
      return "VideoPlayerError";
    case AdsShowError::InvalidArgument:
      return "InvalidArgument";
    case AdsShowError::AlreadyShowing:
      return "AlreadyShowing";
    case AdsShowError::InternalError:
      return "InternalError";
  }
  return "Unknown";
}

// These words are lower case, unlike the error names, and the service passes them to observers as
// the event's state.
const char* AdsCompletionName(AdsShowCompletionState state) {
  switch (state) {
    case AdsShowCompletionState::Completed:
      return "completed";
    case AdsShowCompletionState::Skipped:
      return "skipped";
    case AdsShowCompletionState::Unknown:
      return "unknown";
  }
  return "unknown";
}

}  // namespace engine
