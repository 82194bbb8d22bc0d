/*
 * Sums decimal texts exactly by scaling each one to whole billionths and adding it, limb by limb,
 * to one of two running magnitudes, one for each sign. Nothing is subtracted until Text is called,
 * which takes the smaller magnitude from the larger and puts the point back.
 */
#include "app/status/decimal_sum.h"

#include <algorithm>

namespace tessarine {

namespace {

constexpr std::uint32_t kBase = 1'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of `digits` (only digits) as limbs, least significant first.
std::vector<std::uint32_t> LimbsOf(std::string_view digits) {
  std::vector<std::uint32_t> limbs;
  for (std::size_t end = digits.size(); end > 0;) {
    const std::size_t start = end >= 9 ? end - 9 : 0;
    std::uint32_t limb = 0;
    for (std::size_t at = start; at < end; ++at) limb = limb * 10 + static_cast<std::uint32_t>(digits[at] - '0');
    limbs.push_back(limb);
    end = start;
  }
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  // With zero limbs gone from the top, zero is an empty vector and a longer vector is a larger
  // number, which Less relies on.
  return limbs;
}

bool Less(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// `a` - `b`, where `b` is not more than `a`.
std::vector<std::uint32_t> Minus(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  std::int64_t borrow = 0;
  for (std::size_t at = 0; at < a.size(); ++at) {
    // Signed 64-bit arithmetic lets the limb fall below zero, which is how the borrow is noticed.
    std::int64_t limb = std::int64_t{a[at]} - borrow - (at < b.size() ? std::int64_t{b[at]} : 0);
    borrow = limb < 0 ? 1 : 0;
    a[at] = static_cast<std::uint32_t>(limb + borrow * kBase);
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
  return a;
}

std::string DigitsOf(const std::vector<std::uint32_t>& limbs) {
  if (limbs.empty()) return "0";
  std::string digits = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    // Limbs below the top one need their leading zeros: {5, 1} is 1000000005, not 15.
    digits += std::string(9 - part.size(), '0') + part;
  }
  return digits;
}

}  // namespace

bool DecimalSum::Add(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) number.remove_prefix(1);
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  // Refuses "", "-" and "." but takes "5." and ".5". Every check comes before the first change to
  // a member, so a refused text leaves the sum as it was.
  if (whole.size() + fraction.size() == 0 || fraction.size() > kMaxFractionDigits) return false;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(fraction.begin(), fraction.end(), IsDigit)) {
    return false;
  }
  std::string units(whole);
  units += fraction;
  // Padding the fraction to nine digits brings every number to the same unit: "3.5" becomes
  // 3500000000, limbs {500000000, 3}.
  units.append(kMaxFractionDigits - fraction.size(), '0');
  AddTo(negative ? negative_ : positive_, LimbsOf(units));
  // Trailing zeros count as written, so "1.50" and "2" give "3.50".
  fractionDigits_ = std::max(fractionDigits_, static_cast<int>(fraction.size()));
  return true;
}

void DecimalSum::AddTo(Magnitude& sum, const Magnitude& value) {
  if (sum.size() < value.size()) sum.resize(value.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t at = 0; at < sum.size(); ++at) {
    carry += std::uint64_t{sum[at]} + (at < value.size() ? value[at] : 0);
    sum[at] = static_cast<std::uint32_t>(carry % kBase);
    carry /= kBase;
  }
  if (carry != 0) sum.push_back(static_cast<std::uint32_t>(carry));
}

std::string DecimalSum::Text() const {
  // The comparison is strict, so equal magnitudes give "0" without a minus sign.
  const bool negative = Less(positive_, negative_);
  const Magnitude magnitude = negative ? Minus(negative_, positive_) : Minus(positive_, negative_);
  std::string digits = DigitsOf(magnitude);
  // Keeps at least one digit before the point: 0.05 is 50000000 units, padded to "0050000000" and
  // cut into "0" and "05".
  if (digits.size() <= kMaxFractionDigits) digits.insert(0, kMaxFractionDigits + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - kMaxFractionDigits);
  if (fractionDigits_ > 0) text += '.' + digits.substr(text.size(), static_cast<std::size_t>(fractionDigits_));
  return (negative ? "-" : "") + text;
}

}  // namespace tessarine
