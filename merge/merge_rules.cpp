#include "merge/merge_rules.h"

#include "merge/messages.h"
#include "merge/text.h"

namespace tessarine {

std::string MergeRules::TakeReference(const DeclarationSummary& text, const std::vector<std::uint64_t>& records) {
  if (std::string fault = DeclarationFault(text); !fault.empty()) return fault;
  hasReference_ = true;
  taxpayerKey_ = TrimBlanks(text.keys[0]);
  schemaKey_ = TrimBlanks(text.keys[1]);
  periodKey_ = TrimBlanks(text.keys[2]);
  head_ = ReferenceHead(text);
  records_.InsertAll(records);
  return {};
}

Verdict MergeRules::Consider(const DeclarationSummary& text, const std::vector<std::uint64_t>& records,
                             std::string_view headEnd) const {
  if (std::string fault = DeclarationFault(text); !fault.empty()) return {false, std::string(kNotADeclaration), fault, {}};
  if (TrimBlanks(text.keys[0]) != taxpayerKey_) return {false, std::string(kOtherTaxpayer), {}, {}};
  if (TrimBlanks(text.keys[1]) != schemaKey_) return {false, std::string(kOtherSchema), {}, {}};
  if (TrimBlanks(text.keys[2]) != periodKey_) return {false, std::string(kOtherPeriod), {}, {}};

  const std::uint64_t known = records_.CountContained(records);
  if (!records.empty() && known == records.size()) return {false, std::string(kAlreadyMerged), {}, {}};
  if (known > 0 && refusePartlyMerged_) return {false, SomeRecordsAlreadyMerged(known), {}, {}};

  std::optional<Splice> splice = PlanSplice(head_, headEnd, text);
  if (!splice) {
    return {false, std::string(kNotADeclaration), "the merged text would have no \"RECORDCOUNT=\" before \"CJLX=\"", {}};
  }
  return {true, known > 0 ? SomeRecordsAlreadyMerged(known) : std::string(), {}, std::move(*splice)};
}

void MergeRules::Accept(const Verdict& verdict, const std::vector<std::uint64_t>& records) {
  head_ = verdict.splice.next;
  records_.InsertAll(records);
}

}  // namespace tessarine
