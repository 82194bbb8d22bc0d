#include "cli/console_services.h"

#include "cli/console.h"
#include "merge/byte_buffer.h"
#include "files/file_error.h"

namespace tessarine {

void ConsoleEditor::SetText(std::string_view text) { text_ = CopyBytes(text); }

void ConsoleEditor::AddLine(std::string_view line) {
  text_ += line;
  text_ += "\r\n";
}

namespace {

// The notices of a save's commit and recovery, which the command line words
// in English; every other in the program's own Chinese.
std::string TextOf(const Message& message) {
  switch (message.notice) {
    case Notice::kSavedNotConfirmed:
      return "saved, but the system could not confirm it is on disk";
    case Notice::kInterruptedSaveFinished:
      return "a save of this declaration and its companion was interrupted; it is finished now";
    case Notice::kInterruptedSaveUndone:
      return "a save of this declaration and its companion was interrupted; what it left is removed, "
             "the pair is as it was";
    default:
      return NoticeText(message);
  }
}

// "PATH: TEXT (REASON)", with "warning: " before the text of a warning.
void WriteMessage(std::FILE* stream, const Message& message, bool warning) {
  std::string line = ShownName(message.path);
  if (!line.empty()) line += ": ";
  if (warning) line += "warning: ";
  line += TextOf(message);
  if (const std::string reason = English(message.reason); !reason.empty()) {
    line += " (";
    line += reason;
    line += ")";
  }
  line += '\n';
  WriteConsoleText(stream, line);
  std::fflush(stream);
}

}  // namespace

void ConsoleMessages::ShowError(const Message& message) { WriteMessage(stream_, message, false); }

// A file taken with a remark is a warning; a file that could not be read is
// as much a refusal as any error.
void ConsoleMessages::ShowInformation(const Message& message) {
  WriteMessage(stream_, message,
               message.notice == Notice::kSomeAlreadyMerged || message.notice == Notice::kInvoicesMergedBefore);
}

}  // namespace tessarine
