#pragma once
// How many processor cores this process may run on: what a pool of worker threads should be sized to.

#include <cstddef>

namespace engine {

/// At least 1. On Linux the process's own affinity (a run pinned to two cores gets 2, not the machine's
/// count); elsewhere what the standard library reports.
[[nodiscard]] std::size_t UsableCores();

}  // namespace engine
