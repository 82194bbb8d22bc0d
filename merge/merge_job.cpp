#include "merge/merge_job.h"

#include <algorithm>

#include "merge/byte_buffer.h"
#include "merge/messages.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kRecordsOpen = "<Records>";
constexpr std::string_view kRecordsClose = "</Records>";
constexpr std::string_view kRecordMarker = "Record ";
constexpr std::string_view kCountAttribute = "RECORDCOUNT=";
constexpr std::string_view kCountFollower = "CJLX=";

constexpr std::size_t kNone = std::string_view::npos;

// `text[from, to)`, clamped to the text.
std::string_view Window(std::string_view text, std::size_t from, std::size_t to) {
  from = std::min(from, text.size());
  return text.substr(from, std::min(to, text.size()) - from);
}

std::size_t Before(std::size_t offset, std::size_t distance) {
  return offset > distance ? offset - distance : 0;
}

// 0-based offset of the first `pattern` in `head` followed by `tail`, without
// joining them.
std::size_t FindInJoined(std::string_view pattern, std::string_view head, std::string_view tail) {
  if (const std::size_t at = head.find(pattern); at != kNone) return at;
  const std::size_t seamStart = Before(head.size(), pattern.size() - 1);
  std::string seam(head.substr(seamStart));
  seam.append(tail.substr(0, pattern.size() - 1));
  if (const std::size_t at = seam.find(pattern); at != kNone) return seamStart + at;
  if (const std::size_t at = tail.find(pattern); at != kNone) return head.size() + at;
  return kNone;
}

}  // namespace

std::string_view CutHead(std::string_view text) {
  const Position p = Find(kRecordsOpen, text);
  const Position length = static_cast<Position>(text.size());
  return Substring(text, p + 9, length - p - 8);
}

std::string_view CutBottom(std::string_view text, std::size_t searchFrom) {
  const std::size_t at = text.find(kRecordsClose, std::min(searchFrom, text.size()));
  return text.substr(0, at == kNone ? 0 : at);
}

MergeJob::MergeJob(EditorText& editor, MessageSink& messages)
    : editor_(editor), messages_(messages) {}

bool MergeJob::Open(const std::string& path) { return OpenAll({path}) == 0; }

int MergeJob::OpenAll(const std::vector<std::string>& paths) {
  int refused = 0;
  bool merged = false;
  try {
    for (const std::string& path : paths) {
      if (openCount_ == 0) {
        if (!LoadReference(path)) ++refused;
      } else if (Merge(path)) {
        merged = true;
      } else {
        ++refused;
      }
    }
  } catch (...) {
    // What was merged before the failure still reaches the editor.
    std::string().swap(incoming_);
    if (merged) editor_.SetText(mergedText_);
    throw;
  }
  std::string().swap(incoming_);
  if (merged) editor_.SetText(mergedText_);
  return refused;
}

bool MergeJob::LoadReference(const std::string& path) {
  std::string text = LoadForEditor(path);
  if (std::string fault = DeclarationFault(text); !fault.empty()) {
    messages_.ShowError(kNotADeclaration, path, fault);
    return false;
  }
  for (std::uint64_t record : RecordHashes(text)) records_.Insert(record);
  editor_.SetText(text);
  currentPath_ = path;
  mergedText_ = std::move(text);
  ReserveBytes(mergedText_, reserved_);
  taxpayerKey_ = TrimBlanks(GetTaxpayerId(mergedText_));
  schemaKey_ = TrimBlanks(GetSchemaName(mergedText_));
  periodKey_ = TrimBlanks(GetPeriod(mergedText_));
  recordCount_ = Countrecord(mergedText_);
  closingSearchFrom_ = 0;
  ++openCount_;
  return true;
}

std::string_view MergeJob::KeyMismatch(std::string_view text) const {
  if (TrimBlanks(GetTaxpayerId(text)) != taxpayerKey_) return kOtherTaxpayer;
  if (TrimBlanks(GetSchemaName(text)) != schemaKey_) return kOtherSchema;
  if (TrimBlanks(GetPeriod(text)) != periodKey_) return kOtherPeriod;
  return {};
}

bool MergeJob::Merge(const std::string& path) {
  if (!ReadFile(path, messages_, incoming_)) return false;
  const std::string_view newText = incoming_;
  if (std::string fault = DeclarationFault(newText); !fault.empty()) {
    messages_.ShowError(kNotADeclaration, path, fault);
    return false;
  }
  if (std::string_view mismatch = KeyMismatch(newText); !mismatch.empty()) {
    messages_.ShowError(mismatch, path, {});
    return false;
  }
  const std::vector<std::uint64_t> records = RecordHashes(newText);
  const auto known = static_cast<std::uint64_t>(
      std::count_if(records.begin(), records.end(), [this](std::uint64_t record) { return records_.Contains(record); }));
  if (!records.empty() && known == records.size()) {
    messages_.ShowError(kAlreadyMerged, path, {});
    return false;
  }
  if (known > 0 && refusePartlyMerged_) {
    messages_.ShowError(SomeRecordsAlreadyMerged(known), path, {});
    return false;
  }

  const std::string_view head = CutBottom(mergedText_, closingSearchFrom_);
  const std::string_view tail = CutHead(newText);
  // The spliced text must still carry its record count attribute before
  // "CJLX=", or the rewrite below would mangle it.
  const std::size_t p = FindInJoined(kCountAttribute, head, tail);
  const std::size_t q = FindInJoined(kCountFollower, head, tail);
  if (p == kNone || q == kNone || q < p) {
    messages_.ShowError(kNotADeclaration, path,
                        "the merged text would have no \"RECORDCOUNT=\" before \"CJLX=\"");
    return false;
  }

  // Room first, so that running out of memory leaves the job as it was;
  // the longest count attribute is 35 bytes.
  const std::size_t headLength = head.size();
  if (const std::size_t needed = headLength + tail.size() + 35; needed > mergedText_.capacity()) {
    ReserveBytes(mergedText_, std::max(needed, mergedText_.capacity() / 2 * 3));
  }

  // Markers lost with the cut-off end of the accumulated text, and those
  // that the splice brings in, the seam included.
  recordCount_ -= Countrecord(Window(mergedText_, Before(headLength, kRecordMarker.size() - 1), kNone));
  mergedText_.resize(headLength);
  mergedText_.append(tail);
  recordCount_ += Countrecord(tail) +
                  Countrecord(Window(mergedText_, Before(headLength, kRecordMarker.size() - 1),
                                     headLength + kRecordMarker.size() - 1));
  const std::uint64_t count = recordCount_;

  // Rewrite the count attribute in place. No marker can span the edges of
  // the new attribute text, so only markers overlapping the old one are lost.
  const std::string attribute = "RECORDCOUNT=\"" + DecimalText(count) + "\" ";
  recordCount_ -= Countrecord(Window(mergedText_, Before(p, kRecordMarker.size() - 1),
                                     q + kRecordMarker.size() - 1));
  mergedText_.replace(p, q - p, attribute);

  // No "</Records>" lies wholly inside the head; after the rewrite, any that
  // started after the old attribute moved with the text behind it.
  const std::size_t closingFrom = Before(headLength, kRecordsClose.size() - 1);
  const std::size_t shifted = std::max(q, closingFrom) + attribute.size() - (q - p);
  closingSearchFrom_ = closingFrom + kRecordsClose.size() <= p ? closingFrom : shifted;
  for (std::uint64_t record : records) records_.Insert(record);
  if (known > 0) messages_.ShowInformation(SomeRecordsAlreadyMerged(known), path, {});
  return true;
}

}  // namespace tessarine
