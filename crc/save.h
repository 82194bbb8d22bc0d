// The save command's write: the editor's text, when it is a declaration.
#pragma once

#include <string>

#include "merge/services.h"

namespace tessarine {

// Writes the editor's whole text to `path`, exactly, when it is a
// declaration (the markers an opened file must have). Anything else, such
// as the companion document the editor shows after a save, is not written
// over the declaration: the message "编辑器中的内容不是有效的申报文件，未保存！"
// says what is missing and the result is false. Throws FileError when the
// write fails, and what GetText throws.
bool SaveDeclaration(const std::string& path, EditorText& editor, MessageSink& messages);

}  // namespace tessarine
