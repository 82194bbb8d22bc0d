/*
 * Feeds made-up declarations to the review in pieces and checks what it finds: counts that
 * disagree, repeated records, empty keys, another encoding, and records that share an invoice
 * number but differ elsewhere. Each text comes from the fixtures, some with one spot altered, and
 * reaches the review through a callable that hands out the blocks. Several tests repeat the review
 * with different piece sizes, as the result must not depend on where a block ends.
 */
#include "crc/review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::DeclarationFields;
using testing::MakeDeclaration;

// The bytes in pieces of `piece` bytes, as a file read in
// blocks hands them.
DeclarationBytes InPieces(const std::string& text, std::size_t piece) {
  // The callable holds its own copy of the text, so it may outlive a temporary argument. `piece`
  // must be above 0, or the loop would not advance; the last piece may be shorter.
  return [text, piece](const auto& consume) {
    for (std::size_t at = 0; at < text.size(); at += piece) consume(std::string_view(text).substr(at, piece));
  };
}

// Changes the first occurrence only; a text without `from` comes back as it was.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Case {
  const char* name;
  std::string text;
  bool passed;
  bool countsAgree;
  // Records that repeat an earlier one: "1", "2", "1" counts 1.
  std::uint64_t duplicates;
  bool anyKeyEmpty;
  // Whether GBK is the declared encoding, in capitals or small letters.
  bool gbk;
  // False where the review must report a fault, as for a text that is no declaration at all.
  bool declaration;
};

TEST(ReviewTest, FindsWhatCheckFails) {
  const std::string good = MakeDeclaration({});
  const Case cases[] = {
      {"as exported", good, true, true, 0, false, true, true},
      {"a record pasted, the count stale",
       Replaced(MakeDeclaration({.records = {"1", "2", "3"}}), "RECORDCOUNT=\"3\"", "RECORDCOUNT=\"2\""), false,
       false, 0, false, true, true},
      {"a record twice", MakeDeclaration({.records = {"1", "2", "1"}}), false, true, 1, false, true, true},
      {"a key of blanks", MakeDeclaration({.taxpayer = "  "}), false, true, 0, true, true, true},
      {"declared UTF-8", Replaced(good, "encoding=\"GBK\"", "encoding=\"UTF-8\""), false, true, 0, false, false, true},
      {"declared gbk in small letters", Replaced(good, "encoding=\"GBK\"", "encoding=\"gbk\""), true, true, 0, false,
       true, true},
      {"no declaration", "<CRC>", false, false, 0, true, false, false},
  };
  for (const Case& c : cases) {
    // Pieces of one byte split every name and value between blocks, pieces of seven split them at
    // shifting places, and the last size gives the text whole.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.text.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const DeclarationReview found = ReviewDeclaration(InPieces(c.text, piece));
      EXPECT_EQ(found.Passed(), c.passed);
      EXPECT_EQ(found.CountsAgree(), c.countsAgree);
      EXPECT_EQ(found.duplicates, c.duplicates);
      EXPECT_EQ(found.AnyKeyEmpty(), c.anyKeyEmpty);
      EXPECT_EQ(found.IsGbk(), c.gbk);
      EXPECT_EQ(!found.fault, c.declaration);
    }
  }
}

TEST(ReviewTest, NamesWhereEachRepeatAndItsFirstStand) {
  const std::string text = MakeDeclaration({.records = {"1", "2", "1", "2", "2"}});
  const DeclarationReview found = ReviewDeclaration(InPieces(text, text.size()));
  // Asserted, not just expected, because the loop below indexes the pairs.
  ASSERT_EQ(found.pairs.size(), 3u);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> lines = {{9, 7}, {10, 8}, {11, 8}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(found.pairs[i].repeat.line, lines[i].first) << i;
    EXPECT_EQ(found.pairs[i].first.line, lines[i].second) << i;
  }
  // The declared count is kept as the text found in the declaration, the found one as a number,
  // here both five.
  EXPECT_EQ(found.declaredCount, std::optional<std::string>("5"));
  EXPECT_EQ(found.foundCount, 5u);
  EXPECT_EQ(found.entry.fileName, "HGJKS201901_123456789012345_JK.XML");
}

// The corrected invoice merged back in: line 7 declares the payment book
// with the corrected amount, line 9 with the old one; line 10 repeats line 9
// whole, a duplicate but no second pair.
TEST(ReviewTest, FindsRecordsOfOneInvoiceNumberWithOtherBytes) {
  using testing::PaymentBook;
  const std::string text = MakeDeclaration({.records = {PaymentBook("420200000000000001", "123456.14"),
                                                         PaymentBook("420200000000000002", "10.00"),
                                                         PaymentBook("420200000000000001", "670587.14"),
                                                         PaymentBook("420200000000000001", "670587.14")}});
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, text.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const DeclarationReview found = ReviewDeclaration(InPieces(text, piece));
    EXPECT_FALSE(found.Passed());
    EXPECT_TRUE(found.CountsAgree());
    EXPECT_EQ(found.duplicates, 1u);
    EXPECT_EQ(found.sameInvoices, 1u);
    ASSERT_EQ(found.invoicePairs.size(), 1u);
    const SameInvoicePair& pair = found.invoicePairs[0];
    EXPECT_EQ(pair.first.line, 7u);
    EXPECT_EQ(pair.repeat.line, 9u);
    // The number is given as the record writes it, with attribute name and quotes; the next check
    // lists only the names of the attributes whose values differ.
    EXPECT_EQ(pair.number, "JKSHM=\"420200000000000001\"");
    EXPECT_EQ(pair.differing, std::vector<std::string>{"JE"});
  }
  // Without the old amount it passes.
  const std::string corrected = MakeDeclaration({.records = {PaymentBook("420200000000000001", "123456.14"),
                                                              PaymentBook("420200000000000002", "10.00")}});
  EXPECT_TRUE(ReviewDeclaration(InPieces(corrected, corrected.size())).Passed());
}

TEST(ReviewTest, KeepsTheFirstFewPairs) {
  // All records are alike, so each one after the first is a repeat: kPairsKept + 2 of them. The
  // count goes on past the limit while the list of pairs stops at it, so the list's size cannot
  // stand for the total.
  std::vector<std::string> records(DeclarationReview::kPairsKept + 3, "1");
  const DeclarationReview found = ReviewDeclaration(InPieces(MakeDeclaration({.records = records}), 64));
  EXPECT_EQ(found.duplicates, records.size() - 1);
  EXPECT_EQ(found.pairs.size(), DeclarationReview::kPairsKept);
}

}  // namespace
}  // namespace tessarine
