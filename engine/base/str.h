#pragma once
// String building without <format> (g++ 12 has none): Cat("Prefab ", name, " at ", 3.5f).

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class... A>
[[nodiscard]] std::string Cat(const A&... parts) {
  if constexpr (sizeof...(parts) == 1 && (std::is_convertible_v<A, std::string_view> && ...)) {
    return std::string(std::string_view(parts...));
  } else {
    std::ostringstream out;
    (out << ... << parts);
    return std::move(out).str();
  }
}

}  // namespace engine
