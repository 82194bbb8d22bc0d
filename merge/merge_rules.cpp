#include "merge/merge_rules.h"

#include <algorithm>
#include <array>
#include <memory>

#include "merge/markers.h"
#include "merge/messages.h"
#include "merge/text.h"

namespace tessarine {

namespace {

// How many records ahead a table's slot is asked of memory: far enough to
// cover the trip, near enough to stay in the cache.
constexpr std::size_t kPrefetchDistance = 16;

}  // namespace

void ScannedText::Add(const FoundRecord& record) {
  if (records.Empty()) firstRecordAt = record.offset;
  records.Add(MergeKey(record.hash, record.invoice));
  recordEnds.Add(record.end);
}

void ScannedText::Clear() {
  summary = {};
  records.Clear();
  firstRecordAt = 0;
  recordEnds.Clear();
}

ByteRange ScannedText::RecordBytes(std::size_t index) const {
  return {index == 0 ? firstRecordAt : recordEnds[index - 1], recordEnds[index]};
}

void ScanText(std::string_view text, ScannedText& scanned) {
  scanned.Clear();
  scanned.summary = Summarize(text, [&scanned](const FoundRecord& record) { scanned.Add(record); });
}

void MergeRules::ExpectInput(std::uint64_t bytes) {
  expectedInput_ = bytes;
  if (!hasReference_) return;
  const auto expected = static_cast<std::size_t>(recordsPerByte_ * bytes);
  placed_.Reserve(placed_.Size() + expected, ReadBack(Anchor()));
}

void MergeRules::TakeReference(const ScannedText& text) {
  hasReference_ = true;
  taxpayerKey_ = TrimBlanks(text.summary.keys[0]);
  schemaKey_ = TrimBlanks(text.summary.keys[1]);
  periodKey_ = TrimBlanks(text.summary.keys[2]);
  encoding_ = DeclaredEncoding(text.summary.start);
  // The table is sized as the reference's records, as often in the bytes
  // to come.
  if (text.summary.length > 0) recordsPerByte_ = static_cast<long double>(text.records.Size()) / text.summary.length;
  const std::uint64_t later = expectedInput_ - std::min(expectedInput_, text.summary.length);
  // The table is empty yet: nothing is read back.
  placed_.Reserve(text.records.Size() + static_cast<std::size_t>(recordsPerByte_ * later), ReadBack(0));
  HoldAll(text);
}

void MergeRules::ResumeFrom(const ScannedText& text) {
  placed_.Clear();
  unplaced_.Clear();
  HoldAll(text);
}

void MergeRules::HoldAll(const ScannedText& text) {
  head_ = ReferenceHead(text.summary);
  // Records wholly between the count attribute and the head's last record
  // keep their bytes through every later merge.
  const bool placing = head_.countAttribute && head_.countFollower;
  const std::uint64_t anchor = Anchor();
  HoldAll(text, ReadBack(anchor), [&](const ByteRange& bytes) -> std::optional<std::uint64_t> {
    if (!placing || bytes.from < anchor || bytes.to >= head_.length) return std::nullopt;
    return bytes.from - anchor;
  });
}

template <typename PlaceOf>
void MergeRules::HoldAll(const ScannedText& text, const PlacedRecords::KeyAt& keyAt, PlaceOf placeOf) {
  const MappedItems<RecordId>& keys = text.records;
  // The table grows once, to hold them all, rather than step by step.
  placed_.Reserve(placed_.Size() + keys.Size(), keyAt);
  for (std::size_t i = 0; i < keys.Size(); ++i) {
    if (i + kPrefetchDistance < keys.Size()) __builtin_prefetch(placed_.HomeAddress(keys[i + kPrefetchDistance]));
    Hold(keys[i], placeOf(text.RecordBytes(i)), keyAt);
  }
}

void MergeRules::Hold(const RecordId& key, std::optional<std::uint64_t> place, const PlacedRecords::KeyAt& keyAt) {
  if (place && placed_.Insert(key, *place, keyAt)) return;
  unplaced_.Insert(key);
}

namespace {

// Reads the keys of records back from the merged text, through a window of
// it: the records that one file reads back mostly lie together.
class RecordsReadBack {
 public:
  RecordsReadBack(MergedBytes& text, std::uint64_t anchor) : text_(text), anchor_(anchor) {}

  std::optional<RecordId> KeyAt(std::uint64_t place) {
    const std::uint64_t size = text_.Size();
    std::optional<RecordId> key;
    const std::uint64_t start = anchor_ + place;
    std::uint64_t at = start;
    if (!Window(at, size, kRecordStart.size()).starts_with(kRecordStart)) return key;
    // The record's key, as a scan of its list finds it. It ends at the next
    // marker, which a piece may hold whole.
    RecordScanner scanner([&key](const FoundRecord& record) {
      if (!key) key = MergeKey(record.hash, record.invoice);
    });
    scanner.Feed(MarkerText(Marker::kListOpen));
    while (!key) {
      if (at == size) {
        scanner.Finish();
        break;
      }
      const std::string_view piece = Window(at, size, 1);
      const std::size_t next = piece.find(kRecordStart, at == start ? 1 : 0);
      const std::size_t end = piece.substr(0, next).find(MarkerText(Marker::kListClose));
      if (end != std::string_view::npos || next != std::string_view::npos) {
        scanner.Feed(piece.substr(0, std::min(end, next)));
        scanner.Finish();
        break;
      }
      scanner.Feed(piece);
      at += piece.size();
    }
    return key;
  }

 private:
  // The merged text from `at` on, as far as the window holds it: at least
  // `least` bytes, where the text has them.
  std::string_view Window(std::uint64_t at, std::uint64_t size, std::size_t least) {
    if (at < from_ || std::min(size, at + least) > from_ + window_.size()) {
      from_ = at;
      window_ = text_.Bytes(at, std::min(size, at + kWindowBytes));
    }
    return std::string_view(window_).substr(static_cast<std::size_t>(at - from_));
  }

  static constexpr std::uint64_t kWindowBytes = 16 * 1024;
  MergedBytes& text_;
  std::uint64_t anchor_;
  std::string window_;
  std::uint64_t from_ = 0;
};

}  // namespace

PlacedRecords::KeyAt MergeRules::ReadBack(std::uint64_t anchor) const {
  auto readBack = std::make_shared<RecordsReadBack>(merged_, anchor);
  return [readBack](std::uint64_t place) { return readBack->KeyAt(place); };
}

template <typename Each>
void MergeRules::FindAll(const ScannedText& text, Each each) const {
  const PlacedRecords::KeyAt keyAt = ReadBack(Anchor());
  const MappedItems<RecordId>& keys = text.records;
  for (std::size_t i = 0; i < keys.Size(); ++i) {
    if (i + kPrefetchDistance < keys.Size()) __builtin_prefetch(placed_.HomeAddress(keys[i + kPrefetchDistance]));
    RecordIndex::Held held = placed_.Find(keys[i], keyAt);
    if (!held.hash) {
      const RecordIndex::Held unplaced = unplaced_.Find(keys[i]);
      held = {unplaced.hash, held.high || unplaced.high};
    }
    each(i, held);
  }
}

namespace {

Verdict WithMessage(Notice notice, Reason reason = {}, std::uint64_t count = 0) {
  Verdict verdict;
  verdict.message.emplace();
  verdict.message->notice = notice;
  verdict.message->reason = std::move(reason);
  verdict.message->count = count;
  return verdict;
}

// What the merge holds of a later file's records.
struct HeldRecords {
  std::uint64_t known = 0;  // records merged before
  // Where they lie. Neighbours make one range, so that a run of them costs
  // no more than one.
  std::vector<ByteRange> bytes;
  std::uint64_t invoices = 0;  // records not merged before whose invoice number was
  std::size_t firstInvoice = 0;

  void Add(const ScannedText& text, std::size_t i, RecordIndex::Held found) {
    if (found.hash) {
      ++known;
      const ByteRange record = text.RecordBytes(i);
      if (!bytes.empty() && bytes.back().to == record.from) {
        bytes.back().to = record.to;
      } else {
        bytes.push_back(record);
      }
    } else if (found.high && CarriesInvoice(text.records[i]) && invoices++ == 0) {
      firstInvoice = i;
    }
  }
};

}  // namespace

Verdict MergeRules::Consider(const ScannedText& text) const {
  if (std::optional<MarkerFault> fault = DeclarationFault(text.summary)) {
    return WithMessage(Notice::kNotADeclaration, *fault);
  }
  const std::array<std::pair<const std::string*, Notice>, 3> keys = {{{&taxpayerKey_, Notice::kOtherTaxpayer},
                                                                      {&schemaKey_, Notice::kOtherSchema},
                                                                      {&periodKey_, Notice::kOtherPeriod}}};
  for (std::size_t key = 0; key < keys.size(); ++key) {
    const std::string_view value = TrimBlanks(text.summary.keys[key]);
    if (value != *keys[key].first) return WithMessage(keys[key].second, ValuesDiffer{*keys[key].first, std::string(value)});
  }
  // Bytes of one encoding spliced into a text of another are garbage there.
  if (std::string encoding = DeclaredEncoding(text.summary.start); !SameEncoding(encoding, encoding_)) {
    return WithMessage(Notice::kOtherEncoding, ValuesDiffer{encoding_, std::move(encoding)});
  }

  HeldRecords held;
  FindAll(text, [&](std::size_t i, RecordIndex::Held found) { held.Add(text, i, found); });
  const std::uint64_t known = held.known;
  if (!text.records.Empty() && known == text.records.Size()) return WithMessage(Notice::kAlreadyMerged);
  if (known > 0 && refusePartlyMerged_) return WithMessage(Notice::kSomeAlreadyMerged, {}, known);
  // The whole-record rule cannot see an invoice declared again with other
  // bytes (an amount corrected since): such a record is taken, not skipped,
  // but said.
  Verdict sameInvoices = WithMessage(Notice::kInvoicesMergedBefore, {}, held.invoices);
  sameInvoices.firstInvoiceMergedBefore = held.firstInvoice;
  if (held.invoices > 0 && refusePartlyMerged_) return sameInvoices;
  Verdict verdict = known > 0 ? WithMessage(Notice::kSomeAlreadyMerged, {}, known) : Verdict{};
  verdict.taken = true;
  verdict.skipped = std::move(held.bytes);
  if (held.invoices > 0) {
    verdict.invoicesMergedBefore = std::move(sameInvoices.message);
    verdict.firstInvoiceMergedBefore = held.firstInvoice;
  }
  return verdict;
}

void MergeRules::Plan(Verdict& verdict, const DeclarationSummary& kept, std::string_view headEnd) const {
  std::optional<Splice> splice = PlanSplice(head_, headEnd, kept);
  if (!splice) {
    verdict = WithMessage(Notice::kNotADeclaration, MarkerFault{MarkerFault::Kind::kNoCountInMerge});
    return;
  }
  verdict.splice = std::move(*splice);
}

void MergeRules::Accept(const Verdict& verdict, const ScannedText& kept) {
  const Splice& splice = verdict.splice;
  const HeadSummary& next = splice.next;
  // The merged text is S with its count attribute rewritten: what lay
  // after the attribute moved by `moved`, and the places count from its end.
  const std::uint64_t anchor = splice.countAt + splice.attribute.size();
  const auto moved = static_cast<std::int64_t>(anchor - splice.followerAt);
  const PlacedRecords::KeyAt keyAt = ReadBack(anchor);
  if (!next.countFollower && !placed_.Empty()) {
    // The next merge keeps no head: the records placed leave the text.
    placed_.ForEachPlace([&](std::uint64_t place) {
      if (const std::optional<RecordId> key = keyAt(place)) unplaced_.Insert(*key);
    });
    placed_.Clear();
  }
  const std::uint64_t headLength = head_.length;
  const std::uint64_t tailBegin = TailBegin(kept.summary);
  HoldAll(kept, keyAt, [&](const ByteRange& bytes) -> std::optional<std::uint64_t> {
    const std::uint64_t from = headLength + (bytes.from - tailBegin);
    const std::uint64_t to = headLength + (bytes.to - tailBegin);
    if (!next.countFollower || from < splice.followerAt ||
        static_cast<std::int64_t>(to) + moved >= static_cast<std::int64_t>(next.length)) {
      return std::nullopt;
    }
    return from - splice.followerAt;
  });
  head_ = next;
}

}  // namespace tessarine
