#pragma once
// CarMovement: a vehicle that drives its route of waypoint markers at a steady speed in the horizontal plane,
// keeping its own height, and eases its heading toward the waypoint it drives to. The route loops or ends at
// the last waypoint. The car is moved directly each frame; with a kinematic body it shoves what it meets.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace game {

class CarMovement : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CarMovement";
  static constexpr float kArrivalDistance = 0.1f;  ///< m from a waypoint that counts as arrived

  float speed = 5;          ///< m/s
  float rotationSpeed = 5;  ///< 1/s: each frame the car turns by this × frame time of the angle still left
  bool isLooping = true;    ///< after the last waypoint, drive to the first again
  bool startAtCurrentIndex = true;  ///< first frame: stand on waypoint currentWaypointIndex facing the next
  std::vector<engine::Ref<engine::SceneObject>>
      waypoints;                 ///< the route in driving order; only x and z count
  int currentWaypointIndex = 0;  ///< the waypoint driven to; at the start, the starting one

  void OnFirstFrame() override;
  void OnFrame() override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// The route is usable: not empty and the index inside it (content may set any index). Logs once when not.
  [[nodiscard]] bool RouteUsable();
  bool reported_ = false;  ///< the unusable route was logged
};

}  // namespace game
