#include "app/window_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace tessarine {
namespace {

const QString kOpenFolderKey = QStringLiteral("OpenDialog/Folder");

QString SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tessarine.ini");
}

}  // namespace

QString StoredOpenFolder() {
  return QSettings(SettingsFile(), QSettings::IniFormat).value(kOpenFolderKey).toString();
}

// A folder that cannot be stored is only not suggested next time: nothing
// to trouble the clerk with.
void StoreOpenFolder(const QString& folder) {
  QSettings(SettingsFile(), QSettings::IniFormat).setValue(kOpenFolderKey, folder);
}

}  // namespace tessarine
