#pragma once
// CarMovement: a vehicle that drives its route of waypoint markers at a steady speed in the horizontal plane,
// keeping its own height, and eases its heading toward the waypoint it drives to. The route loops or ends at
// the last waypoint. The car is moved directly each frame; with a kinematic body it shoves what it meets.
//
// Cars give way to each other where their roads cross: a car waits while another car's footprint reaches
// into the strip in front of it (its own width, up to kGiveWayGap beyond the other's reach). When each stands
// in the other's strip, the one that has the other farther ahead waits, so the car already across goes on.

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
  static constexpr float kGiveWayGap = 0.6f;       ///< m kept between a waiting car's nose and the other car

  float speed = 5;          ///< m/s
  float rotationSpeed = 5;  ///< 1/s: each frame the car turns by this × frame time of the angle still left
  bool isLooping = true;    ///< after the last waypoint, drive to the first again
  bool startAtCurrentIndex = true;  ///< first frame: stand on waypoint currentWaypointIndex facing the next
  std::vector<engine::Ref<engine::SceneObject>>
      waypoints;                 ///< the route in driving order; only x and z count
  int currentWaypointIndex = 0;  ///< the waypoint driven to; at the start, the starting one
  float halfWidth = 0.9f;        ///< m, half the car's width, for giving way
  float halfLength = 1.7f;       ///< m, half its length

  void OnFirstFrame() override;
  void OnFrame() override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// The route is usable: not empty and the index inside it (content may set any index). Logs once when not.
  [[nodiscard]] bool RouteUsable();
  /// How far ahead `other` stands when its footprint reaches into the strip in front of this car, else < 0.
  [[nodiscard]] float Ahead(const CarMovement& other) const;
  /// Some other car is in the way and has not this one in its own way, or farther ahead.
  [[nodiscard]] bool MustGiveWay() const;
  bool reported_ = false;                       ///< the unusable route was logged
  std::vector<engine::Ref<CarMovement>> cars_;  ///< every car of the scene, this one too, in scene order
};

}  // namespace game
