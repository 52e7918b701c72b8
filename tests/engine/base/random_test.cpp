/*
 * Checks that a seed fixes the sequence, and that integer ranges exclude their maximum while float
 * ranges may reach it.
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(), b.Next());
}

TEST(Random, IntRangeExcludesMaxAndCoversAll) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Range(2, 6);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  // 2, 3, 4 and 5 all turned up; 6 never may.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(r.Range(3, 3), 3);  // empty range
  // Reversed bounds return the first argument.
  EXPECT_EQ(r.Range(5, 1), 5);
}

TEST(Random, FloatRangeInclusive) {
  Random r(9);
  for (int i = 0; i < 1000; ++i) {
    const float v = r.Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace engine
