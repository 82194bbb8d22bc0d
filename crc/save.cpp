#include "crc/save.h"

#include <optional>

#include "crc/companion.h"
#include "crc/crc32.h"
#include "merge/declaration_scan.h"
#include "files/replace.h"
#include "files/stop.h"

namespace tessarine {

namespace {

// The declaration's staging file as the writer's output.
class StagedDeclaration final : public MergeOutput {
 public:
  explicit StagedDeclaration(PairReplacement& pair) : pair_(pair) {}
  void Append(std::string_view bytes) override { pair_.WriteDeclaration(bytes); }
  void WriteAt(std::uint64_t offset, std::string_view bytes) override { pair_.WriteDeclarationAt(offset, bytes); }
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    return pair_.ReadDeclarationAt(offset, into, size);
  }
  void Truncate(std::uint64_t size) override { pair_.TruncateDeclaration(size); }

 private:
  PairReplacement& pair_;
};

// The companion entry of the bytes in the declaration's staging file, whose
// CRC-32 is `crc`: the keys are read back from its start.
CompanionEntry EntryOfStaged(PairReplacement& pair, std::uint32_t crc) {
  constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  CompanionEntryBuilder entry;
  std::string block(kBlockBytes, '\0');
  for (std::uint64_t offset = 0; !entry.KeysSettled();) {
    const std::size_t n = pair.ReadDeclarationAt(offset, block.data(), block.size());
    if (n == 0) break;
    entry.Feed(std::string_view(block.data(), n));
    offset += n;
  }
  return entry.Finish(crc);
}

}  // namespace

bool SaveWithCompanion(const std::string& path, const DeclarationWriter& write, EditorText& editor,
                       MessageSink& messages) {
  CompanionEntry known;
  PairCommit committed;
  const std::string companionPath = CompanionPath(path);
  try {
    // Both files are prepared first: a companion that cannot be written is
    // known before a byte of the declaration is.
    std::optional<PairReplacement> pair;
    try {
      pair.emplace(path, companionPath);
    } catch (const FileError&) {
      StringOutput scratch;
      if (!write(scratch)) return false;
      throw;
    }
    StagedDeclaration declaration(*pair);
    const std::optional<std::uint32_t> crc = write(declaration);
    if (!crc) return false;
    if (pair->Recovered() != PairRecovery::kNothing) {
      messages.ShowInformation(Message{RecoveryNotice(pair->Recovered()), path});
    }
    known = EntryOfStaged(*pair, *crc);
    committed = pair->Commit(CompanionDocument(known.fileName, known.crcText));
  } catch (const FileError& e) {
    if (e.Fault().path != companionPath) throw;
    messages.ShowError(Message{Notice::kCrcSaveFailed, path, e.Fault()});
    return false;
  }
  // Saved: a stop asked for now comes too late, and the editor shows what was.
  const UnstoppableScope saved;
  editor.Clear();
  for (const std::string& line : CompanionLines(known.fileName, known.crcText)) editor.AddLine(line);
  if (committed.unconfirmed) messages.ShowError(Message{Notice::kSavedNotConfirmed, path, *committed.unconfirmed});
  return !committed.unconfirmed;
}

bool SaveDeclaration(const std::string& path, EditorText& editor, MessageSink& messages) {
  const std::string_view text = editor.GetText();
  if (std::optional<MarkerFault> fault = DeclarationFault(text)) {
    messages.ShowError(Message{Notice::kEditorNotADeclaration, path, *fault});
    return false;
  }
  return SaveWithCompanion(
      path,
      [text](MergeOutput& output) {
        ConsumeInPieces(text, [&output](std::string_view piece) { output.Append(piece); });
        return std::optional(Crc32(0, text));
      },
      editor, messages);
}

}  // namespace tessarine
