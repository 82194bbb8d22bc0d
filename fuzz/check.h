// What every harness does when the product and the reference disagree: show
// both sides on standard error and abort, so that libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessarine::fuzz {

void ExpectSame(std::string_view what, std::string_view actual, std::string_view expected);
void ExpectSame(std::string_view what, std::int64_t actual, std::int64_t expected);
// For properties with no reference value to compare with.
void ExpectTrue(bool holds, std::string_view what, std::string_view input);

}  // namespace tessarine::fuzz
