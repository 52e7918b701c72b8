/*
 * Hands each engine object a table slot on construction and takes it back on destruction. Freed
 * indices go on a list and are reused last in, first out, while the serial keeps counting and is
 * not reused. Lookups compare generations, so an id is valid only for the object that received it.
 */
#include "engine/core/object_id.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  EngineObject* object = nullptr;
  std::uint32_t generation = 1;
};

struct ObjectTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used: index 0 + generation 0 reads as none anyway
  std::vector<std::uint32_t> freeList;
  std::size_t live = 0;
  std::uint64_t nextSerial = 1;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

EngineObject::EngineObject() {
  ObjectTable& t = Table();
  std::uint32_t index = 0;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  // Taken after the push_back, which may move the slots and leave an earlier reference dangling.
  Slot& slot = t.slots[index];
  slot.object = this;
  id_ = {index, slot.generation};
  serial_ = t.nextSerial++;
  ++t.live;
}

EngineObject::~EngineObject() {
  ObjectTable& t = Table();
  Slot& slot = t.slots[id_.index];
  slot.object = nullptr;
  // Bumping here makes old ids fail at once: after slot 5 loses its generation 1 object, id {5, 1}
  // no longer matches.
  if (++slot.generation == 0) slot.generation = 1;  // never hand out the "none" generation
  t.freeList.push_back(id_.index);
  --t.live;
}

EngineObject* ResolveObject(ObjectId id) {
  const ObjectTable& t = Table();
  if (id.generation == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t LiveObjectCount() { return Table().live; }

}  // namespace engine
