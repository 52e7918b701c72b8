/*
 * Builds the scene JSON of a jointed test ragdoll from a constant table of bones. Ragdoll writes a
 * plain holder object and hands the table's first row to BoneJson, which calls itself for each row
 * naming the current bone as parent, so the table's parent names become nested children. Joints
 * refer to the parent's body by absolute scene path, so the caller must nest the returned text
 * exactly where parentPath says.
 */
#include "tests/engine/physics/physics_test_util.h"

#include <sstream>

namespace engine::physics_test {
namespace {

struct Bone {
  const char* name;
  const char* parent;    ///< "" for the pelvis
  float x, y, z;         ///< m, local to the parent
  // BoneJson writes the braces on both sides, so the string holds only the key and value pairs.
  const char* collider;  ///< component JSON without the closing brace
  const char* joint;     ///< "" none, "HingeJoint", "ConeTwistJoint"
  float ax, ay, az;      ///< joint axis, local
  float mass;            ///< kg
};

// Positions put each bone's origin at its joint with the parent; masses kept within 3:1 so the joints hold.
constexpr Bone kBones[] = {
    {"Pelvis", "", 0, 0, 0, R"("type": "BoxCollider", "size": [0.35, 0.2, 0.2])", "", 0, 0, 0, 3},
    {"Spine", "Pelvis", 0, 0.1f, 0,
     R"("type": "CapsuleCollider", "radius": 0.12, "height": 0.5, "center": [0, 0.25, 0])", "HingeJoint", 1,
     0, 0, 3},
    {"Head", "Spine", 0, 0.5f, 0, R"("type": "SphereCollider", "radius": 0.12, "center": [0, 0.12, 0])",
     "ConeTwistJoint", 0, 1, 0, 1.5f},
    {"UpperArmL", "Spine", -0.18f, 0.45f, 0,
     R"("type": "CapsuleCollider", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0])", "ConeTwistJoint",
     0, -1, 0, 1},
    {"LowerArmL", "UpperArmL", 0, -0.3f, 0,
     R"("type": "CapsuleCollider", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0])", "HingeJoint", 1,
     0, 0, 1},
    {"UpperArmR", "Spine", 0.18f, 0.45f, 0,
     R"("type": "CapsuleCollider", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0])", "ConeTwistJoint",
     0, -1, 0, 1},
    {"LowerArmR", "UpperArmR", 0, -0.3f, 0,
     R"("type": "CapsuleCollider", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0])", "HingeJoint", 1,
     0, 0, 1},
    {"UpperLegL", "Pelvis", -0.1f, -0.1f, 0,
     R"("type": "CapsuleCollider", "radius": 0.07, "height": 0.45, "center": [0, -0.225, 0])",
     "ConeTwistJoint", 0, -1, 0, 2},
    {"LowerLegL", "UpperLegL", 0, -0.45f, 0,
     R"("type": "CapsuleCollider", "radius": 0.06, "height": 0.45, "center": [0, -0.225, 0])", "HingeJoint",
     1, 0, 0, 1.5f},
    {"UpperLegR", "Pelvis", 0.1f, -0.1f, 0,
     R"("type": "CapsuleCollider", "radius": 0.07, "height": 0.45, "center": [0, -0.225, 0])",
     "ConeTwistJoint", 0, -1, 0, 2},
    {"LowerLegR", "UpperLegR", 0, -0.45f, 0,
     R"("type": "CapsuleCollider", "radius": 0.06, "height": 0.45, "center": [0, -0.225, 0])", "HingeJoint",
     1, 0, 0, 1.5f},
};

// Recursion ends at bones that no row names as parent. A row whose parent name matches no bone is
// never reached and is silently left out, so names must be unique and spelled alike.
std::string BoneJson(const std::string& root, const Bone& b, bool kinematic, int layer) {
  std::ostringstream s;
  s << R"({"name": ")" << b.name << R"(", "layer": )" << layer << R"(, "position": [)" << b.x << ", " << b.y
    << ", " << b.z << R"(], "components": [{"type": "RigidBody", "mass": )" << b.mass
    << R"(, "drag": 0.05, "angularDrag": 0.85, "isKinematic": )" << (kinematic ? "true" : "false") << "}, {"
    << b.collider << "}";
  // The pelvis has no joint, so its zero axis is never written.
  if (b.joint[0] != 0) {
    // The parent's path from the scene root.
    std::string path = root;
    std::vector<std::string> chain;
    // Climbs from the parent to the pelvis, inserting each name in front so the chain reads from
    // the top down. For Head it collects Spine, then Pelvis, giving root + "/Pelvis/Spine". A
    // cycle of parents would never end.
    for (const char* p = b.parent; p[0] != 0;) {
      chain.insert(chain.begin(), p);
      const char* next = "";
      for (const Bone& o : kBones) {
        if (std::string(o.name) == p) next = o.parent;
      }
      p = next;
    }
    for (const std::string& c : chain) path += "/" + c;
    s << R"(, {"type": ")" << b.joint << R"(", "connectedBody": ")" << path << R"(", "axis": [)" << b.ax
      << ", " << b.ay << ", " << b.az << "]}";
  }
  s << "]";
  std::string children;
  for (const Bone& c : kBones) {
    if (std::string(c.parent) == b.name)
      children += (children.empty() ? "" : ", ") + BoneJson(root, c, kinematic, layer);
  }
  if (!children.empty()) s << R"(, "children": [)" << children << "]";
  s << "}";
  return s.str();
}

}  // namespace

// The position and name go to the holder, while layer and kinematic reach only the bones. With
// parentPath "/Character" and name "Rig", joint paths start at "/Character/Rig"; an empty
// parentPath gives "/Rig". Names are inserted unescaped, so a quote would break the JSON.
std::string Ragdoll(const std::string& name, float x, float y, float z, bool kinematic, int layer,
                    const std::string& parentPath) {
  std::ostringstream s;
  s << R"({"name": ")" << name << R"(", "position": [)" << x << ", " << y << ", " << z
    << R"(], "children": [)" << BoneJson(parentPath + "/" + name, kBones[0], kinematic, layer) << "]}";
  return s.str();
}

}  // namespace engine::physics_test
