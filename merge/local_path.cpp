#include "merge/local_path.h"

#include <QFile>

#include "files/read.h"
#include "files/replace.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

PathRules SystemRules() {
#ifdef Q_OS_WIN
  PathRules rules{PathRules::Characters::kSingleByte, {}, "/\\"};
  CPINFO info;
  if (GetACP() == CP_UTF8) {
    rules.characters = PathRules::Characters::kUtf8;
  } else if (GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2) {
    rules.characters = PathRules::Characters::kDoubleByte;
    // Pairs of first and last lead byte, ended by a zero pair.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte) rules.leadBytes.set(byte);
    }
  }
  return rules;
#else
  return {PathRules::Characters::kUtf8, {}, "/"};
#endif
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

const PathRules& PathRules::System() {
  static const PathRules rules = SystemRules();
  return rules;
}

std::size_t PathRules::CharacterLength(std::string_view text) const {
  switch (characters) {
    case Characters::kDoubleByte:
      return leadBytes[static_cast<unsigned char>(text[0])] && text.size() > 1 ? 2 : 1;
    case Characters::kUtf8: {
      std::size_t length = 1;
      while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
      return length;
    }
    case Characters::kSingleByte:
      break;
  }
  return 1;
}

}  // namespace tessarine
