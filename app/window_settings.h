// What the window keeps between runs, in a small INI file in the user's
// configuration folder.
#pragma once

#include <QString>

namespace tessarine {

// The folder the open dialog took files from last, in this run or an
// earlier one; empty when it never did.
QString StoredOpenFolder();
void StoreOpenFolder(const QString& folder);

}  // namespace tessarine
