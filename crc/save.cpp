#include "crc/save.h"

#include "crc/companion.h"
#include "merge/declaration_scan.h"
#include "files/replace.h"
#include "files/stop.h"

namespace tessarine {

bool SaveWithCompanion(const std::string& path, const DeclarationBytes& bytes, EditorText& editor,
                       MessageSink& messages) {
  CompanionEntry known;
  PairCommit committed;
  const std::string companionPath = CompanionPath(path);
  try {
    // Both files are prepared first: a companion that cannot be written is
    // known before a byte of the declaration is.
    PairReplacement pair(path, companionPath);
    if (pair.Recovered() != PairRecovery::kNothing) messages.ShowInformation(Message{RecoveryNotice(pair.Recovered()), path});
    CompanionEntryBuilder entry;
    bytes([&](std::string_view piece) {
      pair.WriteDeclaration(piece);
      entry.Feed(piece);
    });
    known = entry.Finish();
    committed = pair.Commit(CompanionDocument(known.fileName, known.crcText));
  } catch (const FileError& e) {
    if (e.Fault().path != companionPath) throw;
    messages.ShowError(Message{Notice::kCrcSaveFailed, path, e.Fault()});
    return false;
  }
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
  return SaveWithCompanion(path, [text](const auto& write) { ConsumeInPieces(text, write); }, editor, messages);
}

}  // namespace tessarine
