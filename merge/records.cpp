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

std::uint64_t RecordHash(std::string_view normalised) { return XXH3_64bits(normalised.data(), normalised.size()); }

// The hash of a record's normalised form, fed the runs of the record between
// its line-break bytes: the hash of the record up to its last non-blank byte
// so far, and the blanks after that, which count only if something else
// follows. A long run of blanks goes into the hash at once, with the hash
// before it kept.
class RecordScanner::NormalisedHash {
 public:
  void Start() {
    XXH3_64bits_reset(&hash_);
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

  std::uint64_t Digest() const { return XXH3_64bits_digest(beforeBlanks_ ? &*beforeBlanks_ : &hash_); }

 private:
  void Update(std::string_view bytes) { XXH3_64bits_update(&hash_, bytes.data(), bytes.size()); }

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

void RecordScanner::AddRun(std::string_view run) { hash_->AddRun(run); }

void RecordScanner::StartRecord(std::uint64_t offset) {
  inRecord_ = true;
  open_ = {0, offset, offset, lineBreaks_ + 1, offset - lineStart_ + 1};
  hash_->Start();
}

void RecordScanner::EndRecord(std::uint64_t end) {
  inRecord_ = false;
  open_.end = end;
  open_.hash = hash_->Digest();
  found_(open_);
}

// Each table is grown once it is this full, by this much.
constexpr std::size_t kFullPerCent = 80;
constexpr std::size_t kGrowthPerCent = 125;
constexpr std::size_t kFirstHomes = 16;

// Slots past the last home slot, for the hashes that runs of full slots push
// beyond it; the last is always free and ends every search.
std::size_t OverflowSlots(std::size_t homes) { return 8 + homes / 32; }

std::size_t RecordIndex::HomeSlot(const Table& table, std::uint64_t hash) {
  // The hash is well mixed: its 32 bits below the table's byte, scaled to
  // the table's home slots, are where it belongs. A larger hash never
  // belongs before a smaller one.
  return static_cast<std::size_t>(((hash >> 24) & 0xFFFFFFFFu) * table.homes >> 32);
}

std::size_t RecordIndex::SlotOf(const Table& table, std::uint64_t hash) {
  std::size_t slot = HomeSlot(table, hash);
  while (table.hashes[slot] != 0 && table.hashes[slot] < hash) ++slot;
  return slot;
}

bool RecordIndex::Contains(std::uint64_t hash) const {
  if (hash == 0) return holdsZero_;
  const Table& table = TableOf(hash);
  return table.size > 0 && table.hashes[SlotOf(table, hash)] == hash;
}

bool RecordIndex::Insert(std::uint64_t hash) {
  if (hash == 0) {
    if (holdsZero_) return false;
    holdsZero_ = true;
    ++size_;
    return true;
  }
  Table& table = TableOf(hash);
  if ((table.size + 1) * 100 > table.hashes.size() * kFullPerCent) Grow(table);
  std::size_t slot = SlotOf(table, hash);
  if (table.hashes[slot] == hash) return false;
  // It takes the slot, and the hashes from there up to the next free slot
  // move one slot on; when they reach the last, the table grows.
  for (std::uint64_t moving = hash; moving != 0; ++slot) std::swap(moving, table.hashes[slot]);
  if (table.hashes.back() != 0) Grow(table);
  ++table.size;
  ++size_;
  return true;
}

void RecordIndex::Grow(Table& table, std::size_t atLeastHomes) {
  const std::vector<std::uint64_t> old = std::move(table.hashes);
  // In order, each as near its new home as those before it allow; a run
  // that reaches the last slot needs more room.
  for (std::size_t homes = std::max({kFirstHomes, table.homes * kGrowthPerCent / 100, atLeastHomes});;
       homes = homes * kGrowthPerCent / 100) {
    table.homes = homes;
    table.hashes.assign(homes + OverflowSlots(homes), 0);
    std::size_t next = 0;
    for (const std::uint64_t hash : old) {
      if (hash == 0) continue;
      next = std::max(next, HomeSlot(table, hash));
      if (next + 1 == table.hashes.size()) break;
      table.hashes[next++] = hash;
    }
    if (next + 1 < table.hashes.size()) return;
  }
}

std::size_t RecordIndex::TableBytes() const {
  std::size_t bytes = 0;
  for (const Table& table : tables_) bytes += table.hashes.capacity() * sizeof(std::uint64_t);
  return bytes;
}

const std::uint64_t* RecordIndex::HomeAddress(std::uint64_t hash) const {
  const Table& table = TableOf(hash);
  return table.homes > 0 ? &table.hashes[HomeSlot(table, hash)] : nullptr;
}

// Far enough ahead to cover a trip to memory, near enough to stay in cache.
constexpr std::size_t kPrefetchDistance = 16;

std::size_t RecordIndex::CountContained(const std::vector<std::uint64_t>& hashes) const {
  std::size_t contained = 0;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kPrefetchDistance < hashes.size()) __builtin_prefetch(HomeAddress(hashes[i + kPrefetchDistance]));
    contained += Contains(hashes[i]) ? 1 : 0;
  }
  return contained;
}

void RecordIndex::InsertAll(const std::vector<std::uint64_t>& hashes) {
  // Each table grows once, to hold what comes, rather than step by step.
  std::array<std::size_t, kTables> coming{};
  for (const std::uint64_t hash : hashes) ++coming[hash >> 56];
  for (std::size_t i = 0; i < kTables; ++i) {
    Table& table = tables_[i];
    const std::size_t size = table.size + coming[i];
    if (size * 100 > table.hashes.size() * kFullPerCent) Grow(table, size * 100 / kFullPerCent);
  }
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kPrefetchDistance < hashes.size()) __builtin_prefetch(HomeAddress(hashes[i + kPrefetchDistance]));
    Insert(hashes[i]);
  }
}

}  // namespace tessarine
