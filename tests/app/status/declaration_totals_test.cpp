/*
 * Checks decimal addition on its own, then the totals taken from a whole declaration. Sums are
 * compared as text, so both the digits and the number of decimals must agree. Each declaration
 * case puts its records into the same surrounding XML and expects a count, an amount and a tax,
 * where an empty optional means that no total can be given.
 */
#include "app/status/declaration_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status/decimal_sum.h"

namespace tessarine {
namespace {

TEST(DecimalSumTest, AddsExactlyAndSaysWhatIsNoNumber) {
  const struct {
    std::vector<std::string> numbers;
    // Has as many decimals as the accepted number with the most: 1.5 taken from itself leaves 0.0,
    // not 0.
    std::string sum;
    int refused;  // how many of the numbers are no number
  } cases[] = {
      {{}, "0", 0},
      {{"0.1", "0.2"}, "0.3", 0},  // 0.30000000000000004 in binary
      {{"670587.14", "123456.14"}, "794043.28", 0},
      {{"999999999.99", "0.01"}, "1000000000.00", 0},
      {{"99999999999999999999.5", "0.5"}, "100000000000000000000.0", 0},
      {{"10", "-12.25"}, "-2.25", 0},
      {{"-1.5", "+1.5"}, "0.0", 0},
      {{"5", ".5", "5."}, "10.5", 0},
      {{"1.5", "", "-", ".", "1e3", "1,5", " 1", "0.1234567891"}, "1.5", 7},
  };
  for (const auto& c : cases) {
    DecimalSum sum;
    int refused = 0;
    // A refused number must leave the sum as it was: in the last case seven are refused and 1.5
    // remains.
    for (const std::string& number : c.numbers) refused += sum.Add(number) ? 0 : 1;
    EXPECT_EQ(sum.Text(), c.sum) << ::testing::PrintToString(c.numbers);
    EXPECT_EQ(refused, c.refused) << ::testing::PrintToString(c.numbers);
  }
}

// The header's RECORDCOUNT of 9 matches no case, so a count read from there instead of from the
// Record elements would fail.
std::string Declaration(const std::string& records) {
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Root>\r\n<TAXPAYER SWSBH=\"1\">\r\n"
         "<SCHEMA NAME=\"HGJKS\" SSSQ=\"201901\"/>\r\n<Head RECORDCOUNT=\"9\"/>\r\n<Records>\r\n" +
         records + "</Records>\r\n</TAXPAYER>\r\n</Root>\r\n";
}

TEST(DeclarationTotalsTest, CountsRecordsAndSumsTheirAmounts) {
  const struct {
    std::string records;
    std::uint64_t count;
    // One unreadable value voids the whole total, while a record lacking the attribute adds
    // nothing: 2 and n/a give none, 2 and a missing JE give 2.
    std::optional<std::string> amount;
    std::optional<std::string> tax;
  } cases[] = {
      {"", 0, std::nullopt, std::nullopt},
      {"<Record FPDM=\"1\"/>\r\n", 1, std::nullopt, std::nullopt},
      {"<Record JE=\"670587.14\" SE=\"87176.33\"/>\r\n<Record JE=\"0.86\" SE=\"0.11\"/>\r\n", 2, "670588.00",
       "87176.44"},
      // Only attributes of that name: not HJSE, not a value that mentions it.
      {"<Record HJSE=\"5\" MC=\"JE=&quot;7\" JE=\"1\"/>\r\n", 1, "1", std::nullopt},
      // One record without the attribute, one whose value is no number.
      {"<Record JE=\"2\"/>\r\n<Record SE=\"1\"/>\r\n", 2, "2", "1"},
      {"<Record JE=\"2\"/>\r\n<Record JE=\"n/a\"/>\r\n", 2, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const DeclarationTotals totals = TotalsOf(Declaration(c.records));
    EXPECT_EQ(totals.records, c.count) << c.records;
    EXPECT_EQ(totals.amount, c.amount) << c.records;
    EXPECT_EQ(totals.tax, c.tax) << c.records;
  }
}

}  // namespace
}  // namespace tessarine
