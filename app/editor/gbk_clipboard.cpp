/*
 * Carries editor text over the clipboard as a private stream beside the plain text. Pasting tries
 * the stream first and encodes the plain text when the stream is absent or malformed. Serialize
 * and Deserialize must agree on field order, integer widths and stream version.
 */
#include "app/editor/gbk_clipboard.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <optional>

namespace tessarine {
namespace {

const QString kBytesType = QStringLiteral("application/x-tessarine-gbk");
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

QByteArray Serialize(const EncodedText& text) {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out << QByteArray::fromStdString(text.bytes) << static_cast<quint64>(text.foreign.size());
  for (const ForeignChar& c : text.foreign) out << static_cast<quint64>(c.pos) << static_cast<quint32>(c.code);
  return data;
}

// Another program may have put anything under the type: what does not read
// back as the editor wrote it is not taken.
std::optional<EncodedText> Deserialize(const QByteArray& data) {
  QDataStream in(data);
  in.setVersion(kStreamVersion);
  QByteArray bytes;
  quint64 count = 0;
  in >> bytes >> count;
  // Each foreign character takes a byte of its own, so a larger count is false; refusing it here
  // also keeps reserve from asking for a huge block.
  if (in.status() != QDataStream::Ok || count > static_cast<quint64>(bytes.size())) return std::nullopt;
  EncodedText text{bytes.toStdString(), {}};
  text.foreign.reserve(static_cast<std::size_t>(count));
  for (quint64 i = 0; i < count; ++i) {
    quint64 pos = 0;
    quint32 code = 0;
    in >> pos >> code;
    const bool ordered = text.foreign.empty() || pos > text.foreign.back().pos;
    // Positions must rise strictly and fall on a '?', the byte that holds a foreign character's
    // place: in "a?b" only position 1 passes.
    if (in.status() != QDataStream::Ok || !ordered || pos >= text.bytes.size() || text.bytes[pos] != '?') {
      return std::nullopt;
    }
    text.foreign.push_back({static_cast<std::size_t>(pos), code});
  }
  if (!in.atEnd()) return std::nullopt;
  return text;
}

}  // namespace

std::unique_ptr<QMimeData> ClipboardData(const EncodedText& bytes, const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  data->setData(kBytesType, Serialize(bytes));
  return data;
}

EncodedText PastedText(const QMimeData& data) {
  if (data.hasFormat(kBytesType)) {
    if (auto bytes = Deserialize(data.data(kBytesType))) return std::move(*bytes);
  }
  return EncodeGbk(data.text());
}

bool HoldsPastableText(const QMimeData& data) { return data.hasFormat(kBytesType) || !data.text().isEmpty(); }

}  // namespace tessarine
