#include "merge/placed_records.h"

#include <algorithm>
#include <stdexcept>

namespace tessarine {

namespace {

// Grown once this full. A search reads a few slots more than in a
// RecordIndex at 85%, but of eight bytes each: no more cache lines.
constexpr std::size_t kFullPerCent = 90;
constexpr std::size_t kFirstHomes = 64;
// Records sharing a home and a tag that a search may read back; more are
// refused (Insert).
constexpr std::size_t kLongestRun = 16;
// Below this many tag bits a search would read back about one stranger in
// a thousand: the table is built again from the records themselves.
constexpr int kFewestTagBits = 10;

// Slots past the last home slot, for the records that runs of full slots
// push beyond it: runs at 90% stay well under a hundred slots long.
std::size_t OverflowSlots(std::size_t homes) { return 256 + homes / 1024; }

// A slot's fields, from the top: the distance from its record's home slot
// plus one (0 marks a free slot), 7 bits; the record's tag; its place.
constexpr int kTagShift = PlacedRecords::kPlaceBits;
constexpr int kDistanceShift = kTagShift + PlacedRecords::kTagBits;
static_assert(kDistanceShift == 57);
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << PlacedRecords::kTagBits) - 1;
constexpr std::uint64_t kPlaceMask = PlacedRecords::kPlaces - 1;

constexpr std::uint64_t Slot(std::uint64_t distance, std::uint64_t tag, std::uint64_t place) {
  return ((distance + 1) << kDistanceShift) | (tag << kTagShift) | place;
}
constexpr std::uint64_t Distance(std::uint64_t slot) { return (slot >> kDistanceShift) - 1; }
constexpr std::uint64_t TagOf(std::uint64_t slot) { return (slot >> kTagShift) & kTagMask; }
constexpr std::uint64_t PlaceOf(std::uint64_t slot) { return slot & kPlaceMask; }

}  // namespace

std::size_t PlacedRecords::Home(const RecordId& key) const {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(key.high) * homes_) >> 64);
}

std::uint64_t PlacedRecords::Tag(const RecordId& key) const {
  const auto below = static_cast<std::uint64_t>(static_cast<unsigned __int128>(key.high) * homes_);
  const std::uint64_t tag = below >> (64 - kTagBits);
  // The bits a doubling took from every slot are zero there.
  return tag & ~((std::uint64_t{1} << (kTagBits - knownTagBits_)) - 1);
}

bool PlacedRecords::Agrees(std::size_t slot, std::size_t home, std::uint64_t tag) const {
  const std::uint64_t held = slots_[slot];
  return held != 0 && slot - Distance(held) == home && TagOf(held) == tag;
}

std::size_t PlacedRecords::FirstNotBefore(std::size_t home, std::uint64_t tag) const {
  std::size_t slot = home;
  for (;; ++slot) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    const std::size_t heldHome = slot - Distance(held);
    if (heldHome > home || (heldHome == home && TagOf(held) >= tag)) return slot;
  }
}

RecordIndex::Held PlacedRecords::Find(const RecordId& key, const KeyAt& keyAt) const {
  RecordIndex::Held held;
  if (size_ == 0) return held;
  const std::size_t home = Home(key);
  const std::uint64_t tag = Tag(key);
  for (std::size_t slot = FirstNotBefore(home, tag); Agrees(slot, home, tag); ++slot) {
    const std::optional<RecordId> there = keyAt(PlaceOf(slots_[slot]));
    if (!there) continue;
    if (*there == key) return {true, true};
    if (there->high == key.high) held.high = true;
  }
  return held;
}

PlacedRecords::Put PlacedRecords::TryInsert(std::size_t home, std::uint64_t tag, std::uint64_t place, Crowd crowd) {
  std::size_t slot = FirstNotBefore(home, tag);
  // After those that agree: a run of them stays in the order they came.
  std::size_t run = 0;
  for (; Agrees(slot, home, tag); ++slot) ++run;
  if (run >= kLongestRun && crowd == Crowd::kRefused) return Put::kCrowded;
  if (slot - home > kLongestDistance) return Put::kNoRoom;
  std::size_t free = slot;
  for (; slots_[free] != 0; ++free) {
    if (Distance(slots_[free]) >= kLongestDistance) return Put::kNoRoom;
  }
  if (free + 1 >= slotCount_) return Put::kNoRoom;
  // Those from the slot up to the free one move one slot on, one further
  // from home.
  for (std::size_t i = free; i > slot; --i) slots_[i] = slots_[i - 1] + (std::uint64_t{1} << kDistanceShift);
  slots_[slot] = Slot(slot - home, tag, place);
  ++size_;
  return Put::kDone;
}

bool PlacedRecords::Insert(const RecordId& key, std::uint64_t place, const KeyAt& keyAt) {
  if (place >= kPlaces) return false;
  if (homes_ == 0) Allocate(kFirstHomes);
  if ((size_ + 1) * 100 > homes_ * kFullPerCent) Double(keyAt);
  for (;;) {
    switch (TryInsert(Home(key), Tag(key), place, Crowd::kRefused)) {
      case Put::kDone:
        return true;
      case Put::kCrowded:
        return false;
      case Put::kNoRoom:
        Double(keyAt);
        break;
    }
  }
}

void PlacedRecords::Reserve(std::size_t records, const KeyAt& keyAt) {
  const std::size_t homes = std::max(records * 100 / kFullPerCent + 1, kFirstHomes);
  if (homes <= homes_) return;
  if (size_ == 0) {
    Allocate(homes);
    return;
  }
  // Doubled rather than sized to the records to come: a window that
  // merges file after file grows the table a few times, not at each.
  while (homes_ < homes) Double(keyAt);
}

void PlacedRecords::Allocate(std::size_t homes) {
  homes_ = homes;
  slotCount_ = homes + OverflowSlots(homes);
  memory_ = TableMemory(slotCount_ * sizeof(std::uint64_t));
  slots_ = static_cast<std::uint64_t*>(memory_.Data());
  knownTagBits_ = kTagBits;
  size_ = 0;
}

void PlacedRecords::Double(const KeyAt& keyAt) {
  const TableMemory old = std::move(memory_);
  const auto* oldSlots = static_cast<const std::uint64_t*>(old.Data());
  const std::size_t oldHomes = homes_;
  const std::size_t oldCount = slotCount_;
  const std::size_t size = size_;
  const int knownTagBits = knownTagBits_;
  // With the home slots times 2^shift, a record's home is its old one
  // followed by the top `shift` bits of its tag, and its tag the rest.
  for (int shift = 1;; ++shift) {
    if (knownTagBits - shift < kFewestTagBits) {
      Rebuild(oldSlots, oldCount, oldHomes << shift, keyAt);
      return;
    }
    Allocate(oldHomes << shift);
    std::size_t next = 0;
    bool fits = true;
    for (std::size_t i = 0; i < oldCount && fits; ++i) {
      const std::uint64_t held = oldSlots[i];
      if (held == 0) continue;
      const std::uint64_t tag = TagOf(held);
      const std::size_t home = ((i - Distance(held)) << shift) | (tag >> (kTagBits - shift));
      next = std::max(next, home);
      fits = next - home <= kLongestDistance && next + 1 < slotCount_;
      if (fits) {
        slots_[next] = Slot(next - home, (tag << shift) & kTagMask, PlaceOf(held));
        ++next;
      }
    }
    if (fits) {
      size_ = size;
      knownTagBits_ = knownTagBits - shift;
      return;
    }
  }
}

void PlacedRecords::Rebuild(const std::uint64_t* oldSlots, std::size_t oldCount, std::size_t homes, const KeyAt& keyAt) {
  for (;; homes *= 2) {
    Allocate(homes);
    bool fits = true;
    for (std::size_t i = 0; i < oldCount && fits; ++i) {
      if (oldSlots[i] == 0) continue;
      const std::uint64_t place = PlaceOf(oldSlots[i]);
      const std::optional<RecordId> key = keyAt(place);
      if (!key) throw std::logic_error("a record the merge holds is not in the merged text");
      // A crowd held stays: with more homes and whole tags it only thins out.
      fits = TryInsert(Home(*key), Tag(*key), place, Crowd::kAllowed) == Put::kDone;
    }
    if (fits) return;
  }
}

void PlacedRecords::ForEachPlace(const std::function<void(std::uint64_t)>& each) const {
  for (std::size_t i = 0; i < slotCount_; ++i) {
    if (slots_[i] != 0) each(PlaceOf(slots_[i]));
  }
}

void PlacedRecords::Clear() {
  std::fill(slots_, slots_ + slotCount_, std::uint64_t{0});
  knownTagBits_ = kTagBits;
  size_ = 0;
}

}  // namespace tessarine
