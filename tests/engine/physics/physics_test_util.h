#pragma once
// Shared pieces of the physics tests: a component that records the events it receives, and small scene
// builders.

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics_test {

struct Received {
  std::string receiver;  ///< name of the receiving object
  std::string kind;      ///< "contact" or "trigger"
  std::string other;     ///< name of the event's other object
  std::vector<ContactPoint> points;
  std::uint64_t step = 0;
};

inline std::vector<Received>& Events() {
  static std::vector<Received> events;
  return events;
}

inline int Count(const std::string& receiver, const std::string& kind) {
  int n = 0;
  for (const Received& r : Events()) n += r.receiver == receiver && r.kind == kind;
  return n;
}

/// Records OnContact and OnTriggerEnter; optionally deactivates its own object on a contact (a bomb that
/// blasts).
class EventRecorder : public Component {
 public:
  bool deactivateOnContact = false;
  void OnContact(const ContactEvent& e) override {
    Events().push_back(
        {Object().Name(), "contact", e.otherObject->Name(), e.points, GetWorld().PhysicsStepCount()});
    if (deactivateOnContact) Object().SetActive(false);
  }
  void OnTriggerEnter(const TriggerEvent& e) override {
    Events().push_back(
        {Object().Name(), "trigger", e.otherObject->Name(), {}, GetWorld().PhysicsStepCount()});
  }
};

inline void RegisterTestTypes() {
  TypeRegistry::Global()
      .Register<EventRecorder>("EventRecorder")
      .Field("deactivateOnContact", &EventRecorder::deactivateOnContact);
}

/// A static floor whose top is at y = 0.
inline std::string Floor(const std::string& extra = "") {
  return R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]})" +
         extra + "]}";
}

inline std::string Scene(const std::vector<std::string>& objects) {
  std::string s = R"({"objects": [)";
  for (std::size_t i = 0; i < objects.size(); ++i) s += (i ? ", " : "") + objects[i];
  return s + "]}";
}

/// The 11-bone ragdoll under a root object at `position`: pelvis, spine, head, and two arms and legs of two
/// bones each, as a hierarchy, jointed with hinges (spine, elbows, knees) and cone twists (neck, shoulders,
/// hips). `parentPath` is where the ragdoll's root will sit ("" at the scene root, "/Character" under that
/// object).
std::string Ragdoll(const std::string& name, float x, float y, float z, bool kinematic, int layer = 0,
                    const std::string& parentPath = "");

}  // namespace engine::physics_test
