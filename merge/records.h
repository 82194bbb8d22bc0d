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
// A record is known by the 64-bit hash of that normalised form (XXH3-64 of
// xxHash, seed 0: among xxHash's hashes the fastest on records of a few
// hundred bytes, fed in pieces as here), and two records count as the same
// when their hashes agree. Among n different records the odds that any two
// share a hash are about n^2 / 2^65: under one in a million for five million
// records.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "merge/byte_rules.h"
#include "merge/piece_carry.h"

namespace tessarine {

// The hash of a record whose normalised form is `normalised`.
std::uint64_t RecordHash(std::string_view normalised);

struct FoundRecord {
  std::uint64_t hash;
  std::uint64_t offset;  // of its "<Record " in the text, 0-based
  std::uint64_t end;     // where its bytes end: the next "<Record ", the "</Records>" or the end of the text
  std::uint64_t line;    // 1-based: the LF bytes before it, plus one
  std::uint64_t column;  // 1-based, in bytes from the last LF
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
};

// A set of record hashes, eight bytes a slot and no allocation per record.
// The hashes are spread by their top byte over flat tables, each a sorted
// array with free slots in it: a hash lies at its home slot, which the next
// bits of the hash give, or after it behind smaller ones, so a search reads
// a few neighbouring slots and stops at the first larger hash. Each table is
// grown by a quarter on its own once it is four fifths full: the whole takes
// 10 to 13 bytes a record, and growing holds no more than one small table
// twice and moves hashes in order.
class RecordIndex {
 public:
  bool Contains(std::uint64_t hash) const;
  // Adds `hash`; false when it was there already.
  bool Insert(std::uint64_t hash);
  // How many of `hashes` the set holds, and adding them all: the same as
  // Contains and Insert one by one, but each slot is asked of memory a few
  // hashes ahead, so that a large set costs little more than a small one.
  std::size_t CountContained(const std::vector<std::uint64_t>& hashes) const;
  void InsertAll(const std::vector<std::uint64_t>& hashes);
  std::size_t Size() const { return size_; }
  // The bytes its tables take.
  std::size_t TableBytes() const;

 private:
  struct Table {
    std::vector<std::uint64_t> hashes;  // by slot; 0 marks a free one
    std::size_t homes = 0;              // the slots a hash can belong to
    std::size_t size = 0;
  };
  static constexpr std::size_t kTables = 256;

  Table& TableOf(std::uint64_t hash) { return tables_[hash >> 56]; }
  const Table& TableOf(std::uint64_t hash) const { return tables_[hash >> 56]; }
  // Where `hash` belongs in `table`, which has slots.
  static std::size_t HomeSlot(const Table& table, std::uint64_t hash);
  // Where `hash` is in `table`, or where it would go: the first slot from
  // its home on that is free or holds a larger hash.
  static std::size_t SlotOf(const Table& table, std::uint64_t hash);
  // Grows `table` by a quarter, or to `atLeastHomes` home slots if more.
  static void Grow(Table& table, std::size_t atLeastHomes = 0);
  // The slot where the search for `hash` starts, to be asked of memory
  // ahead of it; null when its table has none.
  const std::uint64_t* HomeAddress(std::uint64_t hash) const;

  std::array<Table, kTables> tables_;
  bool holdsZero_ = false;  // so the hash 0 is kept apart
  std::size_t size_ = 0;
};

}  // namespace tessarine
