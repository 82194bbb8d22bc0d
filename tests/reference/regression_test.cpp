// Inputs on which a fuzz harness found the product and the reference apart.
// Each stays here, with the harness that found it, once it is mended.
#include <gtest/gtest.h>

#include <limits>

#include "merge/text.h"
#include "tests/reference/reference.h"

namespace tessarine {
namespace {

using namespace std::string_view_literals;

// fuzz_text: the lowest start overflowed `start - 1` (undefined behaviour;
// in practice the start wrapped to past the end and the text came out empty).
TEST(FuzzRegression, SubstringFromTheLowestStartCountsFromTheFirstByte) {
  constexpr Position kLowest = std::numeric_limits<Position>::min();
  EXPECT_EQ(Substring("abcdef", kLowest, 3), reference::Substring("abcdef", kLowest, 3));
  EXPECT_EQ(Substring("abcdef", kLowest, 3), "abc"sv);
}

}  // namespace
}  // namespace tessarine
