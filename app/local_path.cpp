#include "app/local_path.h"

#include <QFile>
#include <QUrl>

#include "files/file_error.h"

namespace tessarine {

namespace {

bool RoundTrips(const QString& text) { return QFile::decodeName(QFile::encodeName(text)) == text; }

// The first character of `path` that the local code page cannot hold.
QString FirstUnheldCharacter(const QString& path) {
  for (qsizetype at = 0; at < path.size();) {
    const qsizetype length = path.at(at).isHighSurrogate() && at + 1 < path.size() ? 2 : 1;
    const QString character = path.mid(at, length);
    if (!RoundTrips(character) || character == QChar::ReplacementCharacter) return character;
    at += length;
  }
  return {};
}

}  // namespace

std::string LocalPath(const QString& path) {
  const QByteArray local = QFile::encodeName(path);
  // U+FFFD stands where a name's bytes were no text: such a name would reach
  // the system as the bytes of U+FFFD, another name.
  if (QFile::decodeName(local) != path || path.contains(QChar::ReplacementCharacter)) {
    throw FileError(FileFault{.operation = FileOperation::kUseName, .path = path.toStdString(),
                              .problem = FileProblem::kNameNotHeld, .detail = FirstUnheldCharacter(path).toStdString()});
  }
  return local.toStdString();
}

// The names given on Windows are UTF-8, and a drive's URL path starts
// "/C:"; elsewhere they are the system's bytes.
#ifdef Q_OS_WIN
std::string LocalPathOfGivenName(const std::string& given) {
  return LocalPath(QString::fromUtf8(given.data(), static_cast<qsizetype>(given.size())));
}

std::string GivenNameOfUrl(const QUrl& url) { return url.toLocalFile().toStdString(); }
#else
std::string LocalPathOfGivenName(const std::string& given) { return given; }

std::string GivenNameOfUrl(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}
#endif

}  // namespace tessarine
