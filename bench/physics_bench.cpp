// The arena's physics through raw Bullet calls and through the engine (scene objects, components, sync,
// events), stepped side by side in one run: hexagonal tiles, characters with an 11-bone ragdoll each (each
// bone's shape beside its joint, as in the game, and its body at the shape's centre on both sides; half of
// them free at a time, switching every 2 s), bombs in flight with swept collision, and barrels. Prints
// microseconds per step (median) for both and their ratio, at 1x and 4x the counts. Both sides build the same
// scene: each run prints the broadphase pairs, manifolds and contact points of both worlds (averaged over the
// steps; they agree within a few per cent) and the allocations per step, Bullet's own (btAlignedAlloc) and,
// for the engine, operator new.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/cone_twist_joint.h"
#include "engine/physics/convex_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/registration.h"

// Allocation counters: Bullet's through its allocator hook, everything else through operator new.
std::atomic<long> gBulletAllocs{0};
std::atomic<long> gNews{0};

// Goes straight to malloc, as the Bullet hook does, so an allocation raises one counter or the
// other and never both. A size of 0 becomes 1 because malloc(0) may return null, which would be
// taken for exhausted memory.
void* operator new(std::size_t size) {
  ++gNews;
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms have to be replaced along with new, since the blocks come from malloc and must
// go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void* CountedBulletAlloc(std::size_t size) {
  ++gBulletAllocs;
  return std::malloc(size);
}
void CountedBulletFree(void* p) { std::free(p); }

using engine::Quat;
using engine::Vec3;

constexpr float kDt = 0.02f;          // s
constexpr float kGravity = -18;       // m/s², the bomb template's
constexpr int kSwitchSteps = 100;     // 2 s between ragdoll switches
constexpr int kBombFlightSteps = 75;  // 1.5 s, then the bomb is thrown again
// A hexagon of radius 1 m is 2 * cos 30° = 1.73 m across its flats, so a spacing of 1.8 m leaves a
// gap of about 7 cm between neighbours in a row.
constexpr float kTileRadius = 1.0f, kTileHeight = 0.3f, kTileSpacing = 1.8f;  // m

// Layers: tiles 1, character roots 2, free bones 3, animated bones 4, bombs 5, barrels 6.
constexpr int kTiles = 1, kRoots = 2, kFreeBones = 3, kAnimBones = 4, kBombs = 5, kBarrels = 6;
// The swap makes the answer independent of argument order, so the masks built from it agree on
// both sides of a pair. After it a <= b: tiles and animated bones (1, 4) give false, animated
// bones and bombs (4, 5) give true. Only layers are compared, so a free bone passes through every
// character's root.
bool LayersCollide(int a, int b) {
  if (a > b) std::swap(a, b);
  if (a == kAnimBones || b == kAnimBones)
    return a == kBombs || b == kBombs;  // animated bones feel bombs only
  if (a == kTiles && b == kTiles) return false;
  if (a == kRoots && b == kFreeBones) return false;  // never the own root capsule
  return true;
}
// Sets bit l for each layer l that collides with this one. For animated bones only bombs qualify,
// so the mask is 1 << 5 = 32.
int MaskOf(int layer) {
  int m = 0;
  for (int l = 0; l < 32; ++l) m |= LayersCollide(layer, l) ? 1 << l : 0;
  return m;
}

struct BoneDef {
  int parent;        // -1: the pelvis, under the root
  float x, y, z;     // m, local to the parent (the pelvis: to the feet)
  int shape;         // 0 box, 1 capsule, 2 sphere
  float a, b;        // box half extents x/y (z = a) or radius/height
  float centre;      // m along the bone's y: the shape hangs beside the joint, as in the game's characters
  int joint;         // 0 none, 1 hinge, 2 cone twist
  float ax, ay, az;  // joint axis
  float mass;        // kg
};
// A row's position is the bone's index, which Sway and the parent column rely on. A parent must
// stand before its children, because the pose and creation loops read the parent's result in the
// same pass. Bone 4, for example, has its joint at 1.0 + 0.1 + 0.45 - 0.3 = 1.25 m above the feet,
// and its shape's centre 0.15 m lower.
constexpr BoneDef kBones[] = {
    {-1, 0, 1.0f, 0, 0, 0.17f, 0.1f, 0, 0, 0, 0, 0, 3},
    {0, 0, 0.1f, 0, 1, 0.12f, 0.5f, 0.25f, 1, 1, 0, 0, 3},
    {1, 0, 0.5f, 0, 2, 0.12f, 0, 0.12f, 2, 0, 1, 0, 1.5f},
    {1, -0.18f, 0.45f, 0, 1, 0.05f, 0.3f, -0.15f, 2, 0, -1, 0, 1},
    {3, 0, -0.3f, 0, 1, 0.05f, 0.3f, -0.15f, 1, 1, 0, 0, 1},
    {1, 0.18f, 0.45f, 0, 1, 0.05f, 0.3f, -0.15f, 2, 0, -1, 0, 1},
    {5, 0, -0.3f, 0, 1, 0.05f, 0.3f, -0.15f, 1, 1, 0, 0, 1},
    {0, -0.1f, -0.1f, 0, 1, 0.07f, 0.45f, -0.225f, 2, 0, -1, 0, 2},
    {7, 0, -0.45f, 0, 1, 0.06f, 0.45f, -0.225f, 1, 1, 0, 0, 1.5f},
    {0, 0.1f, -0.1f, 0, 1, 0.07f, 0.45f, -0.225f, 2, 0, -1, 0, 2},
    {9, 0, -0.45f, 0, 1, 0.06f, 0.45f, -0.225f, 1, 1, 0, 0, 1.5f},
};
// Must equal the number of rows above: it sizes the per-character arrays and bounds every loop
// over the bones.
constexpr int kBoneCount = 11;
constexpr float kRootHeight = 0.9f;  // m from the feet to the root capsule's centre
// The raw root body sits at its capsule's centre, the engine's root object at the feet with the capsule
// centred above: the raw side places the pelvis from the capsule's centre.
float LocalY(const BoneDef& d) { return d.parent < 0 ? d.y - kRootHeight : d.y; }

// The animation: limbs swing about x with the walk.
Quat Sway(int bone, float t) {
  // Bones 3 and 7 swing together and 5 and 9 against them, by up to 0.5 rad. The others get a zero
  // angle, so the lower limbs simply follow their parents.
  const float s = (bone == 3 || bone == 7) ? 1.0f : (bone == 5 || bone == 9) ? -1.0f : 0.0f;
  return glm::angleAxis(0.5f * s * std::sin(6.0f * t), Vec3(1, 0, 0));
}

struct Counts {
  int tiles, characters, bombs, barrels;
};

// The same pseudo-random throws for both worlds.
struct Lcg {
  // Each arena owns one generator with this same start value, so the n-th throw is the same in
  // both as long as each takes its five numbers per throw in the same order.
  std::uint32_t s = 12345;
  float Next() {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and stays
    // below 1.
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
};

Vec3 TilePosition(int i, int side) {
  const int r = i / side, c = i % side;
  return {(static_cast<float>(c) + 0.5f * static_cast<float>(r % 2) - 0.5f * static_cast<float>(side)) *
              kTileSpacing,
          -kTileHeight * 0.5f,
          (static_cast<float>(r) - 0.5f * static_cast<float>(side)) * kTileSpacing * 0.87f};
}
// Four characters to a row, 3 m apart, with the feet 5 cm above the tiles. Character 5 starts at x
// = -1.5, z = -1.5.
Vec3 CharacterStart(int i) {
  return {static_cast<float>(i % 4) * 3 - 4.5f, 0.05f, static_cast<float>(i / 4) * 3 - 4.5f};
}
// A constant 1.5 m/s whose heading turns at 0.5 rad/s, which is a circle of 3 m radius. The index
// shifts the phase so that characters head different ways.
Vec3 WalkVelocity(int i, float t) {
  return 1.5f *
         Vec3(std::cos(0.5f * t + static_cast<float>(i)), 0, std::sin(0.5f * t + static_cast<float>(i)));
}
// Starts within 8 m of the middle on x and z, 1.5 m up, with an upward speed of 9 to 13 m/s. Under
// a gravity of 18 m/s² the bomb is back at its starting height after 1 to 1.44 s, just inside the
// 1.5 s flight.
void Throw(Lcg& rng, Vec3& position, Vec3& velocity) {
  position = {rng.Next() * 16 - 8, 1.5f, rng.Next() * 16 - 8};
  velocity = {rng.Next() * 10 - 5, 9 + rng.Next() * 4, rng.Next() * 10 - 5};
}

// Six corners at two heights give 12 points. The first corner points along +z, which turns the
// flat sides towards the neighbours in the same row.
std::vector<Vec3> HexPoints() {
  std::vector<Vec3> p;
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * 60.0f * engine::kDeg2Rad;
    for (float y : {-0.5f * kTileHeight, 0.5f * kTileHeight})
      p.push_back({kTileRadius * std::sin(a), y, kTileRadius * std::cos(a)});
  }
  return p;
}

// These conversions go by component name because the two libraries order a quaternion's
// constructor arguments differently: Bullet takes w last.
btVector3 B(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion B(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// ---- raw Bullet -------------------------------------------------------------------------------------------

// The engine's rule: static or kinematic against static or kinematic needs no pair, unless one is a trigger.
struct SkipStaticPairs final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Both objects must have contact response for the pair to be dropped. The case that matters
    // here is a ragdoll's kinematic root standing on static tiles, a pair that the layer masks let
    // through.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
        b->hasContactResponse()) {
      return false;
    }
    // Bullet's own test still applies to the rest, such as two sleeping objects or bodies linked
    // by a joint that disables their collision.
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

/// Pairs, manifolds and contact points of a world now.
struct Work {
  // Running sums over the steps, not a snapshot: Measure divides them by the step count. Points
  // are counted apart from manifolds because a manifold can exist with no contact in it.
  double pairs = 0, manifolds = 0, points = 0;
  void Add(btDiscreteDynamicsWorld& w) {
    pairs += w.getPairCache()->getNumOverlappingPairs();
    btDispatcher& d = *w.getDispatcher();
    manifolds += d.getNumManifolds();
    for (int i = 0; i < d.getNumManifolds(); ++i) points += d.getManifoldByIndexInternal(i)->getNumContacts();
  }
};

// The baseline: the same scene built and stepped with direct Bullet calls. The constructor builds
// every body, Step drives the animated characters and the bombs and then runs the simulation, and
// SetRagdoll moves a character between animated and free. Shapes, bodies, motion states and joints
// belong to objects_; other members hold plain pointers to them, valid for the arena's lifetime.
class RawArena {
 public:
  explicit RawArena(const Counts& n) {
    world_.setGravity(btVector3(0, kGravity, 0));
    // Bullet then refreshes bounding boxes for active objects only, which spares the sleeping
    // tiles.
    world_.setForceUpdateAllAabbs(false);
    hex_.setMargin(0.005f);
    // Passing false puts off the bounding box until all 12 points are in; recalcLocalAabb then
    // computes it once. Skipping that call would leave the box wrong for every tile, as they share
    // this shape.
    for (const Vec3& p : HexPoints()) hex_.addPoint(B(p), false);
    hex_.recalcLocalAabb();
    // The smallest square grid that holds all tiles: 10 for 100, 20 for 400. A count that is no
    // square leaves the last rows short.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n.tiles))));
    for (int i = 0; i < n.tiles; ++i) {
      auto* o = Own(new btCollisionObject());
      o->setCollisionShape(&hex_);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), B(TilePosition(i, side))));
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      world_.addCollisionObject(o, 1 << kTiles, MaskOf(kTiles));
      // A new collision object starts out active, so without this its box would be refreshed each
      // step. Adding it to the world has already computed the box.
      o->forceActivationState(ISLAND_SLEEPING);
    }
    for (int i = 0; i < n.characters; ++i) AddCharacter(i);
    for (int i = 0; i < n.bombs; ++i) {
      Bomb b;
      b.body = NewBody(0.5f, Shape(new btSphereShape(0.1f)), btTransform::getIdentity());
      // The sweep applies when the bomb moves more than 0.1 m in a step, which is above 5 m/s at
      // 0.02 s. The swept sphere is kept slightly smaller than the bomb's own 0.1 m radius.
      b.body->setCcdMotionThreshold(0.1f);
      b.body->setCcdSweptSphereRadius(0.08f);
      world_.addRigidBody(b.body, 1 << kBombs, MaskOf(kBombs));
      // Staggers the first throws over the flight time: with 30 bombs, bomb 1 starts at age 2 and
      // bomb 29 at 72, so they are not all thrown in one step.
      b.age = i * kBombFlightSteps / n.bombs;
      bombs_.push_back(b);
    }
    for (int i = 0; i < n.barrels; ++i) {
      auto* body = NewBody(
          10, Shape(new btCapsuleShape(0.4f, 0.4f)),
          btTransform(btQuaternion::getIdentity(), btVector3(static_cast<float>(i) * 2 - 4, 0.8f, 6)));
      world_.addRigidBody(body, 1 << kBarrels, MaskOf(kBarrels));
      dynamic_.push_back(body);
    }
  }
  [[nodiscard]] btDiscreteDynamicsWorld& World() { return world_; }
  // objects_ is declared after world_ and so is destroyed before it; the world has to be emptied
  // here or it would be left with pointers to deleted bodies. Constraints go first because they
  // refer to the bodies. Counting down keeps the remaining indices valid while the arrays shrink.
  ~RawArena() {
    for (int i = world_.getNumConstraints() - 1; i >= 0; --i)
      world_.removeConstraint(world_.getConstraint(i));
    for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i)
      world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
  }

  void Step(int step) {
    const float t = static_cast<float>(step) * kDt;
    if (step % kSwitchSteps == 0) {
      // Neighbouring indices are in opposite states and all flip together. At step 0 the even
      // characters are free, at step 100 the odd ones.
      for (std::size_t i = 0; i < characters_.size(); ++i)
        SetRagdoll(characters_[i], (i + static_cast<std::size_t>(step / kSwitchSteps)) % 2 == 0);
    }
    for (std::size_t i = 0; i < characters_.size(); ++i) {
      Character& c = characters_[i];
      if (c.ragdoll) continue;
      btVector3 v = B(WalkVelocity(static_cast<int>(i), t));
      // Only the horizontal speed is dictated. Keeping the body's own vertical speed lets gravity
      // and the floor act on the root.
      v.setY(c.root->getLinearVelocity().y());
      c.root->activate(true);
      c.root->setLinearVelocity(v);
      // Joint frames in world space, filled parent first so that a child can build on
      // world[d.parent]. They are not body poses: Centre(d) adds the shift from the joint to the
      // shape's centre.
      btTransform world[kBoneCount];
      for (int k = 0; k < kBoneCount; ++k) {
        const BoneDef& d = kBones[k];
        const btTransform local(B(Sway(k, t)), btVector3(d.x, LocalY(d), d.z));
        world[k] = (d.parent < 0 ? c.root->getWorldTransform() : world[d.parent]) * local;
        // A kinematic body takes its pose from its motion state during the step, and Bullet
        // derives its velocity from the change. Writing the body's transform directly would be
        // overwritten.
        c.motion[k]->setWorldTransform(world[k] * Centre(d));
      }
    }
    for (Bomb& b : bombs_) {
      // A bomb flies on until its 75th step or until it has dropped below -3 m, whichever comes
      // first.
      if (++b.age < kBombFlightSteps && b.body->getWorldTransform().getOrigin().y() > -3) continue;
      b.age = 0;
      Vec3 p, v;
      Throw(rng_, p, v);
      const btTransform pose(btQuaternion::getIdentity(), B(p));
      b.body->setWorldTransform(pose);
      // Bullet keeps a separate pose for interpolation; left alone, it would still hold the place
      // where the last flight ended.
      b.body->setInterpolationWorldTransform(pose);
      b.body->setLinearVelocity(B(v));
      // Setting a velocity does not wake a body, and the bomb may have fallen asleep where it
      // landed.
      b.body->activate(true);
    }
    // With 0 substeps Bullet advances once by exactly the time passed in, with no accumulator, so
    // one call is one step.
    world_.stepSimulation(kDt, 0, kDt);
    // What a game needs back: the poses of the moving bodies.
    poses_.clear();
    for (btRigidBody* b : dynamic_) {
      // Sleeping and kinematic bodies are left out: the former have not moved, and the latter were
      // posed by the caller.
      if (b->isActive() && !b->isStaticOrKinematicObject()) poses_.push_back(b->getWorldTransform());
    }
  }

 private:
  struct Character {
    btRigidBody* root = nullptr;
    btRigidBody* bones[kBoneCount] = {};
    btMotionState* motion[kBoneCount] = {};
    btTypedConstraint* joints[kBoneCount] = {};
    // Starts true because AddCharacter builds the bones free and jointed; SetRagdoll returns early
    // when the state already matches, so a false here would make its first switch do nothing.
    bool ragdoll = true;
  };
  struct Bomb {
    btRigidBody* body = nullptr;
    int age = 0;
  };

  template <class T>
  T* Own(T* o) {
    // The deleter remembers T while the pointer is stored as void. T must therefore be the
    // object's real type or a base with a virtual destructor, as btCollisionShape is for the call
    // from Shape.
    objects_.emplace_back(o, [](void* p) { delete static_cast<T*>(p); });
    return o;
  }
  btCollisionShape* Shape(btCollisionShape* s) { return Own(s); }
  // A bone's body sits at its shape's centre, beside the bone's joint.
  static btTransform Centre(const BoneDef& d) {
    return btTransform(btQuaternion::getIdentity(), btVector3(0, d.centre, 0));
  }
  btRigidBody* NewBody(float mass, btCollisionShape* shape, const btTransform& pose,
                       btMotionState* ms = nullptr) {
    btVector3 inertia(0, 0, 0);
    // Without mass the inertia stays zero, which Bullet reads as immovable.
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    if (ms == nullptr) ms = Own(new btDefaultMotionState(pose));
    auto* body = Own(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, ms, shape, inertia)));
    body->setWorldTransform(pose);
    return body;
  }

  void AddCharacter(int i) {
    Character c;
    const Vec3 start = CharacterStart(i);
    c.root = NewBody(5, Shape(new btCapsuleShape(0.3f, 1.2f)),
                     btTransform(btQuaternion::getIdentity(), B(start + Vec3(0, kRootHeight, 0))));
    // No rotation on any axis, so the root capsule stays upright; the engine side freezes rotation
    // for the same effect.
    c.root->setAngularFactor(0);
    world_.addRigidBody(c.root, 1 << kRoots, MaskOf(kRoots));
    dynamic_.push_back(c.root);
    btTransform world[kBoneCount];
    for (int k = 0; k < kBoneCount; ++k) {
      const BoneDef& d = kBones[k];
      btCollisionShape* s = d.shape == 0   ? Shape(new btBoxShape(btVector3(d.a, d.b, d.a)))
                            : d.shape == 1 ? Shape(new btCapsuleShape(d.a, std::max(0.0f, d.b - 2 * d.a)))
                                           : Shape(new btSphereShape(d.a));
      world[k] = (d.parent < 0 ? c.root->getWorldTransform() : world[d.parent]) *
                 btTransform(btQuaternion::getIdentity(), btVector3(d.x, LocalY(d), d.z));
      const btTransform body = world[k] * Centre(d);
      c.motion[k] = Own(new btDefaultMotionState(body));
      c.bones[k] = NewBody(d.mass, s, body, c.motion[k]);
      c.bones[k]->setDamping(0.05f, 0.85f);
      world_.addRigidBody(c.bones[k], 1 << kFreeBones, MaskOf(kFreeBones));
      dynamic_.push_back(c.bones[k]);
      if (d.joint == 0) continue;
      // The joint sits at the bone's origin, not at its body's centre. No bone is rotated yet, so
      // the table's axis can be used as a world axis.
      btTransform j(btQuaternion::getIdentity(), world[k].getOrigin());
      // Bullet hinges turn about their frame's z and cone twists about its x, so the frame is
      // rotated to bring that axis onto the one in the table.
      const btVector3 frameAxis = d.joint == 1 ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
      j.setRotation(shortestArcQuat(frameAxis, btVector3(d.ax, d.ay, d.az)));
      btRigidBody& a = *c.bones[k];
      btRigidBody& p = *c.bones[d.parent];
      // One world frame expressed in each body's space. Both sides coincide at creation, so the
      // joint starts without error to correct.
      const btTransform inA = a.getWorldTransform().inverse() * j, inB = p.getWorldTransform().inverse() * j;
      if (d.joint == 1) {
        auto* h = Own(new btHingeConstraint(a, p, inA, inB));
        h->setLimit(-45 * engine::kDeg2Rad, 45 * engine::kDeg2Rad);
        c.joints[k] = h;
      } else {
        auto* cone = Own(new btConeTwistConstraint(a, p, inA, inB));
        cone->setLimit(45 * engine::kDeg2Rad, 45 * engine::kDeg2Rad, 20 * engine::kDeg2Rad);
        c.joints[k] = cone;
      }
      // The true turns off collision between the two linked bodies, whose shapes meet at the
      // joint.
      world_.addConstraint(c.joints[k], true);
    }
    characters_.push_back(c);
    // Every character begins animated; the switch in step 0 then frees half of them.
    SetRagdoll(characters_.back(), false);
  }

  // The safe switch: out of the world, flags and mass, back in with group and mask.
  void SetKind(btRigidBody* b, bool kinematic, float mass, int layer) {
    // Bullet sorts a body by its flags and collision group when it is added, so changing these in
    // place would leave it filed under its old kind.
    world_.removeRigidBody(b);
    if (kinematic) {
      b->getMotionState()->setWorldTransform(b->getWorldTransform());  // hold the pose: no velocity spike
      b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setMassProps(0, btVector3(0, 0, 0));
    } else {
      b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      btVector3 inertia;
      b->getCollisionShape()->calculateLocalInertia(mass, inertia);
      b->setMassProps(mass, inertia);
    }
    // Recomputes the world-space inertia from the mass properties just set and the current
    // rotation.
    b->updateInertiaTensor();
    // A kinematic body must not fall asleep, since its motion state is read only while it is
    // awake. A free one gets back the normal state and may sleep again.
    b->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    world_.addRigidBody(b, 1 << layer, MaskOf(layer));
    // Bullet stores gravity as a force scaled by mass, so it is set after the mass. With zero mass
    // the call has no effect.
    b->setGravity(btVector3(0, kGravity, 0));
    b->activate(true);
  }

  void SetRagdoll(Character& c, bool on) {
    if (c.ragdoll == on) return;
    c.ragdoll = on;
    for (int k = 0; k < kBoneCount; ++k) {
      // Joints come out before their bodies leave the world. When a character is being freed they
      // are already out and nothing is removed.
      if (c.joints[k] != nullptr) world_.removeConstraint(c.joints[k]);
    }
    // Root and bones swap roles: while the ragdoll is free the root is kinematic, and while the
    // root walks the bones are kinematic and on the layer that meets bombs only.
    SetKind(c.root, on, 5, kRoots);
    for (int k = 0; k < kBoneCount; ++k)
      SetKind(c.bones[k], !on, kBones[k].mass, on ? kFreeBones : kAnimBones);
    if (on) {
      for (int k = 0; k < kBoneCount; ++k) {
        // Joints return only after every bone is dynamic again, so none is added between bodies of
        // mixed kinds.
        if (c.joints[k] != nullptr) world_.addConstraint(c.joints[k], true);
      }
    }
  }

  btDefaultCollisionConfiguration config_;
  SkipStaticPairs dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btConvexHullShape hex_;
  // Each entry carries its own deleter as a function pointer, which lets shapes, bodies, motion
  // states and joints share one list.
  std::vector<std::unique_ptr<void, void (*)(void*)>> objects_;
  std::vector<Character> characters_;
  std::vector<Bomb> bombs_;
  std::vector<btRigidBody*> dynamic_;
  std::vector<btTransform> poses_;
  Lcg rng_;
};

// ---- the engine -------------------------------------------------------------------------------------------

// Walks the root and sways the limbs while animated; switches the ragdoll every 2 s.
class BenchCharacter : public engine::Component {
 public:
  int index = 0;
  bool ragdoll = true;
  // bones and rest run in parallel, indexed like kBones: OnPhysicsStep uses the same k for the
  // body, its resting offset and its sway.
  std::vector<engine::RigidBody*> bones;
  std::vector<engine::Vec3> rest;

  void SetRagdoll(bool on) {
    if (ragdoll == on) return;
    ragdoll = on;
    GetComponent<engine::RigidBody>()->SetKinematic(on);
    for (engine::RigidBody* b : bones) {
      b->SetKinematic(!on);
      b->Object().SetLayer(on ? kFreeBones : kAnimBones);
    }
  }
  void OnPhysicsStep() override {
    // Makes the step number zero-based like the raw side's argument: a count of 1 becomes step 0,
    // where the first switch falls.
    const std::uint64_t step = GetWorld().PhysicsStepCount() - 1;
    if (step % kSwitchSteps == 0)
      SetRagdoll((static_cast<std::uint64_t>(index) + step / kSwitchSteps) % 2 == 0);
    if (ragdoll) return;
    const float t = static_cast<float>(step) * kDt;
    auto* rb = GetComponent<engine::RigidBody>();
    // Moves the root by this step's share of the walk, 1.5 * 0.02 = 0.03 m, along the same heading
    // the raw side sets as a velocity.
    rb->MovePosition(rb->Position() + WalkVelocity(index, t) * kDt);
    for (std::size_t k = 0; k < bones.size(); ++k) {
      // The joint offset is restored as well as the rotation, because a spell as a free ragdoll
      // can leave the bone away from its resting place.
      bones[k]->GetTransform().SetLocalPosition(rest[k]);
      bones[k]->GetTransform().SetLocalRotation(Sway(static_cast<int>(k), t));
    }
  }
};

class BenchBomb : public engine::Component {
 public:
  int age = 0;
  int contacts = 0;
  // Borrowed from the arena and shared by its bombs, so they draw from one sequence. It must be
  // set before the first throw.
  Lcg* rng = nullptr;
  void OnPhysicsStep() override {
    auto* rb = GetComponent<engine::RigidBody>();
    if (++age < kBombFlightSteps && rb->Position().y > -3) return;
    age = 0;
    Vec3 p, v;
    Throw(*rng, p, v);
    rb->SetPosition(p);
    rb->SetVelocity(v);
  }
  void OnContact(const engine::ContactEvent&) override { ++contacts; }
};

// The same scene built from scene objects and components. Here the characters and bombs drive
// themselves in OnPhysicsStep, so Step only has to advance the world. Counts, sizes, masses and
// layers must be kept equal to RawArena's, or the ratio Measure prints compares different work.
class EngineArena {
 public:
  explicit EngineArena(const Counts& n) {
    engine::RegisterEngineTypes(engine::TypeRegistry::Global());
    engine::PhysicsWorld& physics = world_.System<engine::PhysicsWorld>();
    physics.SetGravity({0, kGravity, 0});
    for (int a = 0; a < 32; ++a) {
      // Starting b at a names each unordered pair once, the diagonal included: 528 calls for 32
      // layers.
      for (int b = a; b < 32; ++b) physics.SetLayerCollision(a, b, LayersCollide(a, b));
    }
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n.tiles))));
    for (int i = 0; i < n.tiles; ++i) {
      engine::SceneObject* tile = world_.CreateObject("Tile");
      tile->SetLayer(kTiles);
      tile->GetTransform().SetPosition(TilePosition(i, side));
      tile->AddComponent<engine::ConvexCollider>()->SetHexagon(kTileRadius, kTileHeight);
    }
    for (int i = 0; i < n.characters; ++i) AddCharacter(i);
    for (int i = 0; i < n.bombs; ++i) {
      engine::SceneObject* o = world_.CreateObject("Bomb");
      o->SetLayer(kBombs);
      auto* rb = o->AddComponent<engine::RigidBody>();
      rb->SetMass(0.5f);
      rb->SetContinuousCollision(true);
      o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
      auto* bomb = o->AddComponent<BenchBomb>();
      bomb->rng = &rng_;
      // The same stagger as on the raw side, so both arenas throw a given bomb after the same
      // number of steps.
      bomb->age = i * kBombFlightSteps / n.bombs;
    }
    for (int i = 0; i < n.barrels; ++i) {
      engine::SceneObject* o = world_.CreateObject("Barrel");
      o->SetLayer(kBarrels);
      o->GetTransform().SetPosition({static_cast<float>(i) * 2 - 4, 0.8f, 6});
      o->AddComponent<engine::RigidBody>()->SetMass(10);
      auto* c = o->AddComponent<engine::CapsuleCollider>();
      c->SetRadius(0.4f);
      c->SetHeight(1.2f);
    }
  }
  void Step() { world_.Frame(kDt); }
  [[nodiscard]] btDiscreteDynamicsWorld& Bullet() { return world_.System<engine::PhysicsWorld>().Bullet(); }
  /// Bomb contact events delivered so far, and pairs touching now: the engine side did the same work.
  [[nodiscard]] std::pair<int, std::size_t> Activity() {
    int contacts = 0;
    for (BenchBomb* b : world_.FindComponents<BenchBomb>()) contacts += b->contacts;
    return {contacts, world_.System<engine::PhysicsWorld>().TouchingPairCount()};
  }

 private:
  void AddCharacter(int i) {
    engine::SceneObject* root = world_.CreateObject("Character");
    root->SetLayer(kRoots);
    root->GetTransform().SetPosition(CharacterStart(i));
    auto* rb = root->AddComponent<engine::RigidBody>();
    rb->SetMass(5);
    rb->SetFreezeRotation(true, true, true);
    auto* capsule = root->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    // The full height, caps included: it matches the raw capsule's 1.2 m plus two radii of 0.3 m.
    capsule->SetHeight(1.8f);
    // This object's origin is at the feet, so the capsule is raised to where the raw body's centre
    // is.
    capsule->SetCenter({0, kRootHeight, 0});
    auto* character = root->AddComponent<BenchCharacter>();
    character->index = i;
    std::vector<engine::SceneObject*> objects;
    for (int k = 0; k < kBoneCount; ++k) {
      const BoneDef& d = kBones[k];
      // Bones are nested as in the table, with the pelvis under the root, so moving the root
      // carries the animated skeleton along. The parent's object already exists because parents
      // come first.
      engine::SceneObject* bone =
          world_.CreateObject("Bone", d.parent < 0 ? root : objects[static_cast<std::size_t>(d.parent)]);
      bone->SetLayer(kFreeBones);
      bone->GetTransform().SetLocalPosition({d.x, d.y, d.z});
      auto* body = bone->AddComponent<engine::RigidBody>();
      body->SetMass(d.mass);
      body->SetDrag(0.05f);
      body->SetAngularDrag(0.85f);
      engine::Collider* collider = nullptr;
      if (d.shape == 0) {
        auto* c = bone->AddComponent<engine::BoxCollider>();
        // Full edge lengths here, where Bullet's box takes half extents.
        c->SetSize({2 * d.a, 2 * d.b, 2 * d.a});
        collider = c;
      } else if (d.shape == 1) {
        auto* c = bone->AddComponent<engine::CapsuleCollider>();
        c->SetRadius(d.a);
        c->SetHeight(d.b);
        collider = c;
      } else {
        auto* c = bone->AddComponent<engine::SphereCollider>();
        c->SetRadius(d.a);
        collider = c;
      }
      collider->SetCenter({0, d.centre, 0});
      if (d.joint != 0) {
        // Both branches are cast to the base type because the conditional operator needs one
        // common pointer type.
        engine::Joint* j = d.joint == 1
                               ? static_cast<engine::Joint*>(bone->AddComponent<engine::HingeJoint>())
                               : static_cast<engine::Joint*>(bone->AddComponent<engine::ConeTwistJoint>());
        j->connectedBody = objects[static_cast<std::size_t>(d.parent)]->GetComponent<engine::RigidBody>();
        j->axis = {d.ax, d.ay, d.az};  // the joint takes its frames from these at the first step
      }
      objects.push_back(bone);
      character->bones.push_back(body);
      character->rest.push_back(bone->GetTransform().LocalPosition());
    }
    // Comes after the loop because it walks the bones collected there. The flag starts true, so
    // this call really switches and leaves the character animated.
    character->SetRagdoll(false);
  }

  engine::World world_;
  Lcg rng_;
};

// Takes a copy, so the caller's samples keep their order. For an even count it picks the upper of
// the two middle values, index 500 of 1000, and it needs at least one sample.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Filled by each Measure call and printed at the end of main, so the figure lines come out
// together after the longer reports.
std::vector<std::string> gFigures;

void Measure(const char* label, const Counts& n, int steps) {
  RawArena raw(n);
  EngineArena eng(n);
  std::vector<double> rawUs, engUs;
  Work rawWork, engWork;
  long rawBullet = 0, engBullet = 0, engNews = 0;
  using Clock = std::chrono::steady_clock;
  for (int s = 0; s < steps; ++s) {
    // Alternate which goes first so that neither always runs on a cold cache.
    for (int k = 0; k < 2; ++k) {
      // True for the first half of even steps and the second half of odd ones: step 0 runs raw
      // then engine, step 1 engine then raw. Both arenas still advance once per step.
      const bool rawNow = (k == 0) == (s % 2 == 0);
      // The counters run for the whole process, so each half-step is charged with the difference
      // from these readings.
      const long bullet0 = gBulletAllocs, news0 = gNews;
      const auto t0 = Clock::now();
      if (rawNow) {
        raw.Step(s);
      } else {
        eng.Step();
      }
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      (rawNow ? rawUs : engUs).push_back(us);
      (rawNow ? rawBullet : engBullet) += gBulletAllocs - bullet0;
      if (!rawNow) engNews += gNews - news0;
      (rawNow ? rawWork : engWork).Add(rawNow ? raw.World() : eng.Bullet());
    }
  }
  const double r = Median(rawUs), e = Median(engUs);
  const auto [contacts, touching] = eng.Activity();
  std::printf(
      "%s: %d tiles, %d characters, %d bombs, %d barrels, %d steps: raw %.1f us, engine %.1f us "
      "(%d bomb contact events, %zu pairs touching at the end)\n",
      label, n.tiles, n.characters, n.bombs, n.barrels, steps, r, e, contacts, touching);
  const double perStep = 1.0 / steps;
  std::printf(
      "%s: per step, raw / engine: %.1f / %.1f pairs, %.1f / %.1f manifolds, %.1f / %.1f contact points; "
      "%.1f / %.1f Bullet allocations, %.1f engine allocations\n",
      label, rawWork.pairs * perStep, engWork.pairs * perStep, rawWork.manifolds * perStep,
      engWork.manifolds * perStep, rawWork.points * perStep, engWork.points * perStep, rawBullet * perStep,
      engBullet * perStep, engNews * perStep);
  char line[128];
  std::snprintf(line, sizeof line, "figure physics_raw_us_%s %.1f us", label, r);
  gFigures.push_back(line);
  std::snprintf(line, sizeof line, "figure physics_engine_us_%s %.1f us", label, e);
  gFigures.push_back(line);
  // Engine time over raw time: 1.25 would mean the engine needs a quarter more than plain Bullet.
  std::snprintf(line, sizeof line, "figure physics_ratio_%s %.3f x", label, e / r);
  gFigures.push_back(line);
  std::snprintf(line, sizeof line, "figure physics_contact_points_ratio_%s %.3f x", label,
                engWork.points / std::max(rawWork.points, 1.0));
  gFigures.push_back(line);
  std::snprintf(line, sizeof line, "figure physics_bullet_allocs_per_step_%s %.1f allocs", label,
                engBullet * perStep);
  gFigures.push_back(line);
  std::snprintf(line, sizeof line, "figure physics_engine_allocs_per_step_%s %.1f allocs", label,
                engNews * perStep);
  gFigures.push_back(line);
}

}  // namespace

int main() {
  // Installed before any Bullet object exists, so all its allocations are counted and each block
  // is freed by the matching function.
  btAlignedAllocSetCustom(&CountedBulletAlloc, &CountedBulletFree);
  engine::TypeRegistry::Global().Register<BenchCharacter>("BenchCharacter");
  engine::TypeRegistry::Global().Register<BenchBomb>("BenchBomb");
  // 1000 steps are 20 s of simulated time and ten ragdoll switches. The 4x run has half the steps
  // and so five switches, which still covers both states of every character.
  Measure("1x", {100, 8, 30, 5}, 1000);
  Measure("4x", {400, 32, 120, 20}, 500);
  for (const std::string& f : gFigures) std::printf("%s\n", f.c_str());
  return 0;
}
