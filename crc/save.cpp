#include "crc/save.h"

#include "merge/file_io.h"
#include "merge/merge_job.h"
#include "merge/messages.h"

namespace tessarine {

bool SaveDeclaration(const std::string& path, EditorText& editor, MessageSink& messages) {
  const std::string_view text = editor.GetText();
  if (const std::string fault = DeclarationFault(text); !fault.empty()) {
    messages.ShowError(kEditorNotADeclaration, path, fault);
    return false;
  }
  WriteWholeFile(path, text);
  return true;
}

}  // namespace tessarine
