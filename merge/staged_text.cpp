/*
 * Builds the text in an output that lags behind it: new bytes fill one block while the stage
 * writes the other. written_ counts a block once it is handed over, so work on output bytes waits
 * for the stage first. While a region is set aside, text offsets after it differ from output
 * offsets and InOutput converts them; settling it makes the two equal again. The CRC follows the
 * blocks and is wound back before bytes it covers change.
 */
#include "merge/staged_text.h"

#include <algorithm>
#include <tuple>

#include "crc/crc32.h"
#include "merge/byte_buffer.h"

namespace tessarine {

namespace {

// Large enough that a write costs little beside the copy, small enough to
// stay in the cache that the merge's own work uses.
constexpr std::size_t kBlockBytes = std::size_t{512} << 10;

}  // namespace

StagedText::StagedText(MergeOutput& output) : output_(output) {
  ReserveBytes(block_, kBlockBytes);
  ReserveBytes(writing_, kBlockBytes);
}

std::uint64_t StagedText::Size() const {
  const std::uint64_t size = OutputSize();
  return aside_ ? size - aside_->room + aside_->bytes.size() : size;
}

// With the region at 100, 18 bytes long in a room of 20, text offset 118 lies at output offset 118
// - 18 + 20 = 120. Offsets strictly inside the region have no place in the output until it is
// settled.
std::uint64_t StagedText::InOutput(std::uint64_t offset) const {
  if (!aside_ || offset <= aside_->at) return offset;
  return offset - aside_->bytes.size() + aside_->room;
}

void StagedText::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kBlockBytes - block_.size());
    block_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (block_.size() == kBlockBytes) Flush();
  }
}

void StagedText::AppendAside(std::string_view bytes, std::size_t room) {
  Settle();
  // This closes the CRC of all that precedes the room; a new one starts after it, and Finish joins
  // them.
  crcBeforeAside_ = CompleteCrc();
  aside_ = Aside{written_, room, std::string(bytes)};
  output_.Append(std::string(room, ' '));
  written_ += room;
  crcFrom_ = crcKnown_ = written_;
  crc_ = 0;
  crcMarks_.clear();
}

void StagedText::AddToCrc(std::string_view bytes) {
  crc_ = Crc32(crc_, bytes);
  crcKnown_ += bytes.size();
  crcMarks_.emplace_back(crcKnown_, crc_);
}

// Goes back to the last mark at or before `offset` and reads on from there: with marks at 524288
// and 1048576, a rewind to 600000 drops the second and reads 75712 bytes.
void StagedText::RewindCrc(std::uint64_t offset) {
  if (offset >= crcKnown_) return;
  if (offset < crcFrom_) {
    // Bytes before the room change: only rewrites that put the region set
    // aside in place first do that, and the whole is read back at the end.
    crcFrom_ = crcKnown_ = 0;
    crc_ = 0;
    crcMarks_.clear();
    return;
  }
  while (!crcMarks_.empty() && crcMarks_.back().first > offset) crcMarks_.pop_back();
  std::uint64_t from = crcFrom_;
  crc_ = 0;
  if (!crcMarks_.empty()) std::tie(from, crc_) = crcMarks_.back();
  std::string bytes;
  ReadOutput(from, offset, bytes);
  crc_ = Crc32(crc_, bytes);
  crcKnown_ = offset;
}

std::uint32_t StagedText::CompleteCrc() {
  Drain();
  std::string bytes;
  while (crcKnown_ < written_) {
    bytes.clear();
    ReadOutput(crcKnown_, std::min(written_, crcKnown_ + kBlockBytes), bytes);
    AddToCrc(bytes);
  }
  return crc_;
}

void StagedText::Flush() {
  if (block_.empty()) return;
  // The CRC can end short of written_ after a rewind; the block is then left to CompleteCrc, which
  // reads the gap back in order.
  if (crcKnown_ == written_) AddToCrc(block_);
  // The stage's task reads writing_, so the swap has to wait for it. A failure of the write
  // started below surfaces at a later wait.
  AwaitWriting();
  std::swap(block_, writing_);
  block_.clear();
  written_ += writing_.size();
  stage_.Start([this](const Stage::StopFlag&) { output_.Append(writing_); });
}

void StagedText::AwaitWriting() {
  if (const std::exception_ptr failure = stage_.Await()) std::rethrow_exception(failure);
}

void StagedText::Drain() {
  Flush();
  AwaitWriting();
}

void StagedText::TruncateOutput(std::uint64_t size) {
  // The cut falls in the block not yet handed over, which the CRC does not cover. `size` must not
  // pass the end, or resize would add zero bytes.
  if (size >= written_) {
    block_.resize(static_cast<std::size_t>(size - written_));
    return;
  }
  RewindCrc(size);
  AwaitWriting();
  block_.clear();
  output_.Truncate(size);
  written_ = size;
}

void StagedText::Truncate(std::uint64_t size) {
  if (aside_ && size < aside_->End()) {
    if (size <= aside_->at) {
      aside_.reset();
    } else {
      // A cut inside the region needs its bytes in the output; one at its end or later leaves it
      // aside.
      Settle();
    }
  }
  TruncateOutput(InOutput(size));
}

void StagedText::ReadOutput(std::uint64_t from, std::uint64_t to, std::string& into) {
  if (from < written_) AwaitWriting();
  const std::size_t start = into.size();
  into.resize(start + static_cast<std::size_t>(to - from));
  char* at = into.data() + start;
  for (std::uint64_t offset = from; offset < std::min(to, written_);) {
    const std::size_t n = output_.ReadAt(offset, at, static_cast<std::size_t>(std::min(to, written_) - offset));
    if (n == 0) break;
    offset += n;
    at += n;
  }
  if (to > written_) {
    const std::uint64_t begin = std::max(from, written_);
    block_.copy(at, static_cast<std::size_t>(to - begin), static_cast<std::size_t>(begin - written_));
  }
}

std::string StagedText::Read(std::uint64_t from, std::uint64_t to) {
  std::string bytes;
  if (from >= to) return bytes;
  if (!aside_ || to <= aside_->at || from >= aside_->End()) {
    ReadOutput(InOutput(from), InOutput(from) + (to - from), bytes);
    return bytes;
  }
  // The range touches the region, so it is joined from up to three parts. With the region at 100,
  // 18 bytes in a room of 20, Read(90, 130) takes output 90 to 100, the 18 bytes, then output 120
  // to 132.
  if (from < aside_->at) ReadOutput(from, aside_->at, bytes);
  const std::uint64_t begin = std::max(from, aside_->at);
  const std::uint64_t end = std::min(to, aside_->End());
  bytes.append(aside_->bytes, static_cast<std::size_t>(begin - aside_->at), static_cast<std::size_t>(end - begin));
  if (to > aside_->End()) ReadOutput(InOutput(aside_->End()), InOutput(to), bytes);
  return bytes;
}

void StagedText::MoveOutput(std::uint64_t from, std::int64_t shift) {
  if (shift == 0) return;
  Drain();
  RewindCrc(from);
  const std::uint64_t end = written_;
  std::string bytes;
  const auto move = [&](std::uint64_t begin, std::uint64_t stop) {
    bytes.clear();
    ReadOutput(begin, stop, bytes);
    output_.WriteAt(begin + shift, bytes);
  };
  // Moving down goes front to back and moving up goes back to front, so no block is written over
  // bytes still to be read.
  if (shift < 0) {
    for (std::uint64_t at = from; at < end; at += kBlockBytes) move(at, std::min(end, at + kBlockBytes));
    output_.Truncate(end + shift);
  } else {
    // Room at the end first: the output is written over only where it was
    // written before.
    output_.Append(std::string(static_cast<std::size_t>(shift), ' '));
    written_ = end + shift;
    for (std::uint64_t stop = end; stop > from;) {
      const std::uint64_t begin = stop - std::min<std::uint64_t>(stop - from, kBlockBytes);
      move(begin, stop);
      stop = begin;
    }
  }
  written_ = end + shift;
}

void StagedText::Settle() {
  if (!aside_) return;
  const Aside aside = std::move(*aside_);
  aside_.reset();
  Drain();
  // This drops the CRC whole, which is why Finish takes its value before settling.
  RewindCrc(0);
  MoveOutput(aside.at + aside.room, static_cast<std::int64_t>(aside.bytes.size()) - static_cast<std::int64_t>(aside.room));
  Drain();
  output_.WriteAt(aside.at, aside.bytes);
}

void StagedText::Replace(std::uint64_t from, std::uint64_t to, std::string_view bytes) {
  if (aside_ && from == aside_->at && to == aside_->End()) {
    aside_->bytes = bytes;
    return;
  }
  Settle();
  Drain();
  // MoveOutput rewinds only as far as `to`, and not at all when the length stays the same, so the
  // replaced bytes are accounted for here.
  RewindCrc(from);
  MoveOutput(to, static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(to - from));
  Drain();
  output_.WriteAt(from, bytes);
}

// Closes the gaps in one pass: of 500 bytes, from 200 on and without 300 to 350, bytes 200 to 300
// stay put, 350 to 500 go to 300, and written_ ends at 450. The target never passes the source, so
// unread bytes are not overwritten.
void StagedText::Erase(std::uint64_t from, const std::vector<ByteRange>& ranges,
                       const std::function<void(std::string_view)>& kept) {
  Drain();
  RewindCrc(InOutput(from));
  const std::uint64_t end = written_;
  std::uint64_t to = InOutput(from);  // where the next kept byte goes
  std::string bytes;
  const auto keep = [&](std::uint64_t begin, std::uint64_t stop) {
    for (std::uint64_t at = begin; at < stop; at += kBlockBytes) {
      bytes.clear();
      ReadOutput(at, std::min(stop, at + kBlockBytes), bytes);
      kept(bytes);
      if (to != at) output_.WriteAt(to, bytes);
      if (crcKnown_ == to) AddToCrc(bytes);
      to += bytes.size();
    }
  };
  std::uint64_t next = InOutput(from);
  for (const ByteRange& range : ranges) {
    keep(next, InOutput(range.from));
    next = InOutput(range.to);
  }
  keep(next, end);
  written_ = to;
  output_.Truncate(written_);
}

std::uint32_t StagedText::Finish() {
  std::uint32_t crc = CompleteCrc();
  if (aside_) {
    // The bytes after the room are the same wherever they end up.
    const std::uint32_t before = Crc32Combine(crcBeforeAside_, Crc32(0, aside_->bytes), aside_->bytes.size());
    crc = Crc32Combine(before, crc, written_ - crcFrom_);
  }
  Settle();
  Drain();
  return crc;
}

}  // namespace tessarine
