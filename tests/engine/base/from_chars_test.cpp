/*
 * Holds the fallback floating-point parser and, where the library offers it, std::from_chars to
 * one table of inputs, so the two cannot drift apart. ExpectCases runs the whole table through
 * whichever parser it is given and checks error, end position and value. A second test covers what
 * depends on the target type: the range of float, and FromChars on float and int.
 */
#include "engine/base/from_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace engine {
namespace {

struct Case {
  std::string_view text;
  std::errc error;
  // Not read for invalid_argument, where the end pointer must equal the start.
  std::size_t used;  ///< characters taken
  double value;      ///< when no error; NaN: a NaN
};

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

// The floating-point from_chars that the web build falls back to must accept exactly what the standard one
// does: the command line and scripts rely on it refusing spaces, '+', hexadecimal and trailing words.
const Case kCases[] = {
    {"1.5", std::errc(), 3, 1.5},
    {"-0.25", std::errc(), 5, -0.25},
    {".5", std::errc(), 2, 0.5},
    {"5.", std::errc(), 2, 5.0},
    {"1e3", std::errc(), 3, 1000.0},
    {"1E-2x", std::errc(), 4, 0.01},
    {"2e", std::errc(), 1, 2.0},
    {"2e+", std::errc(), 1, 2.0},
    {"0x10", std::errc(), 1, 0.0},
    {"12abc", std::errc(), 2, 12.0},
    {"inf", std::errc(), 3, kInf},
    {"-Infinity", std::errc(), 9, -kInf},
    {"infin", std::errc(), 3, kInf},
    {"nan", std::errc(), 3, kNaN},
    {"nan(12)", std::errc(), 7, kNaN},
    {"nan(", std::errc(), 3, kNaN},
    {"1e400", std::errc::result_out_of_range, 5, 0},
    {"1e-400", std::errc::result_out_of_range, 6, 0},
    {"4e-320", std::errc(), 6, 4e-320},
    {"", std::errc::invalid_argument, 0, 0},
    {" 1", std::errc::invalid_argument, 0, 0},
    {"+1", std::errc::invalid_argument, 0, 0},
    {"-", std::errc::invalid_argument, 0, 0},
    {".", std::errc::invalid_argument, 0, 0},
    {"-.e1", std::errc::invalid_argument, 0, 0},
    {"e5", std::errc::invalid_argument, 0, 0},
};

template <class Parse>
void ExpectCases(const char* which, Parse parse) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << which << " \"" << c.text << "\"");
    // A marker that no row expects as its value, so an untouched output can be told from a written
    // one.
    double v = 7.0;
    const std::from_chars_result r = parse(c.text.data(), c.text.data() + c.text.size(), v);
    EXPECT_EQ(r.ec, c.error);
    if (c.error == std::errc::invalid_argument) {
      EXPECT_EQ(r.ptr, c.text.data());
    } else {
      // Out of range still consumes the whole number: "1e400" ends after 5 characters although no
      // value is stored.
      EXPECT_EQ(r.ptr - c.text.data(), static_cast<std::ptrdiff_t>(c.used));
    }
    if (c.error != std::errc()) {
      EXPECT_EQ(v, 7.0) << "a failed parse leaves the value alone";
    } else if (std::isnan(c.value)) {
      // NaN compares unequal even to itself, so it needs its own check.
      EXPECT_TRUE(std::isnan(v));
    } else {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(FromChars, FallbackAcceptsWhatTheStandardOneDoes) {
  ExpectCases("fallback", [](const char* a, const char* b, double& v) { return ParseFloatChars(a, b, v); });
#if defined(__cpp_lib_to_chars)
  ExpectCases("std", [](const char* a, const char* b, double& v) { return std::from_chars(a, b, v); });
#endif
}

TEST(FromChars, FloatRangeAndIntegers) {
  float f = 0;
  // Fits a double but exceeds the largest float, about 3.4e38, so the range must be judged by the
  // target type.
  const std::string_view big = "1e39";
  EXPECT_EQ(ParseFloatChars(big.data(), big.data() + big.size(), f).ec, std::errc::result_out_of_range);
  const std::string_view third = "0.333333333333";
  EXPECT_EQ(FromChars(third.data(), third.data() + third.size(), f).ec, std::errc());
  EXPECT_EQ(f, 0.333333333333f);
  int i = 0;
  const std::string_view number = "-42z";
  // Parsing stops at the 'z', three characters in.
  EXPECT_EQ(FromChars(number.data(), number.data() + number.size(), i).ptr, number.data() + 3);
  EXPECT_EQ(i, -42);
}

}  // namespace
}  // namespace engine
