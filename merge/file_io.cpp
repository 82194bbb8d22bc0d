#include "merge/file_io.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>

#include "merge/byte_buffer.h"

namespace tessarine {

namespace {

QString ToQtPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromRawData(path.data(), static_cast<qsizetype>(path.size())));
}

[[noreturn]] void Fail(const char* what, const std::string& path, const QString& reason) {
  throw FileError(std::string(what) + " " + path + ": " + reason.toStdString());
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

void ReadWholeFile(const std::string& path, std::string& bytes) {
  QFile file(ToQtPath(path));
  if (!file.open(QIODevice::ReadOnly)) Fail("Cannot open file", path, file.errorString());
  // Sized once from the file, but read to the end whatever the size turns
  // out to be: the file may grow or shrink while it is read.
  bytes.clear();
  std::size_t used = 0;
  ReserveBytes(bytes, static_cast<std::size_t>(std::max<qint64>(file.size(), 0)) + 1);
  bytes.resize(bytes.capacity());
  for (;;) {
    if (used == bytes.size()) {
      ReserveBytes(bytes, bytes.size() * 2);
      bytes.resize(bytes.capacity());
    }
    const qint64 n = file.read(bytes.data() + used, static_cast<qint64>(bytes.size() - used));
    if (n < 0) Fail("Cannot read file", path, file.errorString());
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
}

void ReadInBlocks(const std::string& path, std::size_t blockSize,
                  const std::function<void(std::string_view)>& consume) {
  QFile file(ToQtPath(path));
  // Unbuffered: each block goes from the system straight into `block`.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    Fail("Cannot open file", path, file.errorString());
  }
  // Left unfilled: only what a read writes is touched, so a small file
  // costs no fresh pages beyond its own bytes.
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  for (;;) {
    const qint64 n = file.read(block.get(), static_cast<qint64>(blockSize));
    if (n < 0) Fail("Cannot read file", path, file.errorString());
    if (n == 0) return;
    consume(std::string_view(block.get(), static_cast<std::size_t>(n)));
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  QSaveFile file(ToQtPath(path));
  if (!file.open(QIODevice::WriteOnly)) Fail("Cannot create file", path, file.errorString());
  errno = 0;
  const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) {
    // QSaveFile does not keep the system's reason for a failed write, but
    // errno still holds it.
    const int error = errno;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    file.cancelWriting();
    Fail("Stream write error on", path, reason);
  }
  if (!file.commit()) Fail("Stream write error on", path, file.errorString());
}

}  // namespace tessarine
