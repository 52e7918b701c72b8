// libFuzzer entry point for fuzz::ScriptParser.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

// Wraps libFuzzer's raw bytes in a length-bounded view, with no copy and no terminating zero
// added.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScriptParser({reinterpret_cast<const char*>(data), size});
  return 0;
}
