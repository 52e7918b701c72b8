/*
 * Runs one effect's particles from emission to expiry. Simulate, called once per frame, ages and
 * moves the live particles, then walks the elapsed time through the emission cycle; EmitFor turns
 * each stretch of it into bursts and continuous emission, and Emit creates the particles. Play
 * must come first: it resets the cycle and takes the sorted copy of the bursts that EmitFor reads,
 * so edits to `bursts` wait for the next Play. Numbers such as gravity, speed and lifetime are
 * made finite where they are used, not where they are set.
 */
#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/camera/camera_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_system.h"

namespace engine {

namespace {

/// Content numbers reach the simulation through this: anything not finite becomes `fallback`.
float Finite(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

// Infinity becomes 0 too, not a huge value: a particle given an infinite lifetime range expires on
// its first step.
float NonNegative(float v) { return std::max(0.0f, Finite(v)); }

Color Mix(const Color& a, const Color& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

/// A unit vector uniformly inside the cone of half-angle `spreadDegrees` around `axis`.
Vec3 ConeDirection(Random& random, const Vec3& axis, float spreadDegrees) {
  // Drawing the cosine evenly, not the angle, spreads directions evenly over the sphere's surface;
  // even angles would crowd around the axis. At 180 degrees cosMax is -1 and the whole sphere is
  // covered.
  const float cosMax = std::cos(std::clamp(spreadDegrees, 0.0f, 180.0f) * kDeg2Rad);
  const float cosTheta = Lerp(1.0f, cosMax, random.Value());
  // Rounding can push the cosine just past 1; without the max the root would be NaN.
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = 2.0f * kPi * random.Value();
  // The helper must not be parallel to the axis, or the cross product is zero and normalizing it
  // fails. `axis` must have unit length.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? kUp : kRight;
  const Vec3 t1 = glm::normalize(glm::cross(axis, helper));
  const Vec3 t2 = glm::cross(axis, t1);
  return axis * cosTheta + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sinTheta;
}

}  // namespace

// Without its own seed every effect would start from the same default and play the same sequence.
void ParticleEffect::OnCreate() { random_.Seed(Random::Global().Next()); }

void ParticleEffect::OnEnable() {
  GetWorld().System<FxSystem>().Add(this);
  if (playOnEnable) Play();
}

// Unlike Stop, this also drops the live particles.
void ParticleEffect::OnDisable() {
  emitting_ = false;
  particles_.clear();
  if (FxSystem* system = GetWorld().FindSystem<FxSystem>()) system->Remove(this);
}

// The minimum also bounds the passes of Simulate's loop: a 0.1 s frame covers about two of the
// shortest cycles.
float ParticleEffect::CycleLength() const { return std::max(kMinDuration, Finite(duration, kMinDuration)); }

int ParticleEffect::Capacity() const { return std::clamp(maxParticles, 0, kMaxParticlesLimit); }

void ParticleEffect::Play() {
  // Only emission blocks a replay: once it has ended, Play starts again and the particles still
  // alive stay.
  if (!IsActiveAndEnabled() || emitting_) return;
  emitting_ = true;
  cycleTime_ = 0;
  nextBurst_ = 0;
  rateCarry_ = 0;
  sortedBursts_.clear();
  for (const ParticleBurst& b : bursts) {
    // A NaN time would also break the ordering the sort depends on.
    if (std::isfinite(b.time) && b.time >= 0 && b.count > 0) sortedBursts_.push_back(b);
  }
  // EmitFor stops at the first burst that is not yet due, so times must ascend; bursts with equal
  // times keep their listed order.
  std::stable_sort(sortedBursts_.begin(), sortedBursts_.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  if (cameraShake) GetWorld().System<CameraSystem>().Shake(shakeAmplitude, shakeDuration);
}

void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() { particles_.clear(); }

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
  if (simulationSpace == SimulationSpace::World) return p.position;
  return Object().GetTransform().TransformPoint(p.position);
}

void ParticleEffect::Emit(int count) {
  // Negative when maxParticles was lowered below the live count; nothing is emitted until enough
  // particles die.
  const int room = Capacity() - ParticleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = Object().GetTransform();
  const bool local = simulationSpace == SimulationSpace::Local;
  Vec3 axis = SafeNormalize(Vec3{Finite(direction.x), Finite(direction.y), Finite(direction.z)});
  if (axis == Vec3{0}) axis = kUp;
  const float radius = NonNegative(emitterRadius);
  const float spreadDegrees = Finite(spread);
  // World-space particles take the emitter's position and rotation at birth and then move
  // independently of it. Local ones stay in the object's frame, and WorldPosition applies the
  // transform when read.
  const Vec3 origin = local ? Vec3{0} : t.Position();
  const Quat rotation = local ? IdentityQuat() : t.Rotation();
  for (int i = 0; i < count; ++i) {
    Particle p;
    const Vec3 dir = ConeDirection(random_, axis, spreadDegrees);
    Vec3 offset{0};
    // The cube root fills the ball evenly, since volume grows with the radius cubed: a draw of
    // 0.125 gives half the radius, which encloses an eighth of the volume.
    if (radius > 0) offset = ConeDirection(random_, kUp, 180.0f) * (radius * std::cbrt(random_.Value()));
    p.position = origin + rotation * offset;
    p.velocity = rotation * dir * random_.Range(Finite(speed.x), Finite(speed.y));
    p.lifetime = random_.Range(NonNegative(lifetime.x), NonNegative(lifetime.y));
    p.startSize = random_.Range(NonNegative(startSize.x), NonNegative(startSize.y));
    p.size = p.startSize;
    p.color = startColor;
    particles_.push_back(p);
    ++emitted_;
  }
}

void ParticleEffect::EmitFor(float cycleFrom, float cycleTo) {
  // The end is inclusive, so a burst timed exactly at the cycle's end still fires; nextBurst_
  // keeps it from firing again in the next stretch.
  while (nextBurst_ < sortedBursts_.size() && sortedBursts_[nextBurst_].time <= cycleTo) {
    Emit(std::min(sortedBursts_[nextBurst_].count, kMaxParticlesLimit));
    ++nextBurst_;
  }
  // At 30 per second and 0.016 s frames the carry goes 0.48, 0.96, 1.44: the third frame emits one
  // and keeps 0.44.
  rateCarry_ += NonNegative(rateOverTime) * (cycleTo - cycleFrom);
  const float whole = std::floor(rateCarry_);
  rateCarry_ -= whole;  // what cannot be emitted now is dropped, not owed
  // Capped before the cast, as converting a float too large for int is undefined.
  if (whole >= 1) Emit(static_cast<int>(std::min(whole, static_cast<float>(kMaxParticlesLimit))));
}

void ParticleEffect::Simulate(float dt) {
  if (!std::isfinite(dt) || dt <= 0) return;

  // Live particles first, so the ones emitted below start this frame at the emitter.
  // Signed along world y like the physics world's gravity: a negative value pulls down.
  Vec3 pull{0, Finite(gravity), 0};
  // Particles are stepped in local axes, so the pull is turned into them to keep acting along
  // world y when the object is rotated.
  if (simulationSpace == SimulationSpace::Local)
    pull = Object().GetTransform().InverseTransformDirection(pull);
  // Expired particles go before emission, which frees their room under Capacity for this frame's
  // new ones.
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    return p.age >= p.lifetime;
  });
  const float endFactor = NonNegative(endSizeFactor);
  for (Particle& p : particles_) {
    p.velocity += pull * dt;
    p.position += p.velocity * dt;
    const float u = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
    // Computed from startSize, not the previous size, so it does not compound: 0.4 m with an end
    // factor of 0.5 is 0.3 m at half life.
    p.size = p.startSize * Lerp(1.0f, endFactor, u);
    p.color = Mix(startColor, endColor, u);
  }

  // A frame may cross the end of a cycle (several, for short looping cycles).
  const float length = CycleLength();
  float remaining = dt;
  while (emitting_ && remaining > 0) {
    // With a 1 s cycle at 0.9 and a 0.25 s frame, the first pass covers 0.1 s; a looping effect
    // then spends the other 0.15 s in the next cycle.
    const float step = std::min(remaining, length - cycleTime_);
    EmitFor(cycleTime_, cycleTime_ + step);
    cycleTime_ += step;
    remaining -= step;
    if (cycleTime_ >= length) {
      if (loop) {
        // rateCarry_ is kept, so continuous emission does not lose its fraction at each loop.
        cycleTime_ = 0;
        nextBurst_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
}

void ParticleEffect::Register(TypeRegistry& registry) {
  registry.Register<ParticleEffect>("ParticleEffect")
      .Field("duration", &ParticleEffect::duration)
      .Field("loop", &ParticleEffect::loop)
      .Field("playOnEnable", &ParticleEffect::playOnEnable)
      .Field("rateOverTime", &ParticleEffect::rateOverTime)
      .Field("bursts", &ParticleEffect::bursts)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Field("lifetime", &ParticleEffect::lifetime)
      .Field("speed", &ParticleEffect::speed)
      .Field("direction", &ParticleEffect::direction)
      .Field("spread", &ParticleEffect::spread)
      .Field("emitterRadius", &ParticleEffect::emitterRadius)
      .Field("startSize", &ParticleEffect::startSize)
      .Field("endSizeFactor", &ParticleEffect::endSizeFactor)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("endColor", &ParticleEffect::endColor)
      .Field("gravity", &ParticleEffect::gravity)
      .Field("simulationSpace", &ParticleEffect::simulationSpace)
      .Field("cameraShake", &ParticleEffect::cameraShake)
      .Field("shakeAmplitude", &ParticleEffect::shakeAmplitude)
      .Field("shakeDuration", &ParticleEffect::shakeDuration)
      .Operation("Play", &ParticleEffect::Play)
      .Operation("Stop", &ParticleEffect::Stop)
      .Operation("Clear", &ParticleEffect::Clear);
}

}  // namespace engine
