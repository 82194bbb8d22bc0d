// What `check` finds in a declaration from its bytes alone: the command
// line reports it for saved files, and the window asks before it saves a
// declaration that fails it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crc/companion.h"
#include "crc/declaration_bytes.h"
#include "merge/reason.h"
#include "merge/records.h"

namespace tessarine {

// A record that repeats an earlier one, and that earlier one.
struct DuplicatePair {
  FoundRecord first;
  FoundRecord repeat;
};

// Two records of one invoice number whose bytes differ: the first record of
// that number and a later one.
struct SameInvoicePair {
  FoundRecord first;
  FoundRecord repeat;
  std::string number;                  // as InvoiceNumber gives it
  std::vector<std::string> differing;  // the attributes whose values differ, or that one of them lacks
};

struct DeclarationReview {
  // The pairs kept of a declaration's duplicates: the first few.
  static constexpr std::size_t kPairsKept = 5;

  std::optional<MarkerFault> fault;  // what keeps it from being a declaration
  std::string encoding;              // what its XML declaration names; empty when none
  CompanionEntry entry;              // its keys and file name, as its companion records them
  std::optional<std::string> declaredCount;  // the first RECORDCOUNT's quoted value
  std::uint64_t foundCount = 0;              // the records it holds
  std::uint64_t duplicates = 0;              // records that repeat an earlier one
  std::vector<DuplicatePair> pairs;          // the first kPairsKept of them
  // Records whose invoice number an earlier record has with other bytes:
  // one invoice declared twice.
  std::uint64_t sameInvoices = 0;
  std::vector<SameInvoicePair> invoicePairs;  // the first kPairsKept of them

  // Taxpayer number, schema name and period, in that order.
  std::array<const std::string*, 3> Keys() const { return {&entry.taxpayer, &entry.schema, &entry.period}; }
  // A key of blanks alone is as good as none: no merge could tell the
  // declaration's taxpayer, kind or period by it.
  bool KeyEmpty(std::size_t key) const;
  bool AnyKeyEmpty() const;
  bool CountsAgree() const;
  // Declarations are GBK: one that says otherwise holds bytes that nothing
  // reading it takes for what they are.
  bool IsGbk() const;
  // A declaration in GBK with every key, whose count agrees, no record of
  // which repeats another and no two records of which declare one invoice.
  bool Passed() const;
};

// Reviews the declaration that `bytes` makes, with lines and columns as the
// editor shows them. `bytes` is asked a second time when records repeat, for
// where the first of each stands. Throws what `bytes` throws.
DeclarationReview ReviewDeclaration(const DeclarationBytes& bytes);

}  // namespace tessarine
