// Opens two to four files through the merge job, through the command line's
// streaming merge and through the reference, and stops at the first point
// where they disagree.
//
// Input: the first file's bytes, then for each later file the separator
// "@@FILE@@" and a part whose first byte says how that file is made:
//   0 (mod 4)  the rest of the part is the file;
//   1          the first file changed by the edit script in the rest;
//   2          the file before it (the first if that cannot be read) changed
//              by that script;
//   3          a file that cannot be read.
// An empty part is a copy of the first file, and an input without separator
// opens its one file twice, so that a single declaration already merges.
// Each edit of a script: position (2 bytes, little-endian, taken modulo the
// length + 1), bytes to delete (1), bytes to insert (1), the inserted bytes.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/streaming_merge.h"
#include "cli/console_services.h"
#include "crc/companion.h"
#include "crc/crc32.h"
#include "crc/save.h"
#include "fuzz/check.h"
#include "merge/merge_job.h"
#include "tests/reference/reference.h"

namespace tessarine::fuzz {
namespace {

constexpr std::string_view kSeparator = "@@FILE@@";
constexpr std::size_t kMostFiles = 4;

using FileBytes = std::optional<std::string>;  // nothing: a file that cannot be read

std::vector<std::string_view> SplitParts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < kMostFiles) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

std::uint8_t TakeByte(std::string_view& script) {
  const auto b = static_cast<std::uint8_t>(script.front());
  script.remove_prefix(1);
  return b;
}

std::string Edited(std::string text, std::string_view script) {
  while (script.size() >= 4) {
    const std::size_t low = TakeByte(script);
    const std::size_t at = (low | std::size_t{TakeByte(script)} << 8) % (text.size() + 1);
    const std::size_t deleted = TakeByte(script);
    const std::size_t inserted = std::min<std::size_t>(TakeByte(script), script.size());
    text.erase(at, deleted);
    text.insert(at, script.substr(0, inserted));
    script.remove_prefix(inserted);
  }
  return text;
}

std::vector<FileBytes> PlanFiles(std::string_view input) {
  std::vector<std::string_view> parts = SplitParts(input);
  if (parts.size() == 1) parts.push_back({});
  const std::string first(parts.front());
  std::vector<FileBytes> files{first};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part.empty()) {
      files.push_back(first);
      continue;
    }
    const std::uint8_t kind = TakeByte(part);
    const FileBytes& before = files.back();
    switch (kind % 4) {
      case 0: files.push_back(std::string(part)); break;
      case 1: files.push_back(Edited(first, part)); break;
      case 2: files.push_back(Edited(before.value_or(first), part)); break;
      default: files.push_back(std::nullopt); break;
    }
  }
  return files;
}

// The files live in memory-backed storage where there is one: the harness
// writes them for every input.
QString ScratchTemplate() {
  const QString parent = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  return parent + "/tessarine-fuzz-XXXXXX";
}

class ScratchFolder {
 public:
  ScratchFolder() : dir_(ScratchTemplate()) {
    if (!dir_.isValid()) std::abort();
  }
  std::string Write(std::size_t index, const std::string& bytes) const {
    const std::string path = Path("file" + std::to_string(index) + ".xml");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string UnreadablePath() const { return Path("absent.xml"); }
  std::string OutputPath() const { return Path("merged_JK.XML"); }

 private:
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  QTemporaryDir dir_;
};

struct Shown {
  bool error;
  std::string text;
  std::string path;
};

class RecordingMessages : public MessageSink {
 public:
  void ShowError(const Message& message) override { shown.push_back({true, NoticeText(message), message.path}); }
  void ShowInformation(const Message& message) override {
    shown.push_back({false, NoticeText(message), message.path});
  }
  std::vector<Shown> shown;
};

// A product merge job with its editor and messages.
struct ProductJob {
  ConsoleEditor editor;
  RecordingMessages messages;
  MergeJob job{editor, messages};
};

void ExpectSameState(const ProductJob& product, const reference::ReferenceMerge& expected,
                     std::string_view expectedCurrentPath) {
  ExpectSame("merged text", product.job.MergedText(), expected.MergedText());
  ExpectSame("editor text", product.editor.GetText(), expected.EditorText());
  ExpectSame("taxpayer key", product.job.TaxpayerKey(), expected.TaxpayerKey());
  ExpectSame("schema key", product.job.SchemaKey(), expected.SchemaKey());
  ExpectSame("period key", product.job.PeriodKey(), expected.PeriodKey());
  ExpectSame("open count", product.job.OpenCount(), expected.OpenCount());
  ExpectSame("current path", product.job.CurrentPath(), expectedCurrentPath);
}

void ExpectSameMessage(const Shown& shown, const reference::OpenOutcome& expected, std::string_view path) {
  ExpectSame("message", shown.text, expected.message);
  ExpectSame("message is an error", shown.error, expected.isError);
  ExpectSame("message path", shown.path, path);
}

void ExpectSameRemark(const Shown& shown, const reference::OpenOutcome& expected, std::string_view path) {
  ExpectSame("remark", shown.text, expected.remark);
  ExpectSame("remark is an error", shown.error, false);
  ExpectSame("remark path", shown.path, path);
}

// The streaming merge of the files at `opened`, whose bytes `files` holds
// (nothing for one that cannot be read), against the reference: the same
// messages in the same order, and the same merged text written, with a
// companion entry of exactly those bytes.
void CheckStreamingMerge(const ScratchFolder& folder, const std::vector<FileBytes>& files,
                         const std::vector<std::string>& opened, bool refusePartlyMerged) {
  reference::ReferenceMerge expected(refusePartlyMerged);
  std::vector<Shown> expectedMessages;
  std::int64_t expectedRefused = 0;
  for (std::size_t i = 0; i < opened.size(); ++i) {
    const reference::OpenOutcome outcome = files[i] ? expected.Open(*files[i]) : expected.OpenUnreadable();
    if (!outcome.message.empty()) expectedMessages.push_back({outcome.isError, outcome.message, opened[i]});
    if (!outcome.remark.empty()) expectedMessages.push_back({false, outcome.remark, opened[i]});
    expectedRefused += outcome.taken ? 0 : 1;
  }

  RecordingMessages messages;
  std::int64_t refused = -1;
  const std::string output = folder.OutputPath();
  ConsoleEditor editor;
  const bool saved = SaveWithCompanion(
      output,
      [&](MergeOutput& into) {
        StreamingMerge merge(messages, into);
        merge.RefusePartlyMergedFiles(refusePartlyMerged);
        refused = merge.OpenAll(opened);
        if (expected.OpenCount() == 0) return std::optional<std::uint32_t>();
        return std::optional(merge.Finish());
      },
      editor, messages);
  ExpectSame("streaming: files refused", refused, expectedRefused);
  ExpectSame("streaming: messages shown", static_cast<std::int64_t>(messages.shown.size()),
             static_cast<std::int64_t>(expectedMessages.size()));
  for (std::size_t i = 0; i < expectedMessages.size(); ++i) {
    ExpectSame("streaming: message", messages.shown[i].text, expectedMessages[i].text);
    ExpectSame("streaming: message is an error", messages.shown[i].error, expectedMessages[i].error);
    ExpectSame("streaming: message path", messages.shown[i].path, expectedMessages[i].path);
  }
  if (expected.OpenCount() == 0) return;
  ExpectSame("streaming: saved", saved, true);
  const auto read = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  ExpectSame("streaming: merged text", read(output), expected.MergedText());
  ExpectSame("streaming: companion",  read(CompanionPath(output)),
             CompanionDocument(CompanionFileName(reference::JoinLines(expected.MergedText())),
                               CrcText(reference::Crc32(0, expected.MergedText()))));
}

}  // namespace
}  // namespace tessarine::fuzz

using namespace tessarine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  const std::vector<fuzz::FileBytes> files =
      fuzz::PlanFiles(std::string_view(reinterpret_cast<const char*>(data), size));

  fuzz::ProductJob oneByOne;
  reference::ReferenceMerge expected;
  std::vector<std::string> opened;
  std::vector<fuzz::FileBytes> openedBytes;
  std::vector<reference::OpenOutcome> outcomes;
  std::string referencePath;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path = files[i] ? folder.Write(i, *files[i]) : folder.UnreadablePath();
    const std::size_t shownBefore = oneByOne.messages.shown.size();
    const bool hadReference = expected.OpenCount() != 0;
    const reference::OpenOutcome outcome = files[i] ? expected.Open(*files[i]) : expected.OpenUnreadable();
    const bool taken = oneByOne.job.Open(path);
    if (!hadReference && outcome.taken) referencePath = path;

    fuzz::ExpectSame("file taken", taken, outcome.taken);
    const auto shown = static_cast<std::int64_t>(oneByOne.messages.shown.size() - shownBefore);
    fuzz::ExpectSame("messages shown", shown, (outcome.message.empty() ? 0 : 1) + (outcome.remark.empty() ? 0 : 1));
    if (!outcome.message.empty()) fuzz::ExpectSameMessage(oneByOne.messages.shown[shownBefore], outcome, path);
    if (!outcome.remark.empty()) fuzz::ExpectSameRemark(oneByOne.messages.shown.back(), outcome, path);
    fuzz::ExpectSameState(oneByOne, expected, referencePath);
    opened.push_back(path);
    openedBytes.push_back(files[i]);
    outcomes.push_back(outcome);
  }

  // The same files in one batch: the state carried between merges must not
  // depend on the editor being updated after each.
  fuzz::ProductJob batch;
  std::int64_t refused = 0;
  for (const reference::OpenOutcome& outcome : outcomes) refused += outcome.taken ? 0 : 1;
  fuzz::ExpectSame("files refused in a batch", batch.job.OpenAll(opened), refused);
  fuzz::ExpectSameState(batch, expected, referencePath);

  // The command line's streaming merge of the same files, with either
  // policy for files some of whose records were merged before.
  fuzz::CheckStreamingMerge(folder, openedBytes, opened, false);
  fuzz::CheckStreamingMerge(folder, openedBytes, opened, true);
  return 0;
}
