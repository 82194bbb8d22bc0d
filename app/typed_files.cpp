#include "app/typed_files.h"

#include "app/file_filters.h"

namespace tessarine {

namespace {

// A typed name as the dialog takes it: "~" for the home folder where names
// are written so, a name without a suffix given `suffix` unless it names a
// folder, and a relative name taken in `folder`.
QString TypedFile(QString name, const QDir& folder, const QString& suffix) {
#ifdef Q_OS_UNIX
  if (!folder.exists(name) && (name == u'~' || name.startsWith(QStringLiteral("~/")))) {
    name.replace(0, 1, QDir::homePath());
  }
#endif
  return WithDefaultSuffix(folder.absoluteFilePath(name), suffix);
}

}  // namespace

QStringList TypedFiles(const QString& text, const QDir& folder, const QString& suffix) {
  if (!text.contains(u'"')) return {TypedFile(text, folder, suffix)};
  // Quoted names, one after another: every second piece between quotes.
  const QStringList pieces = text.split(u'"');
  QStringList files;
  for (qsizetype i = 1; i < pieces.size(); i += 2) {
    if (!pieces[i].isEmpty()) files << TypedFile(pieces[i], folder, suffix);
  }
  return files;
}

}  // namespace tessarine
