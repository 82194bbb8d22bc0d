#include "merge/streaming_merge.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/readers.h"
#include "merge/stage.h"
#include "merge/write_behind.h"

namespace tessarine {

namespace {

constexpr std::size_t kLiteral = std::numeric_limits<std::size_t>::max();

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

// What a file's bytes were when they were read. The CRC catches any change
// of a few bytes for certain and others but for odds of 2^-32, and costs
// little beside the reading (XXH3 costs about four times as much here).
struct Fingerprint {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  bool operator==(const Fingerprint&) const = default;
};

// Hands on a text that arrives in pieces, without the bytes in `skipped`
// (in order and apart).
class Skipping {
 public:
  Skipping(const std::vector<ByteRange>& skipped, const std::function<void(std::string_view)>& text)
      : skipped_(skipped), text_(text) {}

  void Feed(std::string_view piece) {
    const std::uint64_t end = offset_ + piece.size();
    std::uint64_t at = offset_;
    for (; next_ < skipped_.size() && skipped_[next_].from < end; ++next_) {
      const ByteRange& range = skipped_[next_];
      if (range.from > at) text_(piece.substr(at - offset_, range.from - at));
      at = std::max(at, std::min(range.to, end));
      if (range.to > end) break;
    }
    if (at < end) text_(piece.substr(at - offset_));
    offset_ = end;
  }

 private:
  const std::vector<ByteRange>& skipped_;
  const std::function<void(std::string_view)>& text_;
  std::size_t next_ = 0;
  std::uint64_t offset_ = 0;
};

// What a reading told to stop throws.
struct Stopped {};

// Reads the file piece by piece and hands its text, as the editor load or
// the joined read gives it and without the bytes in `skipped`, to `text`,
// refusing a file of more than `limit` bytes before reading it, and
// throwing Stopped once `stop` is set. What the file's bytes were is known
// once the call returns: a file that changes meanwhile is caught by
// comparing that.
Fingerprint StreamText(const std::string& path, bool editorLoad, const std::vector<ByteRange>& skipped,
                       const std::function<void(std::string_view)>& text, std::uint64_t limit = kNoSizeLimit,
                       const Stage::StopFlag* stop = nullptr) {
  Fingerprint fingerprint;
  TextReader reader(editorLoad);
  Skipping kept(skipped, text);
  // Each thread's text blocks in one buffer, touched once for the merge.
  thread_local std::string piece;
  const auto consume = [&](std::string_view bytes) {
    if (stop != nullptr && *stop) throw Stopped{};
    fingerprint.size += bytes.size();
    fingerprint.crc = Crc32(fingerprint.crc, bytes);
    piece.clear();
    reader.Feed(bytes, piece);
    kept.Feed(piece);
  };
  ReadBlocks(path, consume, limit);
  return fingerprint;
}

struct Input {
  std::string path;
  bool editorLoad = false;
  std::vector<ByteRange> skipped;  // of the reader's text, which the merge leaves out
  Fingerprint fingerprint;
  // Bytes of the file's text known by their offset: those beside the splice
  // points that the first pass kept, and any read since.
  std::vector<std::pair<std::uint64_t, std::string>> known;
};

struct Piece {
  std::size_t input = kLiteral;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::string literal;

  std::uint64_t Length() const { return input == kLiteral ? literal.size() : to - from; }
};

using Pieces = std::vector<Piece>;

// A file read through its reader, less the bytes in `skipped`, and the
// bytes of that text beside the splice points, which the merge of the next
// files may need.
Input ScanFile(const std::string& path, bool editorLoad, std::uint64_t limit, std::vector<ByteRange> skipped,
               ScannedText& scanned, const Stage::StopFlag* stop = nullptr) {
  Input input;
  scanned.Clear();
  DeclarationScanner scanner([&scanned](const FoundRecord& record) { scanned.Add(record); });
  input.fingerprint =
      StreamText(path, editorLoad, skipped, [&scanner](std::string_view text) { scanner.Feed(text); }, limit, stop);
  scanned.summary = scanner.Finish();
  input.path = path;
  input.editorLoad = editorLoad;
  input.skipped = std::move(skipped);
  const DeclarationSummary& summary = scanned.summary;
  const auto keepBefore = [&input](const std::optional<MarkerAt>& marker, const std::string& bytes) {
    if (marker) input.known.emplace_back(marker->at - bytes.size(), bytes);
  };
  if (const std::optional<MarkerAt>& open = summary.First(Marker::kListOpen)) {
    input.known.emplace_back(open->at + MarkerText(Marker::kListOpen).size(), summary.listStart);
  }
  keepBefore(summary.First(Marker::kListClose), summary.beforeClosing);
  keepBefore(summary.closingAfterListFollower, summary.beforeClosingAfterListFollower);
  return input;
}

// Scans the files of a merge one ahead of it, on the stage's thread: while
// the merge scans a file or decides on it, the next file is scanned already.
// The scan ahead reads a file as every file after the reference is read
// (joined, without a size limit); a file read otherwise is scanned when the
// merge asks for it, and the scan ahead of it stopped.
class ReadAhead {
 public:
  ReadAhead(Stage& stage, std::vector<std::string> paths) : stage_(stage), paths_(std::move(paths)) {}
  ~ReadAhead() { stage_.Cancel(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next file of the merge, `path`, as ScanFile reads it without
  // leaving anything out.
  Input Scan(const std::string& path, bool editorLoad, std::uint64_t limit, ScannedText& scanned) {
    const std::size_t index = next_++;
    const bool usable =
        launched_ && aheadIndex_ == index && paths_[index] == path && !editorLoad && limit == kNoSizeLimit;
    if (!usable) {
      if (launched_) stage_.Cancel();
      Launch(index + 1);
      return ScanFile(path, editorLoad, limit, {}, scanned);
    }
    const std::exception_ptr failure = stage_.Await();
    // The scan's storage goes on to serve the next scan ahead.
    if (!failure) std::swap(scanned, aheadScanned_);
    Input input = std::move(aheadInput_);
    Launch(index + 1);
    if (failure) std::rethrow_exception(failure);
    return input;
  }

 private:
  void Launch(std::size_t index) {
    launched_ = index < paths_.size();
    if (!launched_) return;
    aheadIndex_ = index;
    stage_.Start([this, index](const Stage::StopFlag& stop) {
      aheadInput_ = ScanFile(paths_[index], false, kNoSizeLimit, {}, aheadScanned_, &stop);
    });
  }

  Stage& stage_;
  const std::vector<std::string> paths_;
  std::size_t next_ = 0;  // the index of the file the merge reads next
  bool launched_ = false;  // a scan ahead was started and not yet taken
  std::size_t aheadIndex_ = 0;
  ScannedText aheadScanned_;
  Input aheadInput_;
};

void Append(Pieces& pieces, Piece piece) {
  if (piece.Length() > 0) pieces.push_back(std::move(piece));
}

// The pieces that make bytes [from, to) of the text `pieces` make.
Pieces Cut(const Pieces& pieces, std::uint64_t from, std::uint64_t to) {
  Pieces cut;
  std::uint64_t offset = 0;
  for (const Piece& piece : pieces) {
    const std::uint64_t length = piece.Length();
    const std::uint64_t begin = std::max(from, offset);
    const std::uint64_t end = std::min(to, offset + length);
    if (begin < end) {
      Piece part = piece;
      if (piece.input == kLiteral) {
        part.literal = piece.literal.substr(begin - offset, end - begin);
      } else {
        part.from = piece.from + (begin - offset);
        part.to = piece.from + (end - offset);
      }
      Append(cut, std::move(part));
    }
    offset += length;
  }
  return cut;
}

std::uint64_t TotalLength(const Pieces& pieces) {
  std::uint64_t length = 0;
  for (const Piece& piece : pieces) length += piece.Length();
  return length;
}

// Bytes [from, to) of the input's text.
std::string InputBytes(Input& input, std::uint64_t from, std::uint64_t to) {
  for (const auto& [offset, bytes] : input.known) {
    if (offset <= from && to <= offset + bytes.size()) return bytes.substr(from - offset, to - from);
  }
  // Only splices that join markers over and over reach further back than
  // the bytes kept: read them again.
  std::string bytes;
  std::uint64_t offset = 0;
  StreamText(input.path, input.editorLoad, input.skipped, [&](std::string_view text) {
    const std::uint64_t begin = std::max(from, offset);
    const std::uint64_t end = std::min<std::uint64_t>(to, offset + text.size());
    if (begin < end) bytes.append(text.substr(begin - offset, end - begin));
    offset += text.size();
  });
  input.known.emplace_back(from, bytes);
  return bytes;
}

void ExpectUnchanged(const Input& input, const Fingerprint& now) {
  if (now != input.fingerprint) {
    throw FileError(FileFault{.operation = FileOperation::kRead, .path = input.path, .problem = FileProblem::kChanged});
  }
}

}  // namespace

// The merged text as pieces of the files' texts and of the merge's own.
class StreamingMerge::FileText final : public MergeText {
 public:
  // The files the merge is to read, in order.
  void Expect(std::vector<std::string> paths) { readAhead_ = std::make_unique<ReadAhead>(stage_, std::move(paths)); }

  void Read(const std::string& path, Reader reader, std::uint64_t limit, ScannedText& scanned) override {
    read_ = readAhead_->Scan(path, reader == Reader::kEditorLoad, limit, scanned);
    readLength_ = scanned.summary.length;
  }

  void Exclude(const std::vector<ByteRange>& ranges, ScannedText& scanned) override {
    Input rest = ScanFile(read_.path, read_.editorLoad, kNoSizeLimit, ranges, scanned);
    ExpectUnchanged(read_, rest.fingerprint);
    read_ = std::move(rest);
    readLength_ = scanned.summary.length;
  }

  // Read again, but for bytes kept beside the splice points: a file is
  // asked this only to name one of its records in a message.
  std::string ReadBytes(const ByteRange& range) override { return InputBytes(read_, range.from, range.to); }

  void TakeReference() override {
    inputs_.push_back(std::move(read_));
    pieces_.clear();
    Append(pieces_, Piece{inputs_.size() - 1, 0, readLength_, {}});
  }

  void Resume(std::string text) override {
    pieces_.clear();
    Append(pieces_, Piece{kLiteral, 0, 0, std::move(text)});
  }

  std::string Bytes(std::uint64_t from, std::uint64_t to) override {
    std::string bytes;
    for (const Piece& piece : Cut(pieces_, from, to)) {
      bytes += piece.input == kLiteral ? piece.literal : InputBytes(inputs_[piece.input], piece.from, piece.to);
    }
    return bytes;
  }

  void Splice(std::uint64_t headLength, std::uint64_t tailBegin, const tessarine::Splice& splice) override {
    inputs_.push_back(std::move(read_));
    Pieces spliced = Cut(pieces_, 0, headLength);
    Append(spliced, Piece{inputs_.size() - 1, tailBegin, readLength_, {}});
    Pieces merged = Cut(spliced, 0, splice.countAt);
    Append(merged, Piece{kLiteral, 0, 0, splice.attribute});
    for (Piece& piece : Cut(spliced, splice.followerAt, TotalLength(spliced))) Append(merged, std::move(piece));
    pieces_ = std::move(merged);
  }

  // Hands the merged text to `write` on the stage's thread, while the
  // files are read again on this one.
  void Write(const std::function<void(std::string_view)>& write);

 private:
  // Before what its tasks fill, so that it outlives them.
  Stage stage_;
  std::vector<Input> inputs_;  // the files taken
  Pieces pieces_;              // of which the merged text is made
  Input read_;                 // the file read last
  std::uint64_t readLength_ = 0;
  std::unique_ptr<ReadAhead> readAhead_;
};

void StreamingMerge::FileText::Write(const std::function<void(std::string_view)>& text) {
  readAhead_.reset();
  WriteBehind behind(stage_, text);
  const auto write = [&behind](std::string_view bytes) { behind.Write(bytes); };
  // The pieces come in the order of the files and, within one file, of
  // their offsets, so each file is read once.
  std::size_t next = 0;
  for (std::size_t index = 0; index < inputs_.size(); ++index) {
    const Input& input = inputs_[index];
    std::uint64_t offset = 0;
    const Fingerprint now = StreamText(input.path, input.editorLoad, input.skipped, [&](std::string_view text) {
      const std::uint64_t end = offset + text.size();
      for (; next < pieces_.size(); ++next) {
        const Piece& piece = pieces_[next];
        if (piece.input == kLiteral) {
          write(piece.literal);
          continue;
        }
        if (piece.input != index || piece.from >= end) break;
        const std::uint64_t from = std::max(piece.from, offset);
        const std::uint64_t to = std::min(piece.to, end);
        write(text.substr(from - offset, to - from));
        if (piece.to > end) break;
      }
      offset = end;
    });
    ExpectUnchanged(input, now);
  }
  for (; next < pieces_.size(); ++next) write(pieces_[next].literal);
  behind.Finish();
}

StreamingMerge::StreamingMerge(MessageSink& messages)
    : text_(std::make_unique<FileText>()), flow_(*text_, messages) {}

StreamingMerge::~StreamingMerge() = default;

int StreamingMerge::OpenAll(const std::vector<std::string>& files) {
  text_->Expect(files);
  return flow_.OpenAll(files);
}

void StreamingMerge::Write(const std::function<void(std::string_view)>& write) { text_->Write(write); }

}  // namespace tessarine
