#include "cli/merge_memory.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(MergeTunables, AskedOnceWithTheUsersOwnTakingPrecedence) {
  const std::string ours = MergeTunables(nullptr).value();
  EXPECT_NE(ours.find("glibc.malloc.hugetlb=1"), std::string::npos);
  EXPECT_EQ(MergeTunables(""), ours);
  // glibc takes the later of two settings of one tunable: the user's come after.
  EXPECT_EQ(MergeTunables("glibc.malloc.hugetlb=0"), ours + ":glibc.malloc.hugetlb=0");
  // Set once, as after the restart: no second restart.
  EXPECT_EQ(MergeTunables(ours.c_str()), std::nullopt);
  EXPECT_EQ(MergeTunables((ours + ":glibc.malloc.hugetlb=0").c_str()), std::nullopt);
}

}  // namespace
}  // namespace tessarine
