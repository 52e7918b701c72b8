/*
 * Asks the Linux scheduler for the affinity mask first and falls back to the standard library's
 * count.
 */
#include "engine/base/cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine {

std::size_t UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  // hardware_concurrency() may return 0 when unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace engine
