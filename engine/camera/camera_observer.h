#pragma once
// What the trace and tests may watch of the camera system.

namespace engine {

class VirtualCamera;

class CameraObserver {
 public:
  virtual ~CameraObserver() = default;
  /// Runs in step 9 of the frame in which another camera became live; `live` is nullptr when no virtual
  /// camera is active any more. The pointer is valid during the call only. The observer may remove itself
  /// here.
  virtual void OnLiveCameraChanged(VirtualCamera* live) = 0;
};

}  // namespace engine
