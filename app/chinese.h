// The window speaks Chinese: Qt's own dialogs through Qt's translation, and
// the logic's reasons worded here from their data.
#pragma once

#include <QString>
#include <QStringList>

#include "merge/reason.h"

class QCoreApplication;

namespace tessarine {

struct DeclarationReview;

// Installs Qt's Chinese translation of its own texts (file dialogs, context
// menus) from Qt's translations folder, or from a "translations" folder
// beside the program. Returns whether one was found.
bool InstallQtChineseTranslation(QCoreApplication& application);

// A file's name as the window shows it.
QString ShownFileName(const std::string& path);

// `reason` in Chinese; empty for no reason. The system's own reason for a
// failed call comes in the words the system gives in the user's language.
QString Chinese(const Reason& reason);

// What keeps `found`, a declaration, from passing the check, a line each: an
// encoding other than GBK, empty keys, a count that disagrees, repeated
// records.
QStringList ChineseFindings(const DeclarationReview& found);

}  // namespace tessarine
