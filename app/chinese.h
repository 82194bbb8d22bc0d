// The window speaks Chinese: Qt's own dialogs through Qt's translation, and
// the reasons the logic gives (in English, as the command line prints them)
// through a table of their phrasings.
#pragma once

#include <QString>
#include <string_view>

class QCoreApplication;

namespace tessarine {

// Installs Qt's Chinese translation of its own texts (file dialogs, context
// menus) from Qt's translations folder, or from a "translations" folder
// beside the program. Returns whether one was found.
bool InstallQtChineseTranslation(QCoreApplication& application);

// `reason` in Chinese where it is one of the logic's phrasings; anything
// else (the system's own reason, say) unchanged.
QString ChineseReason(std::string_view reason);

}  // namespace tessarine
