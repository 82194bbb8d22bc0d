#include "cli/console_services.h"

#include <variant>

#include "cli/console.h"
#include "cli/wording.h"
#include "merge/byte_buffer.h"
#include "files/file_error.h"

namespace tessarine {

void ConsoleEditor::SetText(std::string_view text) { text_ = CopyBytes(text); }

void ConsoleEditor::AddLine(std::string_view line) {
  text_ += line;
  text_ += "\r\n";
}

// "PATH: TEXT (REASON)", with "warning: " before the text of a warning.
void ConsoleMessages::Write(const Message& message, bool warning) {
  if (std::holds_alternative<FileFault>(message.reason)) reportedFileFault_ = true;
  std::string line = ShownName(message.path);
  if (!line.empty()) line += ": ";
  const Language language = MessageLanguage();
  if (warning) line += WarningWording(language);
  line += NoticeWording(message, language);
  if (const std::string reason = ReasonWording(message.reason, language); !reason.empty() && !SaysFileIsMissing(message)) {
    line += " (";
    line += reason;
    line += ")";
  }
  line += '\n';
  WriteConsoleText(stream_, line);
  std::fflush(stream_);
}

void ConsoleMessages::ShowError(const Message& message) { Write(message, false); }

// A file taken with a remark is a warning; a file that could not be read is
// as much a refusal as any error.
void ConsoleMessages::ShowInformation(const Message& message) {
  if (message.notice == Notice::kSomeAlreadyMerged) skippedRecords_ += message.count;
  Write(message, message.notice == Notice::kSomeAlreadyMerged || message.notice == Notice::kInvoicesMergedBefore);
}

}  // namespace tessarine
