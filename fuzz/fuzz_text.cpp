// The text primitives, the header keys and the declaration summary against
// the reference, with positions and counts taken from the input: mostly near
// the text, sometimes anywhere in the 64-bit range.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "merge/declaration_scan.h"
#include "merge/merge_job.h"
#include "merge/text.h"
#include "tests/reference/reference.h"

namespace tessarine::fuzz {
namespace {

// How far outside the text the near positions reach.
constexpr Position kMargin = 4;

// A position drawn before the text is known: a raw value from the input,
// placed near the text once its length is known, or kept as it is.
struct PositionDraw {
  bool anywhere;
  std::int64_t raw;

  static PositionDraw From(FuzzedDataProvider& data) {
    return {data.ConsumeBool() && data.ConsumeBool(), data.ConsumeIntegral<std::int64_t>()};
  }
  Position For(std::size_t length) const {
    if (anywhere) return raw;
    const auto span = static_cast<std::uint64_t>(length) + 2 * kMargin + 1;
    return static_cast<Position>(static_cast<std::uint64_t>(raw) % span) - kMargin;
  }
};

void CheckFindAndSubstring(std::string_view pattern, std::string_view text, Position start, Position count) {
  ExpectSame("Find", Find(pattern, text), reference::Find(pattern, text));
  const std::string_view part = Substring(text, start, count);
  ExpectSame("Substring", part, reference::Substring(text, start, count));
  // A pattern cut from the text itself is found far more often.
  ExpectSame("Find of a part", Find(part, text), reference::Find(part, text));
}

void CheckCuts(std::string_view text) {
  ExpectSame("CutHead", CutHead(text), reference::CutHead(text));
  ExpectSame("CutBottom", CutBottom(text), reference::CutBottom(text));
  ExpectSame("Countrecord", Countrecord(text), reference::Countrecord(text));
}

void CheckKeys(std::string_view text) {
  ExpectSame("GetTaxpayerId", GetTaxpayerId(text), reference::GetTaxpayerId(text));
  ExpectSame("GetSchemaName", GetSchemaName(text), reference::GetSchemaName(text));
  ExpectSame("GetPeriod", GetPeriod(text), reference::GetPeriod(text));
  ExpectSame("TrimBlanks", TrimBlanks(text), reference::TrimBlanks(text));
  ExpectSame("is a declaration", !DeclarationFault(text), reference::IsDeclaration(text));
}

// The summary of the text fed in pieces of `piece` bytes: its first markers,
// keys, count and records as the reference finds them in the whole text.
void CheckSummary(std::string_view text, std::size_t piece) {
  std::vector<RecordId> hashes;
  DeclarationScanner scanner([&hashes](const FoundRecord& record) { hashes.push_back(record.hash); });
  for (std::size_t at = 0; at < text.size(); at += piece) scanner.Feed(text.substr(at, piece));
  const DeclarationSummary summary = scanner.Finish();
  const bool isDeclaration = reference::IsDeclaration(text);
  ExpectSame("summary: is a declaration", !DeclarationFault(summary), isDeclaration);
  ExpectSame("summary: Record markers", static_cast<std::int64_t>(summary.records),
             static_cast<std::int64_t>(reference::Countrecord(text)));
  for (std::size_t i = 0; i < kMarkerCount; ++i) {
    const std::optional<MarkerAt>& at = summary.first[i];
    ExpectSame(MarkerText(static_cast<Marker>(i)), at ? static_cast<Position>(at->at) + 1 : 0,
               reference::Find(MarkerText(static_cast<Marker>(i)), text));
  }
  if (isDeclaration) {
    ExpectSame("summary: taxpayer", summary.keys[0], reference::GetTaxpayerId(text));
    ExpectSame("summary: schema", summary.keys[1], reference::GetSchemaName(text));
    ExpectSame("summary: period", summary.keys[2], reference::GetPeriod(text));
  }
  const std::vector<std::string> records = reference::NormalisedRecords(text);
  ExpectSame("records found", static_cast<std::int64_t>(hashes.size()), static_cast<std::int64_t>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RecordId expected = RecordHash(records[i]);
    ExpectSame("record hash, low half", static_cast<std::int64_t>(hashes[i].low), static_cast<std::int64_t>(expected.low));
    ExpectSame("record hash, high half", static_cast<std::int64_t>(hashes[i].high), static_cast<std::int64_t>(expected.high));
  }
}

}  // namespace
}  // namespace tessarine::fuzz

using namespace tessarine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto start = fuzz::PositionDraw::From(input);
  const auto count = fuzz::PositionDraw::From(input);
  const auto rawPiece = input.ConsumeIntegral<std::uint64_t>();
  const auto number = input.ConsumeIntegral<std::uint64_t>();
  const std::string pattern = input.ConsumeRandomLengthString(32);
  const std::string text = input.ConsumeRemainingBytesAsString();

  fuzz::CheckFindAndSubstring(pattern, text, start.For(text.size()), count.For(text.size()));
  fuzz::CheckCuts(text);
  fuzz::CheckKeys(text);
  fuzz::CheckSummary(text, static_cast<std::size_t>(rawPiece % 23) + 1);
  fuzz::ExpectSame("DecimalText", DecimalText(number), reference::DecimalText(number));
  return 0;
}
