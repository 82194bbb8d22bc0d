// The names typed into the file name field of Qt's open dialog, as the
// dialog itself reads them. Qt's dialog leaves names of files that do not
// exist out of its selection; these are taken from the field, so that each
// gets its message.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace tessarine {

// The files that `text` names, in its order: one name, or names each in
// double quotes; a relative name is taken in `folder`, and a name without a
// suffix gets `suffix`.
QStringList TypedFiles(const QString& text, const QDir& folder, const QString& suffix);

}  // namespace tessarine
