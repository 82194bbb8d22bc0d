// An exact sum of decimal numbers as they are written in declarations
// ("670587.14", "-3.5"): no binary fractions, so that the totals the window
// shows are the amounts' own sum to the last digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class DecimalSum {
 public:
  // The most digits after the point that a number added may have.
  static constexpr int kMaxFractionDigits = 9;

  // Adds `number`: an optional sign, digits, and optionally a point and up
  // to kMaxFractionDigits digits (at least one digit in all). Returns false
  // and adds nothing for any other text.
  bool Add(std::string_view number);
  // The sum, with as many digits after the point as the longest fraction
  // added ("0" when nothing was).
  std::string Text() const;

 private:
  // Magnitudes in units of 10^-kMaxFractionDigits, in limbs of base 10^9,
  // least significant first: what was added with each sign.
  using Magnitude = std::vector<std::uint32_t>;
  static void AddTo(Magnitude& sum, const Magnitude& value);

  Magnitude positive_;
  Magnitude negative_;
  int fractionDigits_ = 0;
};

}  // namespace tessarine
