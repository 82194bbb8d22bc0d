/*
 * Checks how an invoice number is taken from a record's start tag, however the tag's text is cut
 * into runs. A StartTag collects attributes up to the closing bracket, and InvoiceNumber turns
 * them into one normalised string, empty when there is none. The later tests repeat this through
 * RecordScanner, which hands over a hash of the number for each record, and through the helpers
 * that work on a whole record's bytes.
 */
#include "merge/invoice_number.h"

#include <gtest/gtest.h>

#include "merge/records.h"

namespace tessarine {
namespace {

// The start tag that `runs` make, as a record's runs come.
StartTag Read(const std::vector<std::string_view>& runs, StartTag::Keep keep = StartTag::Keep::kNumberAttributes) {
  StartTag tag(keep);
  // Start has to come before the first Add; called again on a used tag, it drops what the previous
  // record left.
  tag.Start();
  for (std::string_view run : runs) tag.Add(run);
  return tag;
}

std::string NumberOf(std::string_view tag) {
  std::string number;
  InvoiceNumber(Read({tag}), number);
  return number;
}

// FPDM and FPHM count only as a pair, JKSHM alone, and the kind completed first wins. With FPHM,
// JKSHM, FPDM in that order, JKSHM is whole at the second attribute and the pair only at the
// third, so JKSHM is given. The result puts FPDM first and uses double quotes, whatever the tag
// had, so the same number always reads the same.
TEST(InvoiceNumber, IsTheKindOfNumberTheStartTagCarriesWholeFirst) {
  const struct {
    const char* name;
    std::string tag;
    std::string number;
  } cases[] = {
      {"code and number", R"(<Record FPDM="3200191130" FPHM="01234567" JE="1.00"/>)",
       R"(FPDM="3200191130" FPHM="01234567")"},
      {"in another order, in single quotes", R"(<Record FPHM='01234567' JE="1" FPDM='3200191130'>)",
       R"(FPDM="3200191130" FPHM="01234567")"},
      {"payment book", R"(<Record JKSHM="420200000000000001" JE="670587.14"/>)", R"(JKSHM="420200000000000001")"},
      {"the kind read whole first", R"(<Record FPHM="2" JKSHM="4202" FPDM="1"/>)", R"(JKSHM="4202")"},
      {"the kind read whole first, the other later", R"(<Record FPHM="2" FPDM="1" JKSHM="4202"/>)", R"(FPDM="1" FPHM="2")"},
      {"code without number is no number", R"(<Record FPDM="3200191130" JKSHM="4202"/>)", R"(JKSHM="4202")"},
      {"neither", R"(<Record FPDM="1" MC="x"/>)", ""},
      {"a name that ends in one is another name", R"(<Record XJKSHM="4202" FPDM="1" XFPHM="2"/>)", ""},
      {"after a quote without a blank", R"(<Record A="1"JKSHM="4202"/>)", R"(JKSHM="4202")"},
      {"blanks at a value's ends go, inside they stay", "<Record JKSHM=\" \t4202 0001 \"/>", R"(JKSHM="4202 0001")"},
      {"a value of blanks alone is none", R"(<Record JKSHM="  " FPDM="1" FPHM="2"/>)", R"(FPDM="1" FPHM="2")"},
      {"the first of a name counts", R"(<Record JKSHM="1" JKSHM="2"/>)", R"(JKSHM="1")"},
      {"an attribute's text inside a value is none", R"(<Record MC='a JKSHM="9"' JKSHM="1"/>)", R"(JKSHM="1")"},
      {"blanks around the equals sign make no attribute", R"(<Record JKSHM = "1"/>)", ""},
      {"a value without its closing quote", R"(<Record JKSHM="1)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberOf(c.tag), c.number) << c.name;
}

std::vector<Attribute> AttributesOf(const std::vector<std::string_view>& runs) {
  const StartTag tag = Read(runs, StartTag::Keep::kAll);
  // The storage may hold more entries than this tag has; only the first Count() belong to it.
  return {tag.Attributes().begin(), tag.Attributes().begin() + static_cast<std::ptrdiff_t>(tag.Count())};
}

TEST(StartTag, EndsAtTheFirstClosingBracketOutsideQuotesInAnyRuns) {
  // Both values hold a bracket inside quotes, which must not end the tag. The child's JKSHM comes
  // after the real end and must not show up.
  const std::vector<Attribute> expected = {{"A", "x>y"}, {"B", ">"}};
  EXPECT_EQ(AttributesOf({R"(<Record A="x>y" B='>'>)", "<Child JKSHM=\"1\"/>"}), expected);
  // The same tag cut inside a value, between a name and its equals sign, and before the closing
  // quote.
  EXPECT_EQ(AttributesOf({"<Record A=\"x", ">y\" B", "='>", "'><C D=\"1\"/>", "E=\"2\">"}), expected);
  EXPECT_EQ(AttributesOf({"<Record \"B=\" B=\"1\"/>"}), (std::vector<Attribute>{{"B", "1"}}))
      << "a quote not after an equals sign opens no value";
  // Past its longest, a tag is read no further.
  const std::string longValue(kLongestStartTag, 'y');
  // The value alone is as long as the longest tag allowed, so the limit is passed before its
  // closing quote: A is never completed and the JKSHM behind it never reached.
  EXPECT_EQ(AttributesOf({"<Record A=\"", longValue, "\" JKSHM=\"1\"/>"}).size(), 0u);
  StartTag tag;
  tag.Start();
  // An attribute completed before the limit stays valid, so the number is the first JKSHM and not
  // the one after the long value.
  tag.Add("<Record JKSHM=\"1\" A=\"" + longValue + "\" JKSHM=\"2\"/>");
  std::string number;
  InvoiceNumber(tag, number);
  EXPECT_EQ(number, R"(JKSHM="1")");
  // The storage serves the next record.
  tag.Start();
  tag.Add(R"(<Record FPDM="1"/>)");
  // `number` still holds the previous result here, so InvoiceNumber has to empty it when the tag
  // has no number.
  InvoiceNumber(tag, number);
  EXPECT_EQ(number, "");
}

TEST(RecordScanner, GivesEachRecordsInvoiceNumberFedInAnyPieces) {
  // The first record is written across lines, as a declaration loaded into
  // the editor may have it: its line breaks are no part of its number.
  const std::string text =
      "<Records>\r\n<Record JKSHM=\"4202000000\r\n00000001\" JE=\"670587.14\"\r\n/>\r\n"
      "<Record FPDM=\"3200191130\" FPHM=\"01234567\"/><Record FPDM=\"1\"/>\r\n"
      "<Record XFPHM=\"1\" FPDM=\"2\"><Item FPHM=\"3\"/></Record ></Records>";
  // The third record has a code without a number. In the fourth, XFPHM is another name and the
  // FPHM belongs to a child element, so neither makes a number.
  const RecordId expected[] = {InvoiceHash(R"(JKSHM="420200000000000001")"),
                               InvoiceHash(R"(FPDM="3200191130" FPHM="01234567")"), kNoInvoice, kNoInvoice};
  // Pieces of one byte part each CR from its LF and cut through every name and value.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{16}, text.size()}) {
    std::vector<RecordId> found;
    RecordScanner scanner([&found](const FoundRecord& record) { found.push_back(record.invoice); });
    for (std::size_t at = 0; at < text.size(); at += piece) scanner.Feed(std::string_view(text).substr(at, piece));
    scanner.Finish();
    // Has to be an ASSERT, as the loop below indexes `expected` by the number of records found.
    ASSERT_EQ(found.size(), std::size(expected)) << "in pieces of " << piece;
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], expected[i]) << i << " in pieces of " << piece;
  }
}

TEST(RecordAttributes, AreTheStartTagsFromARecordsBytes) {
  const auto attributes = RecordAttributes("<Record JKSHM=\"4202\"\r\n JE='1.5'>\r\n<Item X=\"1\"/></Record>");
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0], (std::pair<std::string, std::string>{"JKSHM", "4202"}));
  EXPECT_EQ(attributes[1], (std::pair<std::string, std::string>{"JE", "1.5"}));
  // The line break inside the value is dropped, so 42 and 02 join to 4202, as they do in the
  // scanner.
  EXPECT_EQ(RecordInvoiceNumber("<Record JKSHM=\"42\r\n02\"/>"), R"(JKSHM="4202")");
}

}  // namespace
}  // namespace tessarine
