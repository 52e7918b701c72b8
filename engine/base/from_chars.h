#pragma once
// std::from_chars for every arithmetic type. Where the standard library has no floating-point from_chars
// (libc++ 13, the web build's), ParseFloatChars does the same work: the same accepted text (an optional '-',
// decimal digits with an optional fraction and exponent, or inf/infinity/nan; no spaces, no '+', no
// hexadecimal), the same end pointer and the same errors, with the C library's conversion.

#include <charconv>
#include <system_error>
#include <type_traits>

namespace engine {

/// The floating-point from_chars in the general format, on strtof/strtod/strtold.
std::from_chars_result ParseFloatChars(const char* first, const char* last, float& value);
std::from_chars_result ParseFloatChars(const char* first, const char* last, double& value);
std::from_chars_result ParseFloatChars(const char* first, const char* last, long double& value);

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  static_assert(std::is_arithmetic_v<T>);
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>) {
    return ParseFloatChars(first, last, value);
  } else
#endif
  {
    return std::from_chars(first, last, value);
  }
}

}  // namespace engine
