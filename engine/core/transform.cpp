/*
 * Stores each object's pose relative to its parent and derives the world pose from it on demand.
 * Setters that take world values convert them into the parent's space and end in the local
 * setters, which call MarkDirty; that flags the cached matrices of the whole subtree, and the next
 * read rebuilds them from the parent down. Parent and child links are kept in both directions, so
 * SetParent must update both sides, and it brackets the change with the owner's BeforeReparent and
 * AfterReparent.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/scene_object.h"

namespace engine {
namespace {
// Shared by all transforms, so each change gets a fresh number. The first one handed out is 2,
// which differs from the 1 a new transform starts with.
std::uint64_t gVersionCounter = 1;
}

void Transform::MarkDirty() {
  // Descendants' world poses depend on ours; their versions change with it.
  version_ = ++gVersionCounter;
  dirty_ = true;
  inverseDirty_ = true;
  // Does not stop at a child that is already dirty, because its version must still move on.
  for (Transform* c : children_) c->MarkDirty();
}

std::uint64_t Transform::Version() const { return version_; }

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    // Applied right to left: scale, rotation, translation. With scale 2, a 90 degree turn about z
    // and position (5, 0, 0), the local point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then
    // (5, 2, 0).
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    localToWorld_ = parent_ != nullptr ? parent_->LocalToWorld() * local : local;
    dirty_ = false;
  }
  return localToWorld_;
}

const Mat4& Transform::WorldToLocal() const {
  if (inverseDirty_) {
    // Going through LocalToWorld() refreshes a stale matrix before it is inverted.
    worldToLocal_ = glm::inverse(LocalToWorld());
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

// Multiplies the local rotations up the chain, each parent on the left, instead of reading the
// matrix, where scale is mixed in.
Quat Transform::Rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  if (parent_ == nullptr) {
    SetLocalPosition(p);
  } else {
    // For an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
    SetLocalPosition(Vec3(parent_->WorldToLocal() * Vec4(p, 1)));
  }
}

void Transform::SetRotation(const Quat& q) {
  if (parent_ == nullptr) {
    SetLocalRotation(q);
  } else {
    // Undoes the parent's rotation first, so that parent rotation times local rotation gives q
    // again.
    SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
  }
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_ == nullptr) {
    SetLocalPositionAndRotation(p, q);
  } else {
    SetLocalPositionAndRotation(Vec3(parent_->WorldToLocal() * Vec4(p, 1)),
                                glm::inverse(parent_->Rotation()) * q);
  }
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 d = worldPoint - Position();
  // A target this close gives no usable direction, so the rotation is kept.
  if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1));
}

Transform* Transform::Child(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
  // Gives -1 when the owner is not in its root list.
  if (parent_ == nullptr) return owner_->RootIndex();
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

// Empty segments are skipped, so "/hip//spine" equals "hip/spine", and an empty path returns this
// transform. The first child with a matching name is taken without backtracking: if two children
// are named "arm" and only the second has a "hand", "arm/hand" gives nullptr.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* c : t->children_) {
      if (c->owner_->Name() == name) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

void Transform::DetachFromParentList() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  // IsChildOf is true for the transform itself, so this also refuses making it its own parent.
  if (parent != nullptr && parent->IsChildOf(*this)) return false;
  // The world pose is derived through parent_, so it has to be read before the link changes.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  // Has to see the old parent, while AfterReparent below has to see the new one.
  owner_->BeforeReparent();
  DetachFromParentList();
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_ == nullptr) {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    } else {
      localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * worldRot);
      localPosition_ = Vec3(parent_->WorldToLocal() * Vec4(worldPos, 1));
      const Vec3 ps = parent_->LossyScale();
      // Divides per axis: world scale 6 under parent scale 2 gives local 3. An axis where the
      // parent's scale is 0 gets 0 instead of a division by zero.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                         ps.z != 0 ? worldScale.z / ps.z : 0);
    }
  }
  // Needed even when the local pose is kept, since the world pose now follows another parent. It
  // precedes AfterReparent so that activation started there reads the new pose.
  MarkDirty();
  owner_->AfterReparent();
  return true;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) {
    owner_->SetRootIndex(index);
    return;
  }
  // Order does not affect the pose, so nothing is marked dirty. The index is clamped after
  // removal: B sent to 9 in {A, B, C} gives {A, C, B}.
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

}  // namespace engine
