#include "engine/sequence/sequence.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {
namespace {

// g++ never elides a sequence's frame allocation, and frames come and go all game long, so they come from
// free lists of a few size classes instead of the general heap. Blocks are never returned to the system.
constexpr std::size_t kGranule = 64;  ///< bytes; size classes are multiples of this
constexpr std::size_t kClasses = 16;  ///< up to 1 KiB; larger frames use the global heap
constexpr std::size_t kBlocksPerChunk = 32;
constexpr std::size_t kChunkHeader = kGranule;  ///< keeps blocks aligned like the chunk

struct FreeBlock {
  FreeBlock* next = nullptr;
};

void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_poison_memory_region(p, bytes);
#endif
}

void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(p, bytes);
#endif
}

class FramePool {
 public:
  void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (free_[c] == nullptr) Refill(c);
    FreeBlock* block = free_[c];
    Unpoison(block, BlockBytes(c));
    free_[c] = block->next;
    return block;
  }

  void Free(void* p, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
      ::operator delete(p);
      return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_[c];
    free_[c] = block;
    Poison(block, BlockBytes(c));
  }

 private:
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
  static std::size_t BlockBytes(std::size_t c) { return (c + 1) * kGranule; }

  void Refill(std::size_t c) {
    const std::size_t bytes = BlockBytes(c);
    auto* chunk = static_cast<char*>(::operator new(kChunkHeader + bytes * kBlocksPerChunk));
    // The chunk list keeps every chunk reachable for the leak checker.
    *reinterpret_cast<char**>(chunk) = chunks_;
    chunks_ = chunk;
    for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
      auto* block = new (chunk + kChunkHeader + i * bytes) FreeBlock{free_[c]};
      free_[c] = block;
      Poison(block, bytes);
    }
  }

  FreeBlock* free_[kClasses] = {};
  char* chunks_ = nullptr;
};

FramePool& Pool() {
  // Never destroyed: frames may still be freed by other objects' static destructors.
  static FramePool* pool = new FramePool;
  return *pool;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) { return Pool().Allocate(size); }

void Sequence::promise_type::operator delete(void* block, std::size_t size) noexcept {
  Pool().Free(block, size);
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (frame_) frame_.destroy();
    frame_ = std::exchange(other.frame_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (frame_) frame_.destroy();
}

}  // namespace engine
