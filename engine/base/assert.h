#pragma once
// Programming errors (never content faults): checked in debug and sanitizer builds, through a replaceable
// handler.

namespace engine {

using AssertHandler = void (*)(const char* condition, const char* message, const char* file, int line);
/// The default handler prints and aborts. Returns the previous handler.
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

#if defined(ENGINE_ASSERTS)
#define ENGINE_ASSERT(cond, message) \
  ((cond) ? static_cast<void>(0) : ::engine::AssertFailed(#cond, message, __FILE__, __LINE__))
#else
#define ENGINE_ASSERT(cond, message) static_cast<void>(sizeof(cond))
#endif
