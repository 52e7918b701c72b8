#pragma once
// A particle effect simulated on the CPU each frame (step 7): bursts and continuous emission over a cycle of
// `duration` seconds (repeated when looping), particles with a lifetime, speed, a cone of directions,
// gravity, and size and colour that change over their life, in world or local space. With the camera-shake
// switch on, every Play asks the camera system for a shake. Deactivating the object stops and clears it;
// play-when-enabled starts it on every activation. The renderer reads Particles() with WorldPosition().

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/random.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"

namespace engine {

class TypeRegistry;

enum class SimulationSpace { World, Local };

template <>
struct EnumNames<SimulationSpace> {
  static constexpr std::array<std::pair<SimulationSpace, const char*>, 2> kNames{
      {{SimulationSpace::World, "World"}, {SimulationSpace::Local, "Local"}}};
};

/// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
  float time = 0;  ///< s from the start of the cycle
  int count = 10;
  static void Describe(StructBuilder<ParticleBurst>& b) {
    b.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
  }
};

struct Particle {
  Vec3 position{0};         ///< m, in the effect's simulation space
  Vec3 velocity{0};         ///< m/s, in the simulation space
  float age = 0;            ///< s
  float lifetime = 1;       ///< s
  float startSize = 1;      ///< m
  float size = 1;           ///< m, now
  Color color{1, 1, 1, 1};  ///< now
};

class ParticleEffect : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "ParticleEffect";
  static constexpr float kMinDuration = 0.05f;  ///< s; shorter cycles are lengthened to this
  static constexpr int kMaxParticlesLimit = 10000;

  float duration = 1.0f;     ///< s, one emission cycle
  bool loop = false;         ///< start a new cycle when one ends
  bool playOnEnable = true;  ///< Play on every activation or enabling
  float rateOverTime = 0;    ///< particles per second, continuous
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;      ///< live particles at most; emission beyond is dropped
  Vec2 lifetime{1, 1};         ///< s, uniform in [x, y]
  Vec2 speed{5, 5};            ///< m/s, uniform in [x, y]
  Vec3 direction{0, 1, 0};     ///< local axis particles leave along
  float spread = 25.0f;        ///< degrees, half-angle of the cone around `direction` (180: every direction)
  float emitterRadius = 0;     ///< m, particles start uniformly inside this sphere around the emitter
  Vec2 startSize{0.3f, 0.3f};  ///< m, uniform in [x, y]
  float endSizeFactor = 1.0f;  ///< size at the end of life as a fraction of the start size
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  float gravity = 0;  ///< m/s^2 along world y, as the physics world's: negative pulls down
  SimulationSpace simulationSpace = SimulationSpace::World;
  bool cameraShake = false;     ///< each Play asks the camera system for a shake
  float shakeAmplitude = 0.3f;  ///< m
  float shakeDuration = 0.4f;   ///< s

  /// Starts emitting from the beginning of a cycle; does nothing while a cycle is emitting.
  void Play();
  /// Stops emitting; live particles live out their lifetime.
  void Stop();
  /// Removes every live particle at once (emission carries on if playing).
  void Clear();
  [[nodiscard]] bool IsEmitting() const { return emitting_; }
  /// From Play until emission has ended and the last particle has died.
  [[nodiscard]] bool IsPlaying() const { return emitting_ || !particles_.empty(); }
  [[nodiscard]] int ParticleCount() const { return static_cast<int>(particles_.size()); }
  [[nodiscard]] const std::vector<Particle>& Particles() const { return particles_; }
  [[nodiscard]] Vec3 WorldPosition(const Particle& p) const;
  /// Particles emitted since creation (tests, benchmarks).
  [[nodiscard]] std::uint64_t EmittedCount() const { return emitted_; }

  /// Advances by `dt` seconds (the effect system calls it each frame, step 7).
  void Simulate(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Emit(int count);
  void EmitFor(float cycleFrom, float cycleTo);
  [[nodiscard]] float CycleLength() const;
  [[nodiscard]] int Capacity() const;

  std::vector<Particle> particles_;
  Random random_{1};
  bool emitting_ = false;
  float cycleTime_ = 0;        ///< s into the present cycle
  std::size_t nextBurst_ = 0;  ///< bursts (in time order) already fired this cycle
  std::vector<ParticleBurst> sortedBursts_;
  float rateCarry_ = 0;  ///< fraction of a particle owed to continuous emission
  std::uint64_t emitted_ = 0;
};

}  // namespace engine
