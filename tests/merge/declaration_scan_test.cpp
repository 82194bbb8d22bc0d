/*
 * Checks that a declaration scanned in pieces gives the same summary as one worked out from the
 * whole text at once. Expected builds that reference with plain searches, and ExpectSameSummary
 * compares it with what a scanner returns after a run of Feed calls and one Finish. The rows cover
 * texts with repeated, misplaced or absent markers and empty or long keys, since a marker or key
 * may be cut anywhere between two pieces. Two further tests check that records reach a callback
 * and how a missing or misplaced marker is worded.
 */
#include "merge/declaration_scan.h"

#include <gtest/gtest.h>

#include "merge/text.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::MakeDeclaration;

constexpr std::size_t kNone = std::string::npos;

// The summary worked out from the whole text with plain searches.
DeclarationSummary Expected(const std::string& text) {
  DeclarationSummary expected;
  // A found marker carries the number of records in the text before it, counted over the prefix up
  // to its first byte.
  const auto at = [&text](std::string_view marker, std::size_t from) -> std::optional<MarkerAt> {
    const std::size_t found = from > text.size() ? kNone : text.find(marker, from);
    if (found == kNone) return std::nullopt;
    return MarkerAt{found, Countrecord(std::string_view(text).substr(0, found))};
  };
  const auto before = [&text](const std::optional<MarkerAt>& marker) {
    // Yields at most kWindowBytes bytes ending just before the marker, or the whole prefix if the
    // marker stands nearer to the start. The marker is dereferenced unchecked, so callers test it
    // first.
    const std::size_t end = static_cast<std::size_t>(marker->at);
    return text.substr(end - std::min<std::size_t>(end, kWindowBytes), std::min<std::size_t>(end, kWindowBytes));
  };
  expected.length = text.size();
  expected.records = Countrecord(text);
  // Each marker is searched from the start on its own, so this records first places without
  // judging their order; DeclarationFault does that.
  for (std::size_t i = 0; i < kMarkerCount; ++i) expected.first[i] = at(MarkerText(static_cast<Marker>(i)), 0);
  expected.keys = {std::string(GetTaxpayerId(text)), std::string(GetSchemaName(text)), std::string(GetPeriod(text))};
  // 12 is the length of RECORDCOUNT=, so the value starts right behind the equals sign. substr
  // cuts the window short at the end of the text.
  if (const auto& count = expected.First(Marker::kCountAttribute)) expected.countValue = text.substr(count->at + 12, kWindowBytes);
  if (const auto& close = expected.First(Marker::kListClose)) expected.beforeClosing = before(close);
  if (const auto& open = expected.First(Marker::kListOpen)) {
    // 9 is the length of <Records>; searching from here keeps the count attribute in the head from
    // being taken for one inside the list.
    const std::size_t listFrom = static_cast<std::size_t>(open->at) + 9;
    expected.listStart = text.substr(listFrom, kSeamBytes);
    expected.listCountAttribute = at("RECORDCOUNT=", listFrom);
    expected.listCountFollower = at("CJLX=", listFrom);
    if (expected.listCountFollower) {
      // Searched from the follower on, so a closing tag between the list's start and CJLX= is not
      // the one meant here.
      expected.closingAfterListFollower = at("</Records>", static_cast<std::size_t>(expected.listCountFollower->at));
      if (expected.closingAfterListFollower) {
        expected.beforeClosingAfterListFollower = before(expected.closingAfterListFollower);
      }
    }
  }
  return expected;
}

// Makes a marker comparable and readable in a failure: one at byte 120 with two records before it
// becomes "120/2".
std::string Describe(const std::optional<MarkerAt>& marker) {
  return marker ? std::to_string(marker->at) + "/" + std::to_string(marker->recordsBefore) : "none";
}

void ExpectSameSummary(const DeclarationSummary& actual, const DeclarationSummary& expected, const std::string& row) {
  EXPECT_EQ(actual.length, expected.length) << row;
  EXPECT_EQ(actual.records, expected.records) << row;
  for (std::size_t i = 0; i < kMarkerCount; ++i) {
    EXPECT_EQ(Describe(actual.first[i]), Describe(expected.first[i])) << row << ": " << MarkerText(static_cast<Marker>(i));
  }
  // Keys are compared only when the reference has no fault, so rows such as "no markers" are held
  // to the other fields alone.
  if (!DeclarationFault(expected)) {
    EXPECT_EQ(actual.keys, expected.keys) << row;
  }
  EXPECT_EQ(actual.countValue, expected.countValue) << row;
  EXPECT_EQ(Describe(actual.listCountAttribute), Describe(expected.listCountAttribute)) << row;
  EXPECT_EQ(Describe(actual.listCountFollower), Describe(expected.listCountFollower)) << row;
  EXPECT_EQ(Describe(actual.closingAfterListFollower), Describe(expected.closingAfterListFollower)) << row;
  EXPECT_EQ(actual.listStart, expected.listStart) << row;
  EXPECT_EQ(actual.beforeClosing, expected.beforeClosing) << row;
  EXPECT_EQ(actual.beforeClosingAfterListFollower, expected.beforeClosingAfterListFollower) << row;
}

// Changes the first occurrence only. `from` must occur in the text, because replace throws
// std::out_of_range when find returns npos.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(DeclarationScanner, SummarisesTheTextFedInAnyPieces) {
  const std::string good = MakeDeclaration({});
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a declaration", good},
      {"joined", Replaced(Replaced(good, "\r\n<Records>\r\n", "<Records>"), "\r\n</Records>", "</Records>")},
      {"count attribute and CJLX= again in the records",
       Replaced(good, "<Record FPDM=\"2\"", "RECORDCOUNT=\"7\" </Records>CJLX=\"2\" </Records><Record FPDM=\"2\"")},
      {"key end marker before its start", Replaced(good, "<TAXPAYER", "\" NSRMC <TAXPAYER")},
      {"an empty key", MakeDeclaration({.period = ""})},
      {"long keys", MakeDeclaration({.taxpayer = std::string(100, '7'), .schema = std::string(40, 'S')})},
      {"no markers", "just text\r\n"},
      {"only a list", "<Records><Record A=\"1\"/></Records>"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const DeclarationSummary expected = Expected(c.text);
    // size + 1 feeds the text in one piece and is never 0, so the loop below advances even for the
    // empty text. 14 and 15 lie just under and at the length of "TAXPAYER SWSBH=".
    for (std::size_t piece : {c.text.size() + 1, std::size_t{1}, std::size_t{3}, std::size_t{14}, std::size_t{15},
                              std::size_t{40}}) {
      DeclarationScanner scanner;
      // For the empty text this loop feeds nothing, so Finish has to give a valid summary of a
      // scanner that saw no bytes.
      for (std::size_t at = 0; at < c.text.size(); at += piece) scanner.Feed(std::string_view(c.text).substr(at, piece));
      ExpectSameSummary(scanner.Finish(), expected, std::string(c.name) + " in pieces of " + std::to_string(piece));
    }
  }
}

TEST(DeclarationScanner, TellsTheRecordsFound) {
  std::vector<RecordId> hashes;
  const DeclarationSummary summary =
      Summarize(MakeDeclaration({.records = {"1", "2", "3"}}), [&hashes](const FoundRecord& record) { hashes.push_back(record.hash); });
  EXPECT_EQ(hashes.size(), 3u);
  EXPECT_EQ(summary.records, 3u);
}

TEST(DeclarationFault, NamesTheMissingOrMisplacedMarker) {
  // One fault is told per text: the empty one lacks every marker, yet only the taxpayer marker is
  // named. An early </Records> is a fault although the proper one still follows. For the length
  // limit, 4097 inserted bytes exceed 4096 by themselves, while 4096 - 15 = 4081 are accepted.
  const std::string good = MakeDeclaration({});
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {good, ""},
      {Replaced(good, "\" NSRMC", "\"NSRMC"), "\"\" NSRMC\" is missing"},
      {Replaced(good, "<Records>", "</Records><Records>"), "\"</Records>\" comes before \"<Records>\""},
      {Replaced(good, "CJLX=", "X="), "\"CJLX=\" is missing"},
      {"", "\"TAXPAYER SWSBH=\" is missing"},
      {Replaced(good, "\" NSRMC", std::string(4097, 'x') + "\" NSRMC"),
       "the value after \"TAXPAYER SWSBH=\" has no end within 4096 bytes"},
      {Replaced(good, "\" NSRMC", std::string(4096 - 15, 'x') + "\" NSRMC"), ""},
  };
  for (const auto& c : cases) {
    const std::optional<MarkerFault> fault = DeclarationFault(c.text);
    // No fault compares as the empty string. The failure text is cut to 200 bytes because some
    // rows are over 4000 long.
    EXPECT_EQ(fault ? English(*fault) : "", c.fault) << c.text.substr(0, 200);
  }
}

}  // namespace
}  // namespace tessarine
