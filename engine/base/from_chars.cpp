#include "engine/base/from_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether [p, last) starts with `word`, ignoring case.
bool StartsWith(const char* p, const char* last, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (p == last || Lower(*p) != *word) return false;
  }
  return true;
}

/// The end of the longest number from_chars accepts at `first`, or `first` when there is none. The C
/// library's conversion accepts more (spaces, '+', hexadecimal), so it only ever sees this span.
const char* ScanNumber(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (StartsWith(p, last, "infinity")) return p + 8;
  if (StartsWith(p, last, "inf")) return p + 3;
  if (StartsWith(p, last, "nan")) {
    p += 3;
    // nan(chars): letters, digits and underscores between the parentheses, else only "nan" counts.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') return q + 1;
    }
    return p;
  }
  const char* digits = p;
  while (p != last && IsDigit(*p)) ++p;
  bool any = p != digits;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && IsDigit(*p)) ++p;
    any = any || p != fraction;
  }
  if (!any) return first;
  if (p != last && Lower(*p) == 'e') {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

template <class T, class Convert>
std::from_chars_result Parse(const char* first, const char* last, T& value, Convert convert) {
  const char* end = ScanNumber(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  const std::string text(first, end);  // the C conversion wants a terminated string
  errno = 0;
  char* stop = nullptr;
  const T parsed = convert(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
  // Out of range means overflow to infinity or underflow to zero; a subnormal result is a value.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

}  // namespace

std::from_chars_result ParseFloatChars(const char* first, const char* last, float& value) {
  return Parse(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}
std::from_chars_result ParseFloatChars(const char* first, const char* last, double& value) {
  return Parse(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}
std::from_chars_result ParseFloatChars(const char* first, const char* last, long double& value) {
  return Parse(first, last, value, [](const char* s, char** e) { return std::strtold(s, e); });
}

}  // namespace engine
