#include "merge/merge_rules.h"

#include <array>

#include "merge/messages.h"
#include "merge/text.h"

namespace tessarine {

std::optional<MarkerFault> MergeRules::TakeReference(const DeclarationSummary& text,
                                                     const std::vector<std::uint64_t>& records) {
  if (std::optional<MarkerFault> fault = DeclarationFault(text)) return fault;
  hasReference_ = true;
  taxpayerKey_ = TrimBlanks(text.keys[0]);
  schemaKey_ = TrimBlanks(text.keys[1]);
  periodKey_ = TrimBlanks(text.keys[2]);
  encoding_ = DeclaredEncoding(text.start);
  head_ = ReferenceHead(text);
  records_.InsertAll(records);
  return std::nullopt;
}

std::optional<MarkerFault> MergeRules::ResumeFrom(const DeclarationSummary& text,
                                                  const std::vector<std::uint64_t>& records) {
  if (std::optional<MarkerFault> fault = DeclarationFault(text)) return fault;
  head_ = ReferenceHead(text);
  records_ = RecordIndex();
  records_.InsertAll(records);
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

}  // namespace

Verdict MergeRules::Consider(const DeclarationSummary& text, const std::vector<std::uint64_t>& records,
                             std::string_view headEnd) const {
  if (std::optional<MarkerFault> fault = DeclarationFault(text)) return WithMessage(Notice::kNotADeclaration, *fault);
  const std::array<std::pair<const std::string*, Notice>, 3> keys = {{{&taxpayerKey_, Notice::kOtherTaxpayer},
                                                                      {&schemaKey_, Notice::kOtherSchema},
                                                                      {&periodKey_, Notice::kOtherPeriod}}};
  for (std::size_t key = 0; key < keys.size(); ++key) {
    const std::string_view value = TrimBlanks(text.keys[key]);
    if (value != *keys[key].first) return WithMessage(keys[key].second, ValuesDiffer{*keys[key].first, std::string(value)});
  }
  // Bytes of one encoding spliced into a text of another are garbage there.
  if (std::string encoding = DeclaredEncoding(text.start); !SameEncoding(encoding, encoding_)) {
    return WithMessage(Notice::kOtherEncoding, ValuesDiffer{encoding_, std::move(encoding)});
  }

  const std::uint64_t known = records_.CountContained(records);
  if (!records.empty() && known == records.size()) return WithMessage(Notice::kAlreadyMerged);
  if (known > 0 && refusePartlyMerged_) return WithMessage(Notice::kSomeAlreadyMerged, {}, known);

  std::optional<Splice> splice = PlanSplice(head_, headEnd, text);
  if (!splice) return WithMessage(Notice::kNotADeclaration, MarkerFault{MarkerFault::Kind::kNoCountInMerge});
  Verdict verdict = known > 0 ? WithMessage(Notice::kSomeAlreadyMerged, {}, known) : Verdict{};
  verdict.taken = true;
  verdict.splice = std::move(*splice);
  return verdict;
}

void MergeRules::Accept(const Verdict& verdict, const std::vector<std::uint64_t>& records) {
  head_ = verdict.splice.next;
  records_.InsertAll(records);
}

}  // namespace tessarine
