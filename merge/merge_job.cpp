#include "merge/merge_job.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/stop.h"
#include "merge/byte_buffer.h"
#include "merge/markers.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kRecordsOpen = MarkerText(Marker::kListOpen);
constexpr std::string_view kRecordsClose = MarkerText(Marker::kListClose);
// The longest count attribute: "RECORDCOUNT=\"", 20 digits, "\" ".
constexpr std::size_t kLongestAttribute = 35;

// Removes the bytes in `ranges` (in order and apart) from `text`, moving
// each run it keeps once.
void EraseRanges(std::string& text, const std::vector<ByteRange>& ranges) {
  std::size_t kept = static_cast<std::size_t>(ranges.front().from);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto from = static_cast<std::size_t>(ranges[i].to);
    const std::size_t to = i + 1 < ranges.size() ? static_cast<std::size_t>(ranges[i + 1].from) : text.size();
    std::memmove(text.data() + kept, text.data() + from, to - from);
    kept += to - from;
  }
  text.resize(kept);
}

}  // namespace

std::string_view CutHead(std::string_view text) {
  const Position p = Find(kRecordsOpen, text);
  const Position length = static_cast<Position>(text.size());
  return Substring(text, p + 9, length - p - 8);
}

std::string_view CutBottom(std::string_view text) {
  const std::size_t at = text.find(kRecordsClose);
  return text.substr(0, at == std::string_view::npos ? 0 : at);
}

// The merged text as one string: each file read whole, then spliced in place.
class MergeJob::InMemory final : public MergeText {
 public:
  explicit InMemory(std::string& merged) : merged_(merged) {}

  void Read(const std::string& path, Reader reader, std::uint64_t limit, ScannedText& scanned) override {
    if (reader == Reader::kEditorLoad) {
      incoming_ = LoadForEditor(path, limit);
    } else {
      ReadFile(path, incoming_);
    }
    ScanText(incoming_, scanned);
  }

  void Exclude(const std::vector<ByteRange>& ranges, ScannedText& scanned) override {
    EraseRanges(incoming_, ranges);
    ScanText(incoming_, scanned);
  }

  std::string ReadBytes(const ByteRange& range) override {
    return incoming_.substr(static_cast<std::size_t>(range.from), static_cast<std::size_t>(range.to - range.from));
  }

  void TakeReference() override {
    merged_ = std::move(incoming_);
    changed_ = true;
  }

  void Resume(std::string text) override { merged_ = std::move(text); }

  std::uint64_t Size() override { return merged_.size(); }

  std::string Bytes(std::uint64_t from, std::uint64_t to) override {
    return merged_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }

  void Splice(std::uint64_t headLength, std::uint64_t tailBegin, const tessarine::Splice& splice) override {
    // Room first, so that running out of memory leaves the text as it was.
    const std::string_view tail = std::string_view(incoming_).substr(static_cast<std::size_t>(tailBegin));
    const auto head = static_cast<std::size_t>(headLength);
    if (const std::size_t needed = head + tail.size() + kLongestAttribute; needed > merged_.capacity()) {
      ReserveBytes(merged_, std::max(needed, merged_.capacity() / 2 * 3));
    }
    merged_.resize(head);
    merged_.append(tail);
    merged_.replace(static_cast<std::size_t>(splice.countAt), static_cast<std::size_t>(splice.followerAt - splice.countAt),
                    splice.attribute);
    changed_ = true;
  }

  // Whether the merged text changed since the last call.
  bool TakeChanged() { return std::exchange(changed_, false); }
  // Lets go of the last file's text: the next batch of files may be long in coming.
  void Release() { std::string().swap(incoming_); }

 private:
  std::string& merged_;
  std::string incoming_;  // the file read last, its buffer reused through a batch
  bool changed_ = false;
};

MergeJob::MergeJob(EditorText& editor, MessageSink& messages)
    : editor_(editor), messages_(messages), text_(std::make_unique<InMemory>(mergedText_)), flow_(std::make_unique<MergeFlow>(*text_, messages)) {}

MergeJob::~MergeJob() = default;

bool MergeJob::Open(const std::string& path) { return OpenAll({path}) == 0; }

std::optional<MarkerFault> MergeJob::ContinueFrom(std::string_view declaration) {
  if (declaration == mergedText_) return std::nullopt;
  return flow_->ResumeFrom(std::string(declaration));
}

bool MergeJob::ResumeFromEditor() {
  const std::string_view shown = editor_.GetText();
  if (!companion_.empty() && shown == companion_) return true;
  if (std::optional<MarkerFault> fault = ContinueFrom(shown)) {
    messages_.ShowError(Message{Notice::kMergeNotADeclaration, {}, *fault});
    return false;
  }
  return true;
}

int MergeJob::OpenAll(const std::vector<std::string>& paths) {
  const bool hadReference = flow_->Rules().HasReference();
  if (hadReference && !ResumeFromEditor()) return static_cast<int>(paths.size());
  int refused = 0;
  {
    // What a stopped batch returns to: the editor's text, or while it shows
    // the companion, the declaration saved, which only the merge holds.
    const bool companionShown = hadReference && !companion_.empty() && editor_.GetText() == companion_;
    const std::string saved = companionShown ? mergedText_ : std::string();
    try {
      refused = flow_->OpenAll(paths);
      text_->Release();
      // Until the editor shows the result, a stop still undoes the batch.
      if (text_->TakeChanged()) editor_.SetText(mergedText_);
    } catch (const WorkStopped&) {
      text_->Release();
      const std::string shown(hadReference && !companionShown ? editor_.GetText() : std::string_view());
      Undo(hadReference ? (companionShown ? &saved : &shown) : nullptr);
      throw;
    }
  }
  if (!hadReference && flow_->Rules().HasReference()) {
    currentPath_ = flow_->ReferencePath();
    ++openCount_;
  }
  return refused;
}

void MergeJob::Undo(const std::string* before) {
  text_->TakeChanged();
  if (before != nullptr) {
    flow_->ResumeFrom(*before);
    return;
  }
  mergedText_.clear();
  flow_ = std::make_unique<MergeFlow>(*text_, messages_);
  flow_->RefusePartlyMergedFiles(refusePartlyMerged_);
}

}  // namespace tessarine
