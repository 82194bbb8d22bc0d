#include "cli/console_services.h"

#include "cli/console.h"
#include "merge/byte_buffer.h"
#include "merge/local_path.h"

namespace tessarine {

void ConsoleEditor::SetText(std::string_view text) { text_ = CopyBytes(text); }

void ConsoleEditor::AddLine(std::string_view line) {
  text_ += line;
  text_ += "\r\n";
}

void ConsoleMessages::ShowError(const Message& message) {
  std::string line = ShownPath(message.path);
  if (!line.empty()) line += ": ";
  line += NoticeText(message);
  if (const std::string reason = English(message.reason); !reason.empty()) {
    line += " (";
    line += reason;
    line += ")";
  }
  line += '\n';
  WriteConsoleText(stream_, line);
  std::fflush(stream_);
}

void ConsoleMessages::ShowInformation(const Message& message) { ShowError(message); }

}  // namespace tessarine
