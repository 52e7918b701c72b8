#pragma once
// Identity of engine objects (scene objects and components): a slot index plus a generation. A freed slot is
// reused with a new generation, so an old id never resolves to a newer object.

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 means "none"
  [[nodiscard]] bool IsNone() const { return generation == 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

/// Base of SceneObject and Component: owns a slot in the process-wide object table while alive.
class EngineObject {
 public:
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;

  [[nodiscard]] ObjectId Id() const { return id_; }
  /// A number that grows with creation order; stable for sorting (physics events, query results).
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }

 protected:
  EngineObject();
  virtual ~EngineObject();

 private:
  ObjectId id_;
  std::uint64_t serial_ = 0;
};

/// The live object for an id, or nullptr once it has been destroyed.
[[nodiscard]] EngineObject* ResolveObject(ObjectId id);
/// Live engine objects in the process (for leak checks in tests).
[[nodiscard]] std::size_t LiveObjectCount();

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  std::size_t operator()(const engine::ObjectId& id) const noexcept {
    // 64 bits wide whatever size_t is (32 on WebAssembly).
    return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(id.generation) << 32) | id.index);
  }
};
