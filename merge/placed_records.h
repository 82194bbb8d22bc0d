// The keys of a merge's records in eight bytes a record: where each record
// lies in the merged text and a few bits of its key. A search reads back, from
// the merged text, the records whose bits agree with those of the key it looks
// for, so a record is known by its whole key (MergeKey) as in a RecordIndex,
// at half the memory. Few records are read back: those merged before, those of
// an invoice number merged before, and about one in a million others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "merge/records.h"
#include "merge/table_memory.h"

namespace tessarine {

class PlacedRecords {
 public:
  // The key of the record at `place`, read back from the merged text; nothing
  // when no record starts there.
  using KeyAt = std::function<std::optional<RecordId>(std::uint64_t place)>;

  // Places from 0 up to this can be held.
  static constexpr int kPlaceBits = 37;
  static constexpr std::uint64_t kPlaces = std::uint64_t{1} << kPlaceBits;
  // The bits of a key a record's slot holds beside its place, its tag.
  static constexpr int kTagBits = 20;

  PlacedRecords() = default;
  PlacedRecords(PlacedRecords&&) noexcept = default;
  PlacedRecords& operator=(PlacedRecords&&) noexcept = default;

  // Room for `records` in all without growing: as few as asked for when
  // empty, by doubling when not.
  void Reserve(std::size_t records, const KeyAt& keyAt);
  // What it holds of `key` (as RecordIndex::Find).
  RecordIndex::Held Find(const RecordId& key, const KeyAt& keyAt) const;
  // Adds the record with `key` at `place`. False when it cannot: its place
  // is kPlaces or more, or too many records held share its bits (the same
  // invoice number, or the same bytes), and reading them all back on every
  // search would be dear; such a record is for a RecordIndex.
  bool Insert(const RecordId& key, std::uint64_t place, const KeyAt& keyAt);
  // Hands `each` the place of every record held.
  void ForEachPlace(const std::function<void(std::uint64_t)>& each) const;
  // Forgets every record, keeping the table.
  void Clear();
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes its table takes.
  std::size_t TableBytes() const { return memory_.Size(); }
  // Where a search for `key` starts, to be asked of memory ahead.
  const void* HomeAddress(const RecordId& key) const { return homes_ > 0 ? &slots_[Home(key)] : nullptr; }

 private:
  static constexpr std::uint64_t kLongestDistance = 126;

  std::size_t Home(const RecordId& key) const;
  // The key's tag: the bits below its home's of its top half scaled to the
  // home slots, as many as the table still knows of every record.
  std::uint64_t Tag(const RecordId& key) const;
  // The first slot from `home` on that is free or holds a record that does
  // not go before one of this home and tag.
  std::size_t FirstNotBefore(std::size_t home, std::uint64_t tag) const;
  bool Agrees(std::size_t slot, std::size_t home, std::uint64_t tag) const;
  // Puts the record in place when the table has room for it there without
  // growing; false when it has not.
  enum class Put { kDone, kCrowded, kNoRoom };
  enum class Crowd { kRefused, kAllowed };
  Put TryInsert(std::size_t home, std::uint64_t tag, std::uint64_t place, Crowd crowd);
  // Twice the home slots or more, each record's home and tag worked out from
  // what the slot holds: a tag then knows one bit less. When too few would
  // be left, the table is built again from the records read back.
  void Double(const KeyAt& keyAt);
  // Makes a table of `homes` home slots or more from the slots of another,
  // the records read back to work out their homes and whole tags.
  void Rebuild(const std::uint64_t* oldSlots, std::size_t oldCount, std::size_t homes, const KeyAt& keyAt);
  void Allocate(std::size_t homes);

  TableMemory memory_;
  std::uint64_t* slots_ = nullptr;  // the last is always free
  std::size_t homes_ = 0;
  std::size_t slotCount_ = 0;
  int knownTagBits_ = kTagBits;  // the top bits of a tag that every slot holds right
  std::size_t size_ = 0;
};

}  // namespace tessarine
