// The editor's find command without the widget: where a text occurs next
// from a selection, forwards or backwards, going on round the text's ends.
#pragma once

#include <optional>

#include "app/editor/gbk_document.h"

namespace tessarine {

// The occurrence of `needle` in `document` after `selection` (from its
// end), or with `backwards` before it (from its start); past an end of the
// text, from the other end. Nothing when the text holds none.
std::optional<GbkDocument::Span> FindRound(const GbkDocument& document, const EncodedText& needle,
                                           GbkDocument::Span selection, bool backwards);

}  // namespace tessarine
