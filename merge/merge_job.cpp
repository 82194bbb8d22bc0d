#include "merge/merge_job.h"

#include <algorithm>

#include "merge/byte_buffer.h"
#include "merge/messages.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kRecordsOpen = MarkerText(Marker::kListOpen);
constexpr std::string_view kRecordsClose = MarkerText(Marker::kListClose);
// The longest count attribute: "RECORDCOUNT=\"", 20 digits, "\" ".
constexpr std::size_t kLongestAttribute = 35;

// The text's records' hashes, beside its summary.
DeclarationSummary SummarizeWithRecords(std::string_view text, std::vector<std::uint64_t>& records) {
  records.clear();
  return Summarize(text, [&records](const FoundRecord& record) { records.push_back(record.hash); });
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
  std::vector<std::uint64_t> records;
  const DeclarationSummary summary = SummarizeWithRecords(text, records);
  if (std::string fault = DeclarationFault(summary); !fault.empty()) {
    messages_.ShowError(kNotADeclaration, path, fault);
    return false;
  }
  editor_.SetText(text);
  rules_.TakeReference(summary, records);
  currentPath_ = path;
  mergedText_ = std::move(text);
  ++openCount_;
  return true;
}

bool MergeJob::Merge(const std::string& path) {
  if (!ReadFile(path, messages_, incoming_)) return false;
  std::vector<std::uint64_t> records;
  const DeclarationSummary summary = SummarizeWithRecords(incoming_, records);
  const auto headLength = static_cast<std::size_t>(rules_.Head().length);
  const std::size_t seam = std::min(headLength, kSeamBytes);
  const Verdict verdict = rules_.Consider(summary, records, std::string_view(mergedText_).substr(headLength - seam, seam));
  if (!verdict.taken) {
    messages_.ShowError(verdict.text, path, verdict.reason);
    return false;
  }

  // Room first, so that running out of memory leaves the job as it was.
  const std::string_view tail = std::string_view(incoming_).substr(static_cast<std::size_t>(TailBegin(summary)));
  if (const std::size_t needed = headLength + tail.size() + kLongestAttribute; needed > mergedText_.capacity()) {
    ReserveBytes(mergedText_, std::max(needed, mergedText_.capacity() / 2 * 3));
  }
  const Splice& splice = verdict.splice;
  mergedText_.resize(headLength);
  mergedText_.append(tail);
  mergedText_.replace(static_cast<std::size_t>(splice.countAt), static_cast<std::size_t>(splice.followerAt - splice.countAt),
                      splice.attribute);
  rules_.Accept(verdict, records);
  if (!verdict.text.empty()) messages_.ShowInformation(verdict.text, path, {});
  return true;
}

}  // namespace tessarine
