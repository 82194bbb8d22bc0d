// What the status bar tells of a declaration in the editor: its records and
// the totals of the amounts they carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

struct DeclarationTotals {
  std::uint64_t records = 0;  // "Record " markers, as the count rewrite counts them
  // The sums of the records' JE (金额) and SE (税额) attributes as exact
  // decimal text; none when no record carries the attribute, or when a
  // value is no number.
  std::optional<std::string> amount;
  std::optional<std::string> tax;
};

DeclarationTotals TotalsOf(std::string_view text);

}  // namespace tessarine
