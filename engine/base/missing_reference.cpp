#include "engine/base/missing_reference.h"

#include <utility>

namespace engine {

MissingReference::MissingReference(std::string what, const void* where)
    : missing_(std::move(what)), message_("missing reference: " + missing_), where_(where) {}

}  // namespace engine

// The assert handler lives here so the base library stays small.
#include <cstdio>
#include <cstdlib>

#include "engine/base/assert.h"

namespace engine {
namespace {

void DefaultAssertHandler(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
  std::abort();
}

AssertHandler gAssertHandler = &DefaultAssertHandler;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = gAssertHandler;
  gAssertHandler = handler != nullptr ? handler : &DefaultAssertHandler;
  return previous;
}

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  gAssertHandler(condition, message, file, line);
  std::abort();  // a handler that returns still stops here
}

}  // namespace engine
