#pragma once
// PooledEffect: a one-shot effect from a pool (a bomb's burst, a large explosion) that gives itself back once
// it has played out: when no particle effect on it or under it is emitting or has a live particle, it
// deactivates, which is how a pooled copy is returned. Without it a finished copy stays active and busy, and
// every blast beyond the pool's size adds a copy for good.

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PooledEffect : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PooledEffect";

  void OnFrame() override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
