// The file the save dialog suggests before the first save.
#pragma once

#include <QString>
#include <string_view>

namespace tessarine {

// In the folder of `firstOpened`, the name the companion will record as
// FILE NAME for `declaration` (its keys as the saved file is read back);
// `firstOpened` itself where that name is no usable file name.
QString FirstSaveSuggestion(const QString& firstOpened, std::string_view declaration);

}  // namespace tessarine
