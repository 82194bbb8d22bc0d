#include "merge/records.h"

#include <algorithm>
#include <cstring>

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

RecordScanner::RecordScanner(std::function<void(const FoundRecord&)> found) : found_(std::move(found)) {}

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
  std::size_t kept = run.size();
  while (kept > 0 && IsBlank(run[kept - 1])) --kept;
  if (kept > 0) {
    // The blanks before this are inside the record after all.
    hash_.Update(blanks_);
    blanks_.clear();
    beforeBlanks_.reset();
    hash_.Update(run.substr(0, kept));
  }
  blanks_.append(run.substr(kept));
  if (blanks_.size() > kLongBlanks) {
    if (!beforeBlanks_) beforeBlanks_ = hash_;
    hash_.Update(blanks_);
    blanks_.clear();
  }
}

void RecordScanner::StartRecord(std::uint64_t offset) {
  inRecord_ = true;
  open_ = {0, offset, offset, lineBreaks_ + 1, offset - lineStart_ + 1};
  hash_ = Hash64();
  blanks_.clear();
  beforeBlanks_.reset();
}

void RecordScanner::EndRecord(std::uint64_t end) {
  inRecord_ = false;
  open_.end = end;
  open_.hash = beforeBlanks_ ? beforeBlanks_->Digest() : hash_.Digest();
  found_(open_);
}

RecordIndex::RecordIndex() : slots_(1024, 0) {}

std::size_t RecordIndex::SlotOf(std::uint64_t hash) const {
  // The hash is well mixed, so its low bits serve as the slot.
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (slots_[slot] != 0 && slots_[slot] != hash) slot = (slot + 1) & mask;
  return slot;
}

bool RecordIndex::Contains(std::uint64_t hash) const {
  if (hash == 0) return holdsZero_;
  return slots_[SlotOf(hash)] == hash;
}

bool RecordIndex::Insert(std::uint64_t hash) {
  if (hash == 0) {
    if (holdsZero_) return false;
    holdsZero_ = true;
    ++size_;
    return true;
  }
  std::size_t slot = SlotOf(hash);
  if (slots_[slot] == hash) return false;
  // At most three quarters full, which keeps probe runs short.
  if ((size_ + 1) * 4 > slots_.size() * 3) {
    Grow();
    slot = SlotOf(hash);
  }
  slots_[slot] = hash;
  ++size_;
  return true;
}

// Far enough ahead to cover a trip to memory, near enough to stay in cache.
constexpr std::size_t kPrefetchDistance = 16;

void RecordIndex::Prefetch(const std::vector<std::uint64_t>& hashes, std::size_t at) const {
  if (at < hashes.size()) {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hashes[at]) & (slots_.size() - 1)]);
  }
}

std::size_t RecordIndex::CountContained(const std::vector<std::uint64_t>& hashes) const {
  std::size_t contained = 0;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    Prefetch(hashes, i + kPrefetchDistance);
    contained += Contains(hashes[i]) ? 1 : 0;
  }
  return contained;
}

void RecordIndex::InsertAll(const std::vector<std::uint64_t>& hashes) {
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    Prefetch(hashes, i + kPrefetchDistance);
    Insert(hashes[i]);
  }
}

void RecordIndex::Grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  for (std::uint64_t hash : old) {
    if (hash != 0) slots_[SlotOf(hash)] = hash;
  }
}

}  // namespace tessarine
