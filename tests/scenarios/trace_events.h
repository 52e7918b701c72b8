#pragma once
// Looking up events in a run's trace (one JSON object a line, already parsed).

#include <cstddef>
#include <vector>

#include "engine/core/json.h"

namespace scenarios {

/// Indices of the events that have every key of `what` with the same value.
inline std::vector<std::size_t> Where(const std::vector<engine::Json>& trace, const engine::Json& what) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const engine::Json& e = trace[i];
    bool match = e.is_object();
    for (auto it = what.begin(); it != what.end() && match; ++it)
      match = e.contains(it.key()) && e[it.key()] == *it;
    if (match) found.push_back(i);
  }
  return found;
}

}  // namespace scenarios
