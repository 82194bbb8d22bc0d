// Declaration text, GBK bytes, as Unicode for people to read. Qt decodes
// GBK through ICU; Qt for Windows is built without ICU, and there the
// system's code page 936, which is GBK, decodes instead.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace tessarine {

class GbkDecoder {
 public:
  // `bytes` as text. Bytes that make no GBK character never decode to one:
  // they give U+FFFD, or nothing when they end the text unfinished.
  QString Decode(QByteArrayView bytes);

#ifndef Q_OS_WIN
 private:
  QStringDecoder decoder_{"GBK", QStringConverter::Flag::Stateless};
#endif
};

}  // namespace tessarine
