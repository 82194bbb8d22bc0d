#include "merge/merge_rules.h"

#include <algorithm>
#include <array>

#include "merge/byte_buffer.h"
#include "merge/messages.h"
#include "merge/text.h"

namespace tessarine {

void ScannedText::Add(const FoundRecord& record) {
  if (records.empty()) firstRecordAt = record.offset;
  // The lists of a large file take megabytes: they grow in memory asked of
  // huge pages, whose first touch costs one fault where small pages cost 512.
  if (records.size() == records.capacity()) {
    const std::size_t count = std::max<std::size_t>(records.capacity() * 2, 1024);
    ReserveItems(records, count);
    ReserveItems(recordEnds, count);
  }
  records.push_back(MergeKey(record.hash, record.invoice));
  recordEnds.push_back(record.end);
}

void ScannedText::Clear() {
  summary = {};
  records.clear();
  firstRecordAt = 0;
  recordEnds.clear();
}

ByteRange ScannedText::RecordBytes(std::size_t index) const {
  return {index == 0 ? firstRecordAt : recordEnds[index - 1], recordEnds[index]};
}

void ScanText(std::string_view text, ScannedText& scanned) {
  scanned.Clear();
  scanned.summary = Summarize(text, [&scanned](const FoundRecord& record) { scanned.Add(record); });
}

std::optional<MarkerFault> MergeRules::TakeReference(const ScannedText& text) {
  if (std::optional<MarkerFault> fault = DeclarationFault(text.summary)) return fault;
  hasReference_ = true;
  taxpayerKey_ = TrimBlanks(text.summary.keys[0]);
  schemaKey_ = TrimBlanks(text.summary.keys[1]);
  periodKey_ = TrimBlanks(text.summary.keys[2]);
  encoding_ = DeclaredEncoding(text.summary.start);
  head_ = ReferenceHead(text.summary);
  // The table is sized as the reference's records, as often in the bytes
  // to come.
  if (text.summary.length > 0 && expectedInput_ > text.summary.length) {
    const long double perByte = static_cast<long double>(text.records.size()) / text.summary.length;
    records_.Reserve(static_cast<std::size_t>(perByte * expectedInput_) + text.records.size());
  }
  records_.InsertAll(text.records);
  return std::nullopt;
}

std::optional<MarkerFault> MergeRules::ResumeFrom(const ScannedText& text) {
  if (std::optional<MarkerFault> fault = DeclarationFault(text.summary)) return fault;
  head_ = ReferenceHead(text.summary);
  records_.Clear();
  records_.InsertAll(text.records);
  return std::nullopt;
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

// Where the records of `text` that `held` holds lie. Neighbours make one
// range, so that a run of them costs no more than one.
std::vector<ByteRange> HeldBytes(const RecordIndex& held, const ScannedText& text) {
  std::vector<ByteRange> ranges;
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    if (!held.Contains(text.records[i])) continue;
    const ByteRange bytes = text.RecordBytes(i);
    if (!ranges.empty() && ranges.back().to == bytes.from) {
      ranges.back().to = bytes.to;
    } else {
      ranges.push_back(bytes);
    }
  }
  return ranges;
}

// How many records of `text` that `records` does not hold carry an invoice
// number that it does, and the first of them.
std::pair<std::uint64_t, std::size_t> InvoicesHeld(const RecordIndex& records, const ScannedText& text) {
  std::uint64_t held = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    const RecordId& key = text.records[i];
    if (!CarriesInvoice(key) || !records.ContainsHigh(key.high) || records.Contains(key)) continue;
    if (held++ == 0) first = i;
  }
  return {held, first};
}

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

  const std::uint64_t known = records_.CountContained(text.records);
  if (!text.records.empty() && known == text.records.size()) return WithMessage(Notice::kAlreadyMerged);
  if (known > 0 && refusePartlyMerged_) return WithMessage(Notice::kSomeAlreadyMerged, {}, known);
  // The whole-record rule cannot see an invoice declared again with other
  // bytes (an amount corrected since): such a record is taken, not skipped,
  // but said.
  const auto [invoicesHeld, firstInvoiceHeld] = InvoicesHeld(records_, text);
  Verdict sameInvoices = WithMessage(Notice::kInvoicesMergedBefore, {}, invoicesHeld);
  sameInvoices.firstInvoiceMergedBefore = firstInvoiceHeld;
  if (invoicesHeld > 0 && refusePartlyMerged_) return sameInvoices;
  Verdict verdict = known > 0 ? WithMessage(Notice::kSomeAlreadyMerged, {}, known) : Verdict{};
  verdict.taken = true;
  if (known > 0) verdict.skipped = HeldBytes(records_, text);
  if (invoicesHeld > 0) {
    verdict.invoicesMergedBefore = std::move(sameInvoices.message);
    verdict.firstInvoiceMergedBefore = firstInvoiceHeld;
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
  head_ = verdict.splice.next;
  records_.InsertAll(kept.records);
}

}  // namespace tessarine
