/*
 * Keeps one 32-bit mask for each layer, telling which layers may collide. SetCollide writes both
 * sides of a pair so that lookups from either layer agree, and LoadText uses it to clear the
 * listed pairs.
 */
#include "engine/physics/collision_matrix.h"

#include "engine/base/log.h"
#include "engine/core/json.h"

namespace engine {

std::array<std::uint32_t, 32> CollisionMatrix::AllLayers() {
  std::array<std::uint32_t, 32> m{};
  m.fill(0xffffffffu);
  return m;
}

bool CollisionMatrix::Collide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (masks_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetCollide(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    LogError("Collision matrix: layers are 0-31, got ", a, " and ", b);
    return;
  }
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (collide) {
    // For layers 8 and 9, mask 8 gets bit 9 and mask 9 gets bit 8; for a layer paired with itself
    // both lines set the same bit.
    masks_[ua] |= 1u << b;
    masks_[ub] |= 1u << a;
  } else {
    masks_[ua] &= ~(1u << b);
    masks_[ub] &= ~(1u << a);
  }
}

std::uint32_t CollisionMatrix::MaskOf(int layer) const {
  return layer >= 0 && layer < 32 ? masks_[static_cast<std::size_t>(layer)] : 0u;
}

void CollisionMatrix::Reset() { masks_ = AllLayers(); }

Status CollisionMatrix::LoadText(const std::string& json, const std::string& source) {
  Json doc = Json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{source + ": not a JSON object"};
  auto it = doc.find("ignore");
  // A text without "ignore" is valid and changes nothing.
  if (it == doc.end()) return {};
  if (!it->is_array()) return Error{source + ": \"ignore\" is a list of [layer, layer] pairs"};
  // Pairs are applied as they are read, so a bad third entry has to undo the first two.
  std::array<std::uint32_t, 32> saved = masks_;
  for (const Json& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
        !pair[1].is_number_integer()) {
      masks_ = saved;
      return Error{source + ": \"ignore\" entry " + pair.dump() + " is not a [layer, layer] pair"};
    }
    const int a = pair[0].get<int>(), b = pair[1].get<int>();
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
      masks_ = saved;
      return Error{source + ": \"ignore\" entry " + pair.dump() + ": layers are 0-31"};
    }
    // Loading only clears bits, so a second text adds to the pairs already ignored; Reset brings
    // them back.
    SetCollide(a, b, false);
  }
  return {};
}

}  // namespace engine
