#include "merge/streaming_merge.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "files/read.h"
#include "merge/input_bytes.h"
#include "merge/readers.h"
#include "merge/splice.h"
#include "merge/staged_text.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kListOpen = MarkerText(Marker::kListOpen);

// The text bytes kept from before a piece: more than a scanner leaves
// unsettled at a piece's end.
constexpr std::size_t kRecentBytes = 64;

// A count attribute longer than this is not set aside (it would be no
// number the merge writes).
constexpr std::size_t kLongestAsideAttribute = 64;

// One of the two readers, fed a file's bytes in pieces.
class TextReader {
 public:
  explicit TextReader(bool editorLoad) : editorLoad_(editorLoad) {}
  void Feed(std::string_view bytes, std::string& out) {
    if (editorLoad_) {
      converter_.Feed(bytes, out);
    } else {
      joiner_.Feed(bytes, out);
    }
  }

 private:
  bool editorLoad_;
  LineBreakConverter converter_;
  LineJoiner joiner_;
};

// The room for the count attribute that a merge of `files` files of
// `inputBytes` bytes in all will write: "RECORDCOUNT=\"N\" " with N the
// "Record " markers foretold from those in the reference's first
// `sampleBytes` bytes of text, `sampleRecords`. Without records to go by, or
// for one file, the attribute's own width `width`.
std::size_t AttributeRoom(std::uint64_t sampleRecords, std::uint64_t sampleBytes, std::uint64_t inputBytes,
                          std::size_t files, std::size_t width) {
  if (files < 2 || sampleRecords == 0) return width;
  const auto foretold = static_cast<std::uint64_t>(static_cast<long double>(sampleRecords) * inputBytes / sampleBytes);
  return MarkerText(Marker::kCountAttribute).size() + DecimalText(foretold).size() + 3;
}

// The summary, as far as a splice needs it, of a text that lost some of its
// records: from `full`, the summary of the whole text, and `tail`, that of
// its "<Records>" at `base` followed by what stays of the rest, with
// `recordsBase` "Record " markers before `base`.
DeclarationSummary KeptSummary(const DeclarationSummary& full, const DeclarationSummary& tail, std::uint64_t base,
                               std::uint64_t recordsBase) {
  const auto shifted = [&](std::optional<MarkerAt> marker) {
    if (marker) {
      marker->at += base;
      marker->recordsBefore += recordsBase;
    }
    return marker;
  };
  DeclarationSummary kept = full;
  // No marker holds a '<' but at its start, so none overlaps the
  // "<Records>": each lies before it, as in the whole text, or in the tail.
  for (std::size_t i = 0; i < kMarkerCount; ++i) {
    if (!full.first[i] || full.first[i]->at >= base) kept.first[i] = shifted(tail.first[i]);
  }
  if (const std::optional<MarkerAt>& count = full.First(Marker::kCountAttribute); !count || count->at >= base) {
    kept.countValue = tail.countValue;
  }
  kept.length = base + tail.length;
  kept.records = recordsBase + tail.records;
  kept.listCountAttribute = shifted(tail.listCountAttribute);
  kept.listCountFollower = shifted(tail.listCountFollower);
  kept.closingAfterListFollower = shifted(tail.closingAfterListFollower);
  kept.listStart = tail.listStart;
  kept.beforeClosing = tail.beforeClosing;
  kept.beforeClosingAfterListFollower = tail.beforeClosingAfterListFollower;
  return kept;
}

// The file read last, until the merge takes it.
struct Candidate {
  std::uint64_t cut = 0;        // where its text begins in the merged text
  std::string cutOff;           // the merged text's bytes from there, which it replaced
  std::uint64_t tailBegin = 0;  // where the bytes written begin in its own text
  const ScannedText* scanned = nullptr;
  std::string path;
  InputState state;  // before it was read

  // Where bytes of its text that were written lie in the merged text: all
  // bytes of its records, which lie after the "<Records>" writing starts
  // from.
  ByteRange Written(const ByteRange& range) const { return {cut + (range.from - tailBegin), cut + (range.to - tailBegin)}; }
};
// A file taken, and what it was before it was read.
struct Taken {
  std::string path;
  InputState state;
};

}  // namespace

// The merged text, written as the files are read: the reference whole,
// each later file's text from its "<Records>" on after the head, cut off
// again unless the merge takes it.
class StreamingMerge::FileText final : public MergeText {
 public:
  explicit FileText(MergeOutput& output) : text_(output) {}

  // The merge's files: how many, and their bytes together.
  void Expect(std::size_t files, std::uint64_t inputBytes) {
    files_ = files;
    inputBytes_ = inputBytes;
  }

  void Read(const std::string& path, Reader reader, std::uint64_t limit, ScannedText& scanned) override;
  void Exclude(const std::vector<ByteRange>& ranges, ScannedText& scanned) override;

  // A record of the file read last, from where it was written.
  std::string ReadBytes(const ByteRange& range) override {
    const ByteRange written = candidate_->Written(range);
    return text_.Read(written.from, written.to);
  }

  void TakeReference() override {
    headLength_ = ReferenceHead(candidate_->scanned->summary).length;
    Keep();
  }

  void Resume(std::string text) override {
    Undo();
    text_.Truncate(0);
    text_.Append(text);
    headLength_ = ReferenceHead(Summarize(text)).length;
  }

  std::uint64_t Size() override { return text_.Size(); }
  std::string Bytes(std::uint64_t from, std::uint64_t to) override { return text_.Read(from, to); }

  void Splice(std::uint64_t, std::uint64_t, const tessarine::Splice& splice) override {
    text_.Replace(splice.countAt, splice.followerAt, splice.attribute);
    headLength_ = splice.next.length;
    Keep();
  }

  // With one reading of each file, a file that changes while it is merged
  // is caught by what the system tells of it: its size and the time it
  // was written, from before it was read to the end.
  std::uint32_t Finish() {
    Undo();
    for (const Taken& file : taken_) {
      if (StateOf(file.path) != file.state) {
        throw FileError(FileFault{.operation = FileOperation::kRead, .path = file.path, .problem = FileProblem::kChanged});
      }
    }
    return text_.Finish();
  }

 private:
  // Writes the reference's first piece of text, `piece`, setting its count
  // attribute aside when the piece holds it.
  void WriteReferenceStart(const DeclarationSummary& known, std::string_view piece);

  // The file read last is taken.
  void Keep() {
    taken_.push_back({std::move(candidate_->path), candidate_->state});
    candidate_.reset();
  }
  // The file read last leaves nothing.
  void Undo() {
    if (!candidate_) return;
    text_.Truncate(candidate_->cut);
    text_.Append(candidate_->cutOff);
    candidate_.reset();
  }

  StagedText text_;
  std::size_t files_ = 0;
  std::uint64_t inputBytes_ = 0;
  std::uint64_t headLength_ = 0;  // of the merged text
  std::optional<Candidate> candidate_;
  std::vector<Taken> taken_;
  std::string piece_;  // a block's text, the buffer reused from block to block
};

void StreamingMerge::FileText::WriteReferenceStart(const DeclarationSummary& known, std::string_view piece) {
  const std::optional<MarkerAt>& count = known.First(Marker::kCountAttribute);
  const std::optional<MarkerAt>& follower = known.First(Marker::kCountFollower);
  const std::optional<MarkerAt>& closing = known.First(Marker::kListClose);
  // Every merge rewrites the head's count attribute, which then stays where
  // it is: the head holds it when both its markers come before the first
  // "</Records>".
  if (!count || !follower || follower->at < count->at || follower->at - count->at > kLongestAsideAttribute ||
      (closing && closing->at < follower->at)) {
    text_.Append(piece);
    return;
  }
  const auto p = static_cast<std::size_t>(count->at);
  const auto q = static_cast<std::size_t>(follower->at);
  text_.Append(piece.substr(0, p));
  text_.AppendAside(piece.substr(p, q - p), AttributeRoom(Countrecord(piece), piece.size(), inputBytes_, files_, q - p));
  text_.Append(piece.substr(q));
}

void StreamingMerge::FileText::Read(const std::string& path, Reader reader, std::uint64_t limit,
                                    ScannedText& scanned) {
  Undo();
  const bool reference = reader == Reader::kEditorLoad;
  // Set before a byte is read, so that whatever happens, the file leaves
  // nothing unless it is taken.
  Candidate& candidate = candidate_.emplace();
  candidate.cut = reference ? 0 : headLength_;
  candidate.cutOff = text_.Read(candidate.cut, text_.Size());
  candidate.scanned = &scanned;
  text_.Truncate(candidate.cut);

  scanned.Clear();
  DeclarationScanner scanner([&scanned](const FoundRecord& record) { scanned.Add(record); });
  TextReader textReader(reference);
  std::uint64_t fed = 0;  // bytes of text fed to the scanner
  // Where the bytes written begin in the file's text, once known.
  std::optional<std::uint64_t> writeFrom;
  if (reference) writeFrom = 0;
  std::string recent;  // the text's last bytes before `piece`, while writing waits for "<Records>"
  // Once "<Records>" is known, writes the bytes after it: from `recent`
  // and then `piece`, the text from offset `pieceAt` on.
  const auto writeFromListOpen = [&](std::uint64_t pieceAt, std::string_view piece) {
    const std::optional<MarkerAt>& open = scanner.SoFar().First(Marker::kListOpen);
    if (!open) return false;
    writeFrom = open->at + kListOpen.size();
    if (*writeFrom < pieceAt) {
      text_.Append(std::string_view(recent).substr(recent.size() - static_cast<std::size_t>(pieceAt - *writeFrom)));
    }
    text_.Append(piece.substr(static_cast<std::size_t>(std::max(*writeFrom, pieceAt) - pieceAt)));
    return true;
  };
  candidate.path = path;
  candidate.state = StateOf(path);
  ReadBlocks(
      path,
      [&](std::string_view bytes) {
        piece_.clear();
        textReader.Feed(bytes, piece_);
        if (piece_.empty()) return;
        scanner.Feed(piece_);
        const std::uint64_t pieceAt = fed;
        fed += piece_.size();
        if (reference && pieceAt == 0) {
          WriteReferenceStart(scanner.SoFar(), piece_);
        } else if (writeFrom) {
          text_.Append(piece_);
        } else if (!writeFromListOpen(pieceAt, piece_)) {
          recent.append(std::string_view(piece_).substr(piece_.size() - std::min(piece_.size(), kRecentBytes)));
          if (recent.size() > kRecentBytes) recent.erase(0, recent.size() - kRecentBytes);
        }
      },
      limit);
  scanned.summary = scanner.Finish();
  if (!writeFrom) writeFromListOpen(fed, {});
  candidate.tailBegin = writeFrom.value_or(fed);
}

void StreamingMerge::FileText::Exclude(const std::vector<ByteRange>& ranges, ScannedText& scanned) {
  const Candidate& candidate = *candidate_;
  const DeclarationSummary& full = candidate.scanned->summary;
  const std::uint64_t base = candidate.tailBegin - kListOpen.size();
  // The records lie after "<Records>", in what was written: where in the
  // merged text.
  std::vector<ByteRange> written;
  written.reserve(ranges.size());
  for (const ByteRange& range : ranges) {
    written.push_back(candidate.Written(range));
  }
  scanned.Clear();
  DeclarationScanner tail([&scanned, base](const FoundRecord& record) {
    FoundRecord inText = record;
    inText.offset += base;
    inText.end += base;
    scanned.Add(inText);
  });
  tail.Feed(kListOpen);
  text_.Erase(candidate.cut, written, [&tail](std::string_view kept) { tail.Feed(kept); });
  scanned.summary = KeptSummary(full, tail.Finish(), base, full.First(Marker::kListOpen)->recordsBefore);
}

StreamingMerge::StreamingMerge(MessageSink& messages, MergeOutput& output)
    : text_(std::make_unique<FileText>(output)), flow_(*text_, messages) {}

StreamingMerge::~StreamingMerge() = default;

int StreamingMerge::OpenAll(const std::vector<std::string>& files) {
  text_->Expect(files.size(), InputBytes(files));
  return flow_.OpenAll(files);
}

std::uint32_t StreamingMerge::Finish() { return text_->Finish(); }

}  // namespace tessarine
