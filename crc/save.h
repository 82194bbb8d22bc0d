// The save command: a declaration and its CRC companion, written as one unit.
#pragma once

#include <string>
#include <string_view>

#include "crc/declaration_bytes.h"
#include "merge/services.h"

namespace tessarine {

// Writes the declaration that `bytes` makes to `path` and, beside it at
// CompanionPath(path), its companion, whose FILE NAME and CRC come from the
// same bytes; both or neither. Once both are in place, the editor shows the
// companion document (built there line by line). A companion that cannot be
// written is shown as "CRC文件保存失败！" with its reason and the result is
// false; a declaration that cannot be written throws FileError. Either way
// the old files and the editor stay as they were.
bool SaveWithCompanion(const std::string& path, const DeclarationBytes& bytes, EditorText& editor,
                       MessageSink& messages);

// The window's save: the editor's whole text, when it is a declaration (the
// markers an opened file must have), saved with its companion as
// SaveWithCompanion does. Anything else, such as the companion document the
// editor shows after a save, is not written over the declaration:
// "编辑器中的内容不是有效的申报文件，未保存！" says what is missing and the
// result is false. Throws as SaveWithCompanion does, and what GetText throws.
bool SaveDeclaration(const std::string& path, EditorText& editor, MessageSink& messages);

}  // namespace tessarine
