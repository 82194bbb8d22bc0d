// The records of a declaration, and the set of records a merge already holds.
//
// A record is the bytes from a "<Record " marker up to the next "<Record "
// or the "</Records>" that closes the list; a text's records are those
// between its first "<Records>" and the first "</Records>" after it (the last
// runs to the end of the text when no "</Records>" follows). Two records are
// the same when they are equal once every CR and LF byte is removed and the
// blanks (bytes 0x00..0x20) at both ends are trimmed: the first file of a
// merge keeps its line breaks while the merged ones are joined, and this
// makes their records comparable.
//
// A record is known by the 128-bit hash of that normalised form (XXH3-128
// of xxHash, seed 0), and two records count as the same when their hashes
// agree. Among n different records the odds that any two share a hash are
// about n^2 / 2^129: for a billion records, one in 10^20. A merge keeps
// 127 bits of them (MergeKey).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "merge/byte_rules.h"
#include "merge/invoice_number.h"
#include "merge/piece_carry.h"
#include "merge/table_memory.h"

namespace tessarine {

// What tells records apart: the hash of a record's normalised form.
struct RecordId {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const RecordId&) const = default;
};

// The hash of a record whose normalised form is `normalised`.
RecordId RecordHash(std::string_view normalised);

// What tells invoices apart: the hash of a record's invoice number (as
// InvoiceNumber gives it), or kNoInvoice for a record that carries none.
inline constexpr RecordId kNoInvoice{};
RecordId InvoiceHash(std::string_view number);

// What a merge keeps of a record, its key: for a record that carries an
// invoice number, the top half of the number's hash above 63 bits of the
// record's hash, the lowest bit set; for one that carries none, the
// record's hash with the lowest bit clear. Records alike have one key, and
// two that differ share one only when 127 bits of their hashes agree, or 63
// for two records of one invoice number (one in 10^19 for such a pair). One
// set of keys then tells both whether a record was merged before and
// whether its invoice number was (RecordIndex::Find, PlacedRecords::Find).
RecordId MergeKey(const RecordId& hash, const RecordId& invoice);
inline bool CarriesInvoice(const RecordId& key) { return (key.low & 1) != 0; }

struct FoundRecord {
  RecordId hash;
  std::uint64_t offset;  // of its "<Record " in the text, 0-based
  std::uint64_t end;     // where its bytes end: the next "<Record ", the "</Records>" or the end of the text
  std::uint64_t line;    // 1-based: the LF bytes before it, plus one
  std::uint64_t column;  // 1-based, in bytes from the last LF
  RecordId invoice;       // InvoiceHash of its invoice number
};

// Bytes [from, to) of a text.
struct ByteRange {
  std::uint64_t from;
  std::uint64_t to;
  bool operator==(const ByteRange&) const = default;
};

// Finds the records of a text that arrives in pieces: any cut of the same
// text reports the same records, each once it is complete.
class RecordScanner {
 public:
  explicit RecordScanner(std::function<void(const FoundRecord&)> found);
  ~RecordScanner();
  RecordScanner(RecordScanner&&) noexcept;
  RecordScanner& operator=(RecordScanner&&) noexcept;

  void Feed(std::string_view piece);
  // The end of the text: a record still open ends here.
  void Finish();

 private:
  enum class Phase { kBeforeList, kInList, kAfterList };

  // Takes in what it can of `text`, which starts at offset consumed_, and
  // returns how much; the rest may begin a marker and waits for more text,
  // unless `atEnd`.
  std::size_t Take(std::string_view text, bool atEnd);
  // Bytes outside any record, and bytes of the open record.
  void Skip(std::string_view bytes, std::uint64_t offset);
  void AddToRecord(std::string_view bytes, std::uint64_t offset);
  // A run of the open record without line-break bytes.
  void AddRun(std::string_view run);
  void CountLineBreaks(std::string_view bytes, std::uint64_t offset);
  void StartRecord(std::uint64_t offset);
  void EndRecord(std::uint64_t end);

  std::function<void(const FoundRecord&)> found_;
  std::string_view text_;  // the text Take works on
  LineBreakScanner breaks_{{}};  // of text_
  Phase phase_ = Phase::kBeforeList;
  PieceCarry carry_;
  std::uint64_t consumed_ = 0;
  std::uint64_t lineBreaks_ = 0;
  std::uint64_t lineStart_ = 0;

  bool inRecord_ = false;
  FoundRecord open_{};
  class NormalisedHash;
  std::unique_ptr<NormalisedHash> hash_;  // of the open record
  StartTag tag_;                          // of the open record
  std::string number_;                    // its invoice number, once it ends
};

// A set of record hashes, sixteen bytes a slot and no allocation per
// record, in one table of its own mapping (TableMemory). A hash lies at its
// home slot, which its top bits give, or after it behind smaller hashes: the
// table is in order, so a search reads a few neighbouring slots and stops at
// the first larger hash, found or not, even with the table 85% full. Sized
// once for the records a merge expects, the table doubles only when more
// come.
class RecordIndex {
 public:
  RecordIndex() = default;
  RecordIndex(RecordIndex&&) noexcept = default;
  RecordIndex& operator=(RecordIndex&&) noexcept = default;

  // Room for `records` in all without growing.
  void Reserve(std::size_t records);
  bool Contains(const RecordId& hash) const;
  // What it holds of a hash: the hash itself, or one with its top 64 bits.
  struct Held {
    bool hash = false;
    bool high = false;
  };
  Held Find(const RecordId& hash) const;
  // Adds `hash`; false when it was there already.
  bool Insert(const RecordId& hash);
  // Find for each of `hashes` in turn, handing `each` its index and what is
  // held, and adding them all: the same as Find and Insert one by one, but
  // each slot is asked of memory a few hashes ahead, so that a large set
  // costs little more than a small one.
  template <typename Each>
  void FindAll(const std::vector<RecordId>& hashes, Each each) const {
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (i + kPrefetchDistance < hashes.size()) __builtin_prefetch(HomeAddress(hashes[i + kPrefetchDistance]));
      each(i, Find(hashes[i]));
    }
  }
  void InsertAll(const std::vector<RecordId>& hashes);
  // Forgets every hash, keeping the table.
  void Clear();
  std::size_t Size() const { return size_; }
  // The bytes its table takes.
  std::size_t TableBytes() const { return memory_.Size(); }

 private:
  // Where `hash` belongs: a larger hash never belongs before a smaller one.
  std::size_t HomeSlot(const RecordId& hash) const;
  // Where `hash` is, or where it would go: the first slot from its home on
  // that is free or holds a larger hash.
  std::size_t SlotOf(const RecordId& hash) const;
  // Makes a table of `homes` home slots and moves the hashes there, in
  // order; more when a run of them would reach the last slot.
  void Rebuild(std::size_t homes);
  const RecordId* HomeAddress(const RecordId& hash) const;
  // Far enough ahead to cover a trip to memory, near enough to stay in cache.
  static constexpr std::size_t kPrefetchDistance = 16;

  TableMemory memory_;
  RecordId* slots_ = nullptr;  // {0, 0} marks a free one; the last is always free
  std::size_t homes_ = 0;      // the slots a hash can belong to
  std::size_t slotCount_ = 0;  // the homes and the slots past them that runs reach
  bool holdsZero_ = false;     // so the hash {0, 0} is kept apart
  std::size_t size_ = 0;
};

}  // namespace tessarine
