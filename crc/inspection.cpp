#include "crc/inspection.h"

#include <string_view>

#include "merge/declaration_scan.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

// The editor's view is made a block at a time, so that a whole text handed
// over at once is not copied whole.
constexpr std::size_t kShownBlock = std::size_t{1} << 20;

// Hands `consume` each block of the bytes as they are and as the editor
// shows them.
void EachBlock(const DeclarationBytes& bytes,
               const std::function<void(std::string_view raw, std::string_view shown)>& consume) {
  LineBreakConverter converter;
  std::string shown;
  bytes([&](std::string_view piece) {
    while (!piece.empty()) {
      const std::string_view block = piece.substr(0, kShownBlock);
      piece.remove_prefix(block.size());
      shown.clear();
      converter.Feed(block, shown);
      consume(block, shown);
    }
  });
}

// The text between the quotes after "RECORDCOUNT=".
std::optional<std::string> QuotedValue(std::string_view bytes) {
  if (!bytes.starts_with('"')) return std::nullopt;
  bytes.remove_prefix(1);
  const std::size_t close = bytes.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(bytes.substr(0, close));
}

// Where the first record of each pair's kind stands: a second pass, made
// only for declarations that have duplicates.
void FindFirstOfEachPair(const DeclarationBytes& bytes, std::vector<DuplicatePair>& pairs) {
  RecordScanner records([&pairs](const FoundRecord& record) {
    for (DuplicatePair& pair : pairs) {
      if (pair.first.line == 0 && pair.repeat.hash == record.hash) pair.first = record;
    }
  });
  EachBlock(bytes, [&records](std::string_view, std::string_view shown) { records.Feed(shown); });
  records.Finish();
}

}  // namespace

bool Inspection::KeyEmpty(std::size_t key) const { return TrimBlanks(*Keys()[key]).empty(); }

bool Inspection::AnyKeyEmpty() const { return KeyEmpty(0) || KeyEmpty(1) || KeyEmpty(2); }

bool Inspection::CountsAgree() const { return declaredCount == DecimalText(foundCount); }

bool Inspection::IsGbk() const { return SameEncoding(encoding, "GBK"); }

bool Inspection::Passed() const {
  return !fault && IsGbk() && !AnyKeyEmpty() && CountsAgree() && duplicates == 0;
}

Inspection InspectDeclaration(const DeclarationBytes& bytes) {
  Inspection found;
  CompanionEntryBuilder entry;
  RecordIndex seen;
  DeclarationScanner scanner([&found, &seen](const FoundRecord& record) {
    if (seen.Insert(record.hash)) return;
    ++found.duplicates;
    if (found.pairs.size() < Inspection::kPairsKept) found.pairs.push_back({{}, record});
  });
  EachBlock(bytes, [&](std::string_view raw, std::string_view shown) {
    entry.Feed(raw);
    scanner.Feed(shown);
  });
  const DeclarationSummary summary = scanner.Finish();
  found.entry = entry.Finish();
  found.fault = DeclarationFault(summary);
  found.encoding = DeclaredEncoding(summary.start);
  found.declaredCount = QuotedValue(summary.countValue);
  found.foundCount = summary.records;
  if (!found.pairs.empty()) FindFirstOfEachPair(bytes, found.pairs);
  return found;
}

}  // namespace tessarine
