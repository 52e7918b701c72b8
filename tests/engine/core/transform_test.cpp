/*
 * Checks the rotation helpers, then poses, active state and paths in small object trees built in a
 * bare World. No frame is ever run, so each setter has to be visible to the reads right after it,
 * in the object and in its descendants. Expected values are either worked out by hand from the
 * parent's pose or taken from a second object that reaches the same pose another way. Angles are
 * in degrees throughout.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

// Compares each component by absolute difference, so the tolerance has to suit the unit: the
// default fits positions and unit vectors, while Euler angles in degrees pass a looser 1e-3.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesRoundTripAndAxes) {
  // Rows: Euler degrees in, forward expected.
  const struct {
    Vec3 euler;
    Vec3 forward;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}},    {{0, 90, 0}, {1, 0, 0}},   // turning right about up faces +x
      {{0, -90, 0}, {-1, 0, 0}}, {{-90, 0, 0}, {0, 1, 0}},  // pitching up (negative x) looks up
      {{0, 180, 0}, {0, 0, -1}},
  };
  // The round trip is compared as a rotation and not as an Euler triple, because several triples
  // can describe one rotation; at a pitch of -90 yaw and roll turn about the same axis and cannot
  // be told apart.
  for (const auto& c : cases) {
    const Quat q = EulerToQuat(c.euler);
    ExpectNear(q * kForward, c.forward);
    const Quat back = EulerToQuat(QuatToEuler(q));
    EXPECT_LT(AngleBetween(q, back), 1e-2f);
  }
  // Away from that pitch the angles themselves must come back unchanged.
  const Vec3 e = QuatToEuler(EulerToQuat({10, 20, 30}));
  ExpectNear(e, {10, 20, 30}, 1e-3f);
  ExpectNear(QuatToEuler(EulerToQuat({0, -30, 0})), {0, 330, 0}, 1e-3f);  // wrapped to [0, 360)
}

TEST(Transform, ParentingKeepsOrDropsTheWorldPose) {
  World w;
  SceneObject* parent = w.CreateObject("P");
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* child = w.CreateObject("C");
  child->GetTransform().SetPosition({10, 0, 5});

  // Keeping the world pose turns the world offset (0, 0, 5) into local space. The parent's yaw of
  // 90 carries local +x to world -z, so the offset is -5 along local x, and the scale of 2 halves
  // it to -2.5.
  ASSERT_TRUE(child->GetTransform().SetParent(&parent->GetTransform(), true));
  ExpectNear(child->GetTransform().Position(), {10, 0, 5});
  ExpectNear(child->GetTransform().LocalPosition(), {-2.5f, 0, 0});

  // Dropping the world pose keeps the local numbers and reads them against the new parent; without
  // one, (-2.5, 0, 0) becomes the world position.
  ASSERT_TRUE(child->GetTransform().SetParent(nullptr, false));
  ExpectNear(child->GetTransform().Position(), {-2.5f, 0, 0});
  EXPECT_FALSE(parent->GetTransform().SetParent(&parent->GetTransform()));  // no cycles
  ASSERT_TRUE(child->GetTransform().SetParent(&parent->GetTransform(), false));
  // The child already hangs under the parent, so this would close a loop. The refused call must
  // leave the tree as it was, which the single root confirms.
  EXPECT_FALSE(parent->GetTransform().SetParent(&child->GetTransform()));
  EXPECT_EQ(w.Roots().size(), 1u);
}

TEST(Transform, SettingPositionAndRotationTogetherMatchesSettingThemApart) {
  World w;
  SceneObject* parent = w.CreateObject("P");
  parent->GetTransform().SetPosition({3, 1, -2});
  parent->GetTransform().SetEulerAngles({20, 70, -10});
  // Uneven scale together with a rotated parent makes the conversion to local space depend on all
  // three parts of the parent's pose, so a skipped part would show.
  parent->GetTransform().SetLocalScale({2, 0.5f, 1.5f});
  SceneObject* together = w.CreateObject("T");
  SceneObject* apart = w.CreateObject("A");
  SceneObject* grandchild = w.CreateObject("G");
  ASSERT_TRUE(together->GetTransform().SetParent(&parent->GetTransform()));
  ASSERT_TRUE(apart->GetTransform().SetParent(&parent->GetTransform()));
  ASSERT_TRUE(grandchild->GetTransform().SetParent(&together->GetTransform(), false));
  grandchild->GetTransform().SetLocalPosition({0, 1, 0});

  const Vec3 p{-4, 2, 7};
  const Quat q = EulerToQuat({-30, 200, 45});
  const Vec3 grandchildBefore = grandchild->GetTransform().Position();
  // Taken before the move, so the checks below can tell that a change to the parent also reaches a
  // descendant that was not touched itself.
  const std::uint64_t versionBefore = grandchild->GetTransform().Version();
  together->GetTransform().SetPositionAndRotation(p, q);
  apart->GetTransform().SetRotation(q);
  apart->GetTransform().SetPosition(p);

  ExpectNear(together->GetTransform().Position(), p);
  EXPECT_LT(AngleBetween(together->GetTransform().Rotation(), q), 1e-2f);
  ExpectNear(together->GetTransform().LocalPosition(), apart->GetTransform().LocalPosition());
  EXPECT_LT(AngleBetween(together->GetTransform().LocalRotation(), apart->GetTransform().LocalRotation()),
            1e-3f);
  // The subtree sees the change: new version, new world pose.
  EXPECT_NE(grandchild->GetTransform().Version(), versionBefore);
  EXPECT_GT(glm::length(grandchild->GetTransform().Position() - grandchildBefore), 0.1f);
  // The grandchild sits at local (0, 1, 0), so its world position must equal that same point
  // carried through its parent's transform.
  ExpectNear(grandchild->GetTransform().Position(), together->GetTransform().TransformPoint({0, 1, 0}));

  // The local form takes the values as they are (the rotation normalised).
  together->GetTransform().SetLocalPositionAndRotation({1, 2, 3}, Quat(2, 0, 0, 0));
  ExpectNear(together->GetTransform().LocalPosition(), {1, 2, 3});
  // The quaternion takes w first, so (2, 0, 0, 0) is the identity at twice unit length;
  // normalising gives (1, 0, 0, 0).
  EXPECT_LT(AngleBetween(together->GetTransform().LocalRotation(), Quat(1, 0, 0, 0)), 1e-3f);
  EXPECT_NEAR(glm::length(together->GetTransform().LocalRotation()), 1.0f, 1e-5f);
}

TEST(Transform, ParentChangeFollowsActiveState) {
  World w;
  SceneObject* off = w.CreateObject("Off");
  off->SetActive(false);
  SceneObject* o = w.CreateObject("O");
  // Only the parent is switched off; the object's own flag is never touched, which is why it is
  // active again once detached.
  o->GetTransform().SetParent(&off->GetTransform());
  EXPECT_FALSE(o->ActiveInHierarchy());
  o->GetTransform().SetParent(nullptr);
  EXPECT_TRUE(o->ActiveInHierarchy());
}

TEST(Transform, LookAndRotateTowards) {
  const Quat from = LookRotation({0, 0, 1});
  const Quat to = LookRotation({1, 0, 0});
  EXPECT_NEAR(AngleBetween(from, to), 90.0f, 1e-3f);
  const Quat step = RotateTowards(from, to, 30.0f);
  // The last argument is a limit in degrees: 30 of the 90 are covered here, while a limit of 500
  // ends exactly on the target.
  EXPECT_NEAR(AngleBetween(from, step), 30.0f, 1e-2f);
  EXPECT_LT(AngleBetween(RotateTowards(from, to, 500.0f), to), 1e-3f);  // never overshoots
  EXPECT_EQ(LookRotation({0, 0, 0}), IdentityQuat());                   // zero forward: identity, no NaN
  EXPECT_TRUE(IsFinite(LookRotation({0, 1, 0})));                       // forward along up
  EXPECT_EQ(SafeNormalize(Vec3(0)), Vec3(0));
}

TEST(Transform, PathsNameSiblingsThatShareAName) {
  World w;
  SceneObject* root = w.CreateObject("Canvas");
  w.CreateObject("Panel", root);
  SceneObject* second = w.CreateObject("Panel", root);
  SceneObject* single = w.CreateObject("EndPanel", root);
  // The index counts siblings with the same name from zero, so the second "Panel" is [1].
  // "EndPanel" is a third child but gets no index, because whole names are compared and not
  // endings.
  EXPECT_EQ(second->Path(), "/Canvas/Panel[1]");
  EXPECT_EQ(single->Path(), "/Canvas/EndPanel");
  EXPECT_EQ(w.FindByPath("/Canvas/Panel[1]"), second);
  EXPECT_EQ(w.FindByPath(second->Path()), second);
  EXPECT_EQ(w.FindByPath("/Canvas/Nope"), nullptr);
}

}  // namespace
}  // namespace engine
