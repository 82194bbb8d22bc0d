#include "app/local_path.h"

#include <QFile>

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

}  // namespace tessarine
