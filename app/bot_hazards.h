#pragma once
// What the --bot player knows about the arena's hazards, as a person learns it by watching: the spots where a
// danger sign blinks (remembered until the drop has landed), the reach of a punching glove about to punch or
// punching (its spring shows how soon), standing barrels, falling rocks and the road just ahead of each car.
// Each hazard is a zone on the ground: a disc, or a capsule along a segment, in world x and z.
//
// It reads the game's components and changes nothing.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace game {
class Barrel;
class BoxingGloveAnim;
class CarMovement;
class Puncher;
class SpawnObjectsInAir;
}  // namespace game

namespace app {

class BotHazards {
 public:
  static constexpr float kCharacterRadius = 0.32f;  ///< m, the character's capsule
  static constexpr float kMargin = 0.45f;           ///< m kept clear of every hazard besides the radii
  static constexpr float kSignRadius = 1.4f;        ///< m, where a dropped object may land around its sign
  /// s a sign is remembered after it was last seen lit: its dark phases and the fall of what it announces.
  static constexpr double kSignMemory = 2.2;
  static constexpr float kGloveRadius = 0.45f;  ///< m, half a glove across
  static constexpr float kGloveAtRest = 0.3f;   ///< m from its back marker that counts as pulled back
  static constexpr double kGloveWarning =
      1.3;                                     ///< s before a punch its reach is left alone: time to cross it
  static constexpr float kGloveMargin = 0.2f;  ///< m kept from a glove at rest
  static constexpr float kBarrelRadius = 0.45f;  ///< m
  static constexpr float kRockRadius = 0.7f;     ///< m
  static constexpr float kCarHalfWidth = 1.0f;   ///< m
  static constexpr float kCarHalfLength = 1.8f;  ///< m
  static constexpr double kCarLookAhead = 1.1;   ///< s of a car's drive kept clear ahead of it
  static constexpr double kRescan = 2.0;         ///< s between looks for hazard components (pools grow)

  struct Zone {
    engine::Vec3 a{0};  ///< segment start (y ignored)
    engine::Vec3 b{0};  ///< segment end; equal to a for a disc
    float radius = 0;   ///< m, including the character's radius and the margin
  };

  /// Forgets the last scene's hazards.
  void Reset();
  /// Rebuilds the zones from the scene at game time `now`.
  void Update(engine::World& world, double now);
  /// `point` lies in some zone.
  [[nodiscard]] bool Danger(const engine::Vec3& point) const;
  /// The level way out of the zone `point` lies deepest in; zero when it lies in none.
  [[nodiscard]] engine::Vec3 Escape(const engine::Vec3& point) const;
  [[nodiscard]] const std::vector<Zone>& Zones() const { return zones_; }

 private:
  struct Sign {
    engine::Ref<engine::SceneObject> object;
    engine::Vec3 at{0};
    double lastLit = -1e9;  ///< s of game time it was last seen lit
  };
  void Scan(engine::World& world);
  void AddCar(const game::CarMovement& car);

  std::vector<engine::Ref<game::SpawnObjectsInAir>> droppers_;
  std::vector<engine::Ref<game::BoxingGloveAnim>> gloves_;
  std::vector<engine::Ref<game::CarMovement>> cars_;
  std::vector<engine::Ref<game::Barrel>> barrels_;
  std::vector<engine::Ref<game::Puncher>> rocks_;
  std::vector<Sign> signs_;
  std::vector<Zone> zones_;
  double lastScan_ = -1e9;
};

}  // namespace app
