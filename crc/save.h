// The save command: a declaration and its CRC companion, written as one unit.
#pragma once

#include <string>
#include <string_view>

#include <cstdint>
#include <functional>
#include <optional>

#include "merge/merge_output.h"
#include "merge/services.h"

namespace tessarine {

// Writes a declaration into `output` and returns the CRC-32 of its bytes;
// nothing when there is none to save. Throws what the output throws.
using DeclarationWriter = std::function<std::optional<std::uint32_t>(MergeOutput& output)>;

// Saves the declaration that `write` writes to `path` and, beside it at
// CompanionPath(path), its companion, whose FILE NAME and CRC come from the
// bytes written (its keys read back from their start); both or neither.
// Once both are in place, the editor shows the companion document (built
// there line by line). When `write` returns nothing, nothing is saved and
// the result is false. When the files cannot be
// prepared, `write` still runs, into memory, so that whatever it shows
// comes first; then a companion that cannot be written is shown as
// "CRC文件保存失败！" with its reason and the result is false, and a
// declaration that cannot be written throws FileError. Either way the old
// files and the editor stay as they were.
bool SaveWithCompanion(const std::string& path, const DeclarationWriter& write, EditorText& editor,
                       MessageSink& messages);

// The window's save: the editor's whole text, when it is a declaration (the
// markers an opened file must have), saved with its companion as
// SaveWithCompanion does. Anything else, such as the companion document the
// editor shows after a save, is not written over the declaration:
// "编辑器中的内容不是有效的申报文件，未保存！" says what is missing and the
// result is false. Throws as SaveWithCompanion does, and what GetText throws.
bool SaveDeclaration(const std::string& path, EditorText& editor, MessageSink& messages);

}  // namespace tessarine
