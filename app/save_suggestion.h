// The file the save dialog suggests before the first save.
#pragma once

#include <QString>
#include <string_view>

namespace tessarine {

// In the folder of `firstOpened`, `recordedName`: the name the companion
// will record as FILE NAME for the declaration (CompanionEntryBuilder's);
// `firstOpened` itself where that is no usable file name.
QString FirstSaveSuggestion(const QString& firstOpened, std::string_view recordedName);

}  // namespace tessarine
