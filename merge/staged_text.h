// The merged text as the command line's merge writes it into a MergeOutput:
// appended in large blocks, cut back, read back and rewritten in place. One
// region of it can be set aside: the record count attribute, which every
// merge rewrites and whose width changes with the count. Its bytes are kept
// here and only room for them is written, so a rewrite costs nothing until
// Finish puts the last bytes in; the text after it moves only when they do
// not fit that room. Full blocks are handed to the output on a second
// thread while the next is filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_output.h"
#include "merge/records.h"
#include "merge/stage.h"

namespace tessarine {

class StagedText {
 public:
  explicit StagedText(MergeOutput& output);
  StagedText(const StagedText&) = delete;
  StagedText& operator=(const StagedText&) = delete;

  // Offsets and sizes count the text's bytes, the region set aside as it
  // stands.
  std::uint64_t Size() const;
  void Append(std::string_view bytes);
  // Appends `bytes` as the region set aside, with `room` bytes for it in the
  // output. A region set aside before is put in place first.
  void AppendAside(std::string_view bytes, std::size_t room);
  void Truncate(std::uint64_t size);
  // Bytes [from, to).
  std::string Read(std::uint64_t from, std::uint64_t to);
  // Bytes [from, to) become `bytes`.
  void Replace(std::uint64_t from, std::uint64_t to, std::string_view bytes);
  // Leaves out the bytes in `ranges` (in order and apart, all after the
  // region set aside), handing each run of bytes from `from` on that stays,
  // in order, to `kept`.
  void Erase(std::uint64_t from, const std::vector<ByteRange>& ranges,
             const std::function<void(std::string_view)>& kept);
  // Puts every byte in its place in the output and returns their CRC-32,
  // taken as they were written: only bytes rewritten behind the last block
  // handed on are read back (a block at most, for a cut), or all after a
  // rewrite that moves bytes before the region set aside.
  std::uint32_t Finish();

 private:
  struct Aside {
    std::uint64_t at;
    std::size_t room;
    std::string bytes;
    std::uint64_t End() const { return at + bytes.size(); }
  };

  std::uint64_t OutputSize() const { return written_ + block_.size(); }
  // Where byte `offset` of the text lies in the output.
  std::uint64_t InOutput(std::uint64_t offset) const;
  // Hands the block to the output, on the stage's thread.
  void Flush();
  // Flush, and waits until the output has every byte; rethrows what the
  // output threw. Before anything else the output is asked to do.
  void Drain();
  void AwaitWriting();
  void TruncateOutput(std::uint64_t size);
  void ReadOutput(std::uint64_t from, std::uint64_t to, std::string& into);
  // Moves the output's bytes from `from` to its end by `shift` bytes.
  void MoveOutput(std::uint64_t from, std::int64_t shift);
  // Puts the region set aside in place.
  void Settle();
  // The CRC: bytes handed to the output at its end, and bytes there from
  // `offset` on about to change.
  void AddToCrc(std::string_view bytes);
  void RewindCrc(std::uint64_t offset);
  std::uint32_t CompleteCrc();

  MergeOutput& output_;
  std::uint64_t written_ = 0;  // bytes handed to the output
  std::string block_;          // bytes after them, not yet handed
  std::string writing_;        // the block the stage is handing to the output
  std::optional<Aside> aside_;
  // The CRC of the output's bytes [crcFrom_, crcKnown_), crcFrom_ being
  // where the room set aside ends (0 without one), with the CRCs at the
  // ends of the blocks handed on; and that of the bytes before the room.
  std::uint64_t crcFrom_ = 0;
  std::uint64_t crcKnown_ = 0;
  std::uint32_t crc_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> crcMarks_;
  std::uint32_t crcBeforeAside_ = 0;
  // Last, so that it stops before what its task uses goes.
  Stage stage_;
};

}  // namespace tessarine
