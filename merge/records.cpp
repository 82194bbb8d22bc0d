#include "merge/records.h"

#include <algorithm>
#include <optional>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "merge/byte_rules.h"
#include "merge/markers.h"

namespace tessarine {

namespace {

constexpr std::string_view kListOpen = MarkerText(Marker::kListOpen);
constexpr std::string_view kListClose = MarkerText(Marker::kListClose);

// Blanks kept aside at most before they go into the hash.
constexpr std::size_t kLongBlanks = 64;

// Whether the `available` bytes at the end of a piece could be the start of
// `marker`, so that only more text can tell.
bool MayBegin(std::string_view available, std::string_view marker) {
  return available.size() < marker.size() && marker.starts_with(available);
}

}  // namespace

namespace {

RecordId FromXxh(const XXH128_hash_t& hash) { return {hash.low64, hash.high64}; }

}  // namespace

RecordId RecordHash(std::string_view normalised) { return FromXxh(XXH3_128bits(normalised.data(), normalised.size())); }

RecordId InvoiceHash(std::string_view number) {
  if (number.empty()) return kNoInvoice;
  const RecordId hash = RecordHash(number);
  // The one hash that stands for none is moved aside.
  return hash == kNoInvoice ? RecordId{1, 0} : hash;
}

RecordId MergeKey(const RecordId& hash, const RecordId& invoice) {
  if (invoice == kNoInvoice) return {hash.low & ~std::uint64_t{1}, hash.high};
  return {hash.low | 1, invoice.high};
}

// The hash of a record's normalised form, fed the runs of the record between
// its line-break bytes: the hash of the record up to its last non-blank byte
// so far, and the blanks after that, which count only if something else
// follows. A long run of blanks goes into the hash at once, with the hash
// before it kept.
class RecordScanner::NormalisedHash {
 public:
  void Start() {
    XXH3_128bits_reset(&hash_);
    blanks_.clear();
    beforeBlanks_.reset();
  }

  void AddRun(std::string_view run) {
    std::size_t kept = run.size();
    while (kept > 0 && IsBlank(run[kept - 1])) --kept;
    if (kept > 0) {
      // The blanks before this are inside the record after all.
      Update(blanks_);
      blanks_.clear();
      beforeBlanks_.reset();
      Update(run.substr(0, kept));
    }
    blanks_.append(run.substr(kept));
    if (blanks_.size() > kLongBlanks) {
      if (!beforeBlanks_) beforeBlanks_ = hash_;
      Update(blanks_);
      blanks_.clear();
    }
  }

  RecordId Digest() const { return FromXxh(XXH3_128bits_digest(beforeBlanks_ ? &*beforeBlanks_ : &hash_)); }

 private:
  void Update(std::string_view bytes) { XXH3_128bits_update(&hash_, bytes.data(), bytes.size()); }

  XXH3_state_t hash_;
  std::string blanks_;
  std::optional<XXH3_state_t> beforeBlanks_;
};

RecordScanner::RecordScanner(std::function<void(const FoundRecord&)> found)
    : found_(std::move(found)), hash_(std::make_unique<NormalisedHash>()) {}
RecordScanner::~RecordScanner() = default;
RecordScanner::RecordScanner(RecordScanner&&) noexcept = default;
RecordScanner& RecordScanner::operator=(RecordScanner&&) noexcept = default;

void RecordScanner::Feed(std::string_view piece) {
  if (phase_ == Phase::kAfterList) return;
  carry_.Feed(piece, kListClose.size(), [this](std::string_view text, bool atEnd) { return Take(text, atEnd); });
}

void RecordScanner::Finish() {
  carry_.Finish([this](std::string_view text, bool atEnd) { return Take(text, atEnd); });
  if (inRecord_) EndRecord(consumed_);
  phase_ = Phase::kAfterList;
}

std::size_t RecordScanner::Take(std::string_view text, bool atEnd) {
  text_ = text;
  breaks_ = LineBreakScanner(text);
  std::size_t pos = 0;
  const auto skipTo = [&](std::size_t to) {
    Skip(text.substr(pos, to - pos), consumed_ + pos);
    pos = to;
  };
  while (phase_ == Phase::kBeforeList) {
    const std::size_t at = text.find(kListOpen, pos);
    if (at == std::string_view::npos) {
      const std::size_t settled = atEnd ? text.size() : std::max(pos, text.size() - std::min(text.size(), kListOpen.size() - 1));
      skipTo(settled);
      consumed_ += pos;
      return pos;
    }
    skipTo(at + kListOpen.size());
    phase_ = Phase::kInList;
  }
  // A record's bytes, its marker included, go to it in one run up to the
  // next marker.
  std::size_t searchFrom = pos;
  while (phase_ == Phase::kInList) {
    const std::size_t at = text.find('<', searchFrom);
    if (at == std::string_view::npos) {
      skipTo(text.size());
      break;
    }
    const std::string_view rest = text.substr(at);
    if (!atEnd && (MayBegin(rest, kRecordStart) || MayBegin(rest, kListClose))) {
      skipTo(at);
      break;
    }
    if (rest.starts_with(kRecordStart)) {
      skipTo(at);
      if (inRecord_) EndRecord(consumed_ + at);
      StartRecord(consumed_ + at);
      searchFrom = at + kRecordStart.size();
    } else if (rest.starts_with(kListClose)) {
      skipTo(at);
      if (inRecord_) EndRecord(consumed_ + at);
      phase_ = Phase::kAfterList;
    } else {
      searchFrom = at + 1;
    }
  }
  if (phase_ == Phase::kAfterList) pos = text.size();
  consumed_ += pos;
  return pos;
}

void RecordScanner::Skip(std::string_view bytes, std::uint64_t offset) {
  if (inRecord_) {
    AddToRecord(bytes, offset);
  } else {
    CountLineBreaks(bytes, offset);
  }
}

void RecordScanner::CountLineBreaks(std::string_view bytes, std::uint64_t offset) {
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    ++lineBreaks_;
    lineStart_ = offset + at + 1;
  }
}

void RecordScanner::AddToRecord(std::string_view bytes, std::uint64_t offset) {
  // The runs between line-break bytes, which the normalised form leaves out.
  // `bytes` lies in the text Take was given.
  std::size_t from = static_cast<std::size_t>(bytes.data() - text_.data());
  const std::size_t end = from + bytes.size();
  const std::uint64_t textOffset = offset - from;
  for (;;) {
    const std::size_t lineBreak = std::min(breaks_.Next(from), end);
    AddRun(text_.substr(from, lineBreak - from));
    if (lineBreak == end) return;
    if (text_[lineBreak] == '\n') {
      ++lineBreaks_;
      lineStart_ = textOffset + lineBreak + 1;
    }
    from = lineBreak + 1;
  }
}

void RecordScanner::AddRun(std::string_view run) {
  hash_->AddRun(run);
  tag_.Add(run);
}

void RecordScanner::StartRecord(std::uint64_t offset) {
  inRecord_ = true;
  open_ = {{}, offset, offset, lineBreaks_ + 1, offset - lineStart_ + 1, kNoInvoice};
  hash_->Start();
  tag_.Start();
}

void RecordScanner::EndRecord(std::uint64_t end) {
  inRecord_ = false;
  open_.end = end;
  open_.hash = hash_->Digest();
  InvoiceNumber(tag_, number_);
  open_.invoice = InvoiceHash(number_);
  found_(open_);
}

namespace {

// The table is grown, to twice its home slots, once it is this full.
constexpr std::size_t kFullPerCent = 85;
constexpr std::size_t kFirstHomes = 64;

// Slots past the last home slot, for the hashes that runs of full slots push
// beyond it; the last is always free and ends every search.
std::size_t OverflowSlots(std::size_t homes) { return 16 + homes / 64; }

bool IsFree(const RecordId& slot) { return slot.low == 0 && slot.high == 0; }

bool Before(const RecordId& a, const RecordId& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

}  // namespace

void RecordIndex::Reserve(std::size_t records) {
  const std::size_t homes = records * 100 / kFullPerCent + 1;
  if (homes > homes_) Rebuild(std::max(homes, kFirstHomes));
}

std::size_t RecordIndex::HomeSlot(const RecordId& hash) const {
  // The hash is well mixed: its top 64 bits, scaled to the home slots.
  return static_cast<std::size_t>((static_cast<unsigned __int128>(hash.high) * homes_) >> 64);
}

std::size_t RecordIndex::SlotOf(const RecordId& hash) const {
  std::size_t slot = HomeSlot(hash);
  while (!IsFree(slots_[slot]) && Before(slots_[slot], hash)) ++slot;
  return slot;
}

bool RecordIndex::Contains(const RecordId& hash) const {
  if (IsFree(hash)) return holdsZero_;
  return homes_ > 0 && slots_[SlotOf(hash)] == hash;
}

bool RecordIndex::ContainsHigh(std::uint64_t high) const {
  if (high == 0 && holdsZero_) return true;
  if (homes_ == 0) return false;
  // The hashes with these top bits lie together, from where the smallest
  // of them would.
  const RecordId& first = slots_[SlotOf({high == 0 ? 1u : 0u, high})];
  return !IsFree(first) && first.high == high;
}

bool RecordIndex::Insert(const RecordId& hash) {
  if (IsFree(hash)) {
    if (holdsZero_) return false;
    holdsZero_ = true;
    ++size_;
    return true;
  }
  if ((size_ + 1) * 100 > homes_ * kFullPerCent) Rebuild(std::max(kFirstHomes, homes_ * 2));
  std::size_t slot = SlotOf(hash);
  if (slots_[slot] == hash) return false;
  // It takes the slot, and the hashes from there up to the next free slot
  // move one slot on; when they reach the last, the table grows.
  for (RecordId moving = hash; !IsFree(moving); ++slot) std::swap(moving, slots_[slot]);
  ++size_;
  if (!IsFree(slots_[slotCount_ - 1])) Rebuild(homes_ * 2);
  return true;
}

void RecordIndex::Clear() {
  std::fill(slots_, slots_ + slotCount_, RecordId{});
  holdsZero_ = false;
  size_ = 0;
}

void RecordIndex::Rebuild(std::size_t homes) {
  const TableMemory old = std::move(memory_);
  const RecordId* oldSlots = slots_;
  const std::size_t oldCount = slotCount_;
  // In order, each as near its new home as those before it allow; a run
  // that reaches the last slot needs more room.
  for (;; homes *= 2) {
    homes_ = homes;
    slotCount_ = homes + OverflowSlots(homes);
    memory_ = TableMemory(slotCount_ * sizeof(RecordId));
    slots_ = static_cast<RecordId*>(memory_.Data());
    std::size_t next = 0;
    for (std::size_t i = 0; i < oldCount && next + 1 < slotCount_; ++i) {
      if (IsFree(oldSlots[i])) continue;
      next = std::max(next, HomeSlot(oldSlots[i]));
      if (next + 1 < slotCount_) slots_[next++] = oldSlots[i];
    }
    if (next + 1 < slotCount_) return;
  }
}

const RecordId* RecordIndex::HomeAddress(const RecordId& hash) const {
  return homes_ > 0 ? &slots_[HomeSlot(hash)] : nullptr;
}

// Far enough ahead to cover a trip to memory, near enough to stay in cache.
constexpr std::size_t kPrefetchDistance = 16;

std::size_t RecordIndex::CountContained(const std::vector<RecordId>& hashes) const {
  std::size_t contained = 0;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kPrefetchDistance < hashes.size()) __builtin_prefetch(HomeAddress(hashes[i + kPrefetchDistance]));
    contained += Contains(hashes[i]) ? 1 : 0;
  }
  return contained;
}

void RecordIndex::InsertAll(const std::vector<RecordId>& hashes) {
  // The table grows once, to hold what comes, rather than step by step.
  if (const std::size_t homes = (size_ + hashes.size()) * 100 / kFullPerCent + 1; homes > homes_) {
    Rebuild(std::max({kFirstHomes, homes_ * 2, homes}));
  }
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kPrefetchDistance < hashes.size()) __builtin_prefetch(HomeAddress(hashes[i + kPrefetchDistance]));
    Insert(hashes[i]);
  }
}

}  // namespace tessarine
