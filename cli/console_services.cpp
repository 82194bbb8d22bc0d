#include "cli/console_services.h"

#include "cli/console.h"
#include "merge/byte_buffer.h"
#include "merge/file_io.h"
#include "merge/local_path.h"

namespace tessarine {

void ConsoleEditor::SetText(std::string_view text) { text_ = CopyBytes(text); }

void ConsoleEditor::AddLine(std::string_view line) {
  text_ += line;
  text_ += "\r\n";
}

void ConsoleEditor::Save(const std::string& path) { WriteWholeFile(path, text_); }

void ConsoleMessages::ShowError(std::string_view text, std::string_view path,
                                std::string_view reason) {
  std::string line = ShownPath(path);
  if (!line.empty()) line += ": ";
  line += text;
  if (!reason.empty()) {
    line += " (";
    line += reason;
    line += ")";
  }
  line += '\n';
  WriteConsoleText(stream_, line);
  std::fflush(stream_);
}

void ConsoleMessages::ShowInformation(std::string_view text, std::string_view path,
                                      std::string_view reason) {
  ShowError(text, path, reason);
}

}  // namespace tessarine
