// What the editor puts on the clipboard: the text, for any program, and
// beside it the bytes themselves under a type of the editor's own, so that a
// paste into the editor gives back bytes that are not GBK exactly.
#pragma once

#include <QString>
#include <memory>

#include "app/editor/gbk_table.h"

class QMimeData;

namespace tessarine {

// `text` as plain text, and `bytes` with the typed characters that GBK
// cannot encode under the editor's own type.
std::unique_ptr<QMimeData> ClipboardData(const EncodedText& bytes, const QString& text);

// What pasting `data` inserts: the bytes the editor put there, or else the
// plain text in GBK.
EncodedText PastedText(const QMimeData& data);

// Whether `data` holds anything to paste.
bool HoldsPastableText(const QMimeData& data);

}  // namespace tessarine
