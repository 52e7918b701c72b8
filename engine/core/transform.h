#pragma once
// Position, rotation and scale of a scene object relative to its parent, with the world pose derived and
// cached. The hierarchy (parent, ordered children) lives here; the scene owns the objects.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& Owner() const { return *owner_; }

  // Local pose.
  [[nodiscard]] const Vec3& LocalPosition() const { return localPosition_; }
  [[nodiscard]] const Quat& LocalRotation() const { return localRotation_; }
  [[nodiscard]] const Vec3& LocalScale() const { return localScale_; }
  [[nodiscard]] Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
  /// Both at once: the subtree is marked changed once.
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

  // World pose.
  [[nodiscard]] Vec3 Position() const;
  [[nodiscard]] Quat Rotation() const;
  [[nodiscard]] Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  /// Scale of the whole chain, per axis (exact for unrotated or uniformly scaled chains).
  [[nodiscard]] Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  /// Both at once: the parent's pose is inverted once and the subtree marked changed once.
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  [[nodiscard]] const Mat4& LocalToWorld() const;
  /// The inverse of LocalToWorld, kept until the pose changes (children placed in turn share one inversion).
  [[nodiscard]] const Mat4& WorldToLocal() const;

  [[nodiscard]] Vec3 Forward() const { return Rotation() * kForward; }
  [[nodiscard]] Vec3 Right() const { return Rotation() * kRight; }
  [[nodiscard]] Vec3 Up() const { return Rotation() * kUp; }
  /// Turns the object so its forward is `forward` (the object's up stays as close to `up` as it can).
  void SetForward(const Vec3& forward) { SetRotation(LookRotation(forward, kUp)); }
  void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  /// Rotates by Euler angles in degrees about the object's own axes.
  void Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * EulerToQuat(degrees)); }

  [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  [[nodiscard]] Vec3 InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(Rotation()) * world;
  }

  // Hierarchy.
  [[nodiscard]] Transform* Parent() const { return parent_; }
  [[nodiscard]] const std::vector<Transform*>& Children() const { return children_; }
  [[nodiscard]] int ChildCount() const { return static_cast<int>(children_.size()); }
  /// nullptr when the index is out of range.
  [[nodiscard]] Transform* Child(int index) const;
  [[nodiscard]] int SiblingIndex() const;
  [[nodiscard]] Transform& Root();
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;  ///< true for itself too
  /// A descendant by a '/'-separated path of names ("hip/spine"), or nullptr.
  [[nodiscard]] Transform* Find(std::string_view path) const;

  /// Re-parents (nullptr = scene root). With worldPositionStays the world pose is kept, else the local one.
  /// Refuses (returns false) to make an object its own ancestor. Updates active-in-hierarchy of the subtree.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  void SetSiblingIndex(int index);

  /// Bumped on every change of this transform or an ancestor's; lets the physics bridge skip unchanged
  /// objects.
  [[nodiscard]] std::uint64_t Version() const;

 private:
  friend class SceneObject;
  friend class World;
  void MarkDirty();
  void DetachFromParentList();

  SceneObject* owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 localToWorld_{1};
  mutable Mat4 worldToLocal_{1};
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  std::uint64_t version_ = 1;
};

}  // namespace engine
