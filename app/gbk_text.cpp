#include "app/gbk_text.h"

#include "merge/byte_rules.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tessarine {

QString GbkDecoder::Decode(QByteArrayView bytes) {
#ifdef Q_OS_WIN
  // A character at a time: bytes that make none give U+FFFD, as ICU's
  // decoder has it, instead of failing the whole text; a lead byte before a
  // byte that cannot follow it is one such, and the byte after it is read
  // on its own.
  QString text;
  text.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      text += QChar(lead);
      ++at;
      continue;
    }
    const bool pair = IsGbkLeadByte(lead) && at + 1 < bytes.size() &&
                      IsGbkTrailByte(static_cast<unsigned char>(bytes[at + 1]));
    const qsizetype length = pair ? 2 : 1;
    wchar_t unit = 0;
    const bool decoded =
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(length), &unit, 1) == 1;
    text += decoded ? QChar(unit) : QChar(QChar::ReplacementCharacter);
    at += length;
  }
  return text;
#else
  return decoder_.decode(bytes);
#endif
}

}  // namespace tessarine
