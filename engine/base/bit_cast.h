#pragma once
// std::bit_cast, or the compiler's builtin where the standard library lacks it (libc++ 13, the web build's).

#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace engine {

template <class To, class From>
[[nodiscard]] constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace engine
