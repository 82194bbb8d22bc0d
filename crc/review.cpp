#include "crc/review.h"

#include <algorithm>
#include <string_view>

#include "merge/declaration_scan.h"
#include "merge/invoice_number.h"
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
// only for declarations that have such pairs.
void FindFirstOfEachPair(const DeclarationBytes& bytes, std::vector<DuplicatePair>& pairs,
                         std::vector<SameInvoicePair>& invoicePairs) {
  const auto takeFirst = [](auto& pair, const FoundRecord& record, bool sameKind) {
    if (pair.first.line == 0 && sameKind) pair.first = record;
  };
  RecordScanner records([&](const FoundRecord& record) {
    for (DuplicatePair& pair : pairs) takeFirst(pair, record, pair.repeat.hash == record.hash);
    for (SameInvoicePair& pair : invoicePairs) takeFirst(pair, record, pair.repeat.invoice == record.invoice);
  });
  EachBlock(bytes, [&records](std::string_view, std::string_view shown) { records.Feed(shown); });
  records.Finish();
}

// The bytes of each of `records` as the editor shows them, up to as many as
// their start tags can take (the rest tells nothing of their attributes).
std::vector<std::string> RecordBytes(const DeclarationBytes& bytes, const std::vector<FoundRecord>& records) {
  std::vector<std::string> found(records.size());
  std::uint64_t offset = 0;
  EachBlock(bytes, [&](std::string_view, std::string_view shown) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::uint64_t end = std::min(records[i].end, records[i].offset + 2 * kLongestStartTag);
      const std::uint64_t from = std::max(records[i].offset, offset);
      const std::uint64_t to = std::min(end, offset + shown.size());
      if (from < to) found[i].append(shown.substr(from - offset, to - from));
    }
    offset += shown.size();
  });
  return found;
}

// The names of the attributes whose values differ between two records, or
// that one of them lacks: those of `a` in its order, then those only `b` has.
std::vector<std::string> DifferingAttributes(std::string_view a, std::string_view b) {
  const auto attributesA = RecordAttributes(a);
  const auto attributesB = RecordAttributes(b);
  const auto valueIn = [](const auto& attributes, const std::string& name) -> const std::string* {
    for (const auto& [attribute, value] : attributes) {
      if (attribute == name) return &value;
    }
    return nullptr;
  };
  std::vector<std::string> differing;
  for (const auto& [name, value] : attributesA) {
    const std::string* other = valueIn(attributesB, name);
    if (other == nullptr || *other != value) differing.push_back(name);
  }
  for (const auto& [name, value] : attributesB) {
    if (valueIn(attributesA, name) == nullptr) differing.push_back(name);
  }
  return differing;
}

// The number of each invoice pair and what differs between its records.
void DescribeInvoicePairs(const DeclarationBytes& bytes, std::vector<SameInvoicePair>& pairs) {
  std::vector<FoundRecord> records;
  for (const SameInvoicePair& pair : pairs) {
    records.push_back(pair.first);
    records.push_back(pair.repeat);
  }
  const std::vector<std::string> recordBytes = RecordBytes(bytes, records);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].number = RecordInvoiceNumber(recordBytes[2 * i]);
    pairs[i].differing = DifferingAttributes(recordBytes[2 * i], recordBytes[2 * i + 1]);
  }
}

}  // namespace

bool DeclarationReview::KeyEmpty(std::size_t key) const { return TrimBlanks(*Keys()[key]).empty(); }

bool DeclarationReview::AnyKeyEmpty() const { return KeyEmpty(0) || KeyEmpty(1) || KeyEmpty(2); }

bool DeclarationReview::CountsAgree() const { return declaredCount == DecimalText(foundCount); }

bool DeclarationReview::IsGbk() const { return SameEncoding(encoding, "GBK"); }

bool DeclarationReview::Passed() const {
  return !fault && IsGbk() && !AnyKeyEmpty() && CountsAgree() && duplicates == 0 && sameInvoices == 0;
}

DeclarationReview ReviewDeclaration(const DeclarationBytes& bytes) {
  DeclarationReview found;
  CompanionEntryBuilder entry;
  RecordIndex seen;
  RecordIndex invoices;
  DeclarationScanner scanner([&found, &seen, &invoices](const FoundRecord& record) {
    if (!seen.Insert(record.hash)) {
      ++found.duplicates;
      if (found.pairs.size() < DeclarationReview::kPairsKept) found.pairs.push_back({{}, record});
      return;
    }
    // A record seen before has its number seen with it; any other with a
    // number seen is the same invoice with other bytes.
    if (record.invoice == kNoInvoice || invoices.Insert(record.invoice)) return;
    ++found.sameInvoices;
    if (found.invoicePairs.size() < DeclarationReview::kPairsKept) found.invoicePairs.push_back({{}, record, {}, {}});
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
  if (!found.pairs.empty() || !found.invoicePairs.empty()) FindFirstOfEachPair(bytes, found.pairs, found.invoicePairs);
  if (!found.invoicePairs.empty()) DescribeInvoicePairs(bytes, found.invoicePairs);
  return found;
}

}  // namespace tessarine
