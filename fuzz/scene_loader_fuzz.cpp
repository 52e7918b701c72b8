// libFuzzer entry point for fuzz::SceneLoader.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SceneLoader({reinterpret_cast<const char*>(data), size});
  return 0;
}
