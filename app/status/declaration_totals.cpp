/*
 * Passes over the declaration once, giving each record found to two running totals, and returns
 * them with the record count. A total is absent when no record carried its attribute or when some
 * value was not a number, so a partial sum is not shown as the whole.
 */
#include "app/status/declaration_totals.h"

#include "app/status/decimal_sum.h"
#include "merge/declaration_scan.h"

namespace tessarine {

namespace {

// The value of `name`="..." in `record`, where the name follows a blank.
std::optional<std::string_view> AttributeValue(std::string_view record, std::string_view name) {
  const std::string opening = std::string(name) + "=\"";
  for (std::size_t at = record.find(opening); at != std::string_view::npos; at = record.find(opening, at + 1)) {
    // Skips a match inside a longer attribute name. Without the unsigned cast, a GBK byte above
    // 0x7F could be negative and pass for a blank.
    if (at == 0 || static_cast<unsigned char>(record[at - 1]) > 0x20) continue;
    const std::size_t start = at + opening.size();
    const std::size_t end = record.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return record.substr(start, end - start);
  }
  return std::nullopt;
}

// The total of one attribute over the records.
class AttributeTotal {
 public:
  explicit AttributeTotal(std::string_view name) : name_(name) {}
  void Take(std::string_view record) {
    const std::optional<std::string_view> value = AttributeValue(record, name_);
    if (!value) return;
    carried_ = true;
    // One value that Add refuses, an empty one included, keeps this false whatever follows.
    numbers_ = sum_.Add(*value) && numbers_;
  }
  std::optional<std::string> Text() const {
    if (!carried_ || !numbers_) return std::nullopt;
    return sum_.Text();
  }

 private:
  std::string_view name_;
  DecimalSum sum_;
  bool carried_ = false;
  bool numbers_ = true;
};

}  // namespace

DeclarationTotals TotalsOf(std::string_view text) {
  AttributeTotal amount("JE");
  AttributeTotal tax("SE");
  const DeclarationSummary summary = Summarize(text, [&](const FoundRecord& found) {
    const std::string_view record = text.substr(found.offset, found.end - found.offset);
    amount.Take(record);
    tax.Take(record);
  });
  return {summary.records, amount.Text(), tax.Text()};
}

}  // namespace tessarine
