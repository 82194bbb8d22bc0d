#include "merge/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "merge/byte_buffer.h"
#include "merge/local_path.h"

#ifdef Q_OS_UNIX
#include "merge/mapped_window.h"
#endif

namespace tessarine {

namespace {

QString ToQtPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromRawData(path.data(), static_cast<qsizetype>(path.size())));
}

// QFile keeps no system error code, but errno still holds it.
[[noreturn]] void Fail(FileOperation operation, const std::string& path, int error = errno) {
  throw FileError(FileFault{.operation = operation, .path = path, .systemCode = error});
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

void ReadWholeFile(const std::string& path, std::string& bytes) {
  QFile file(ToQtPath(path));
  if (!file.open(QIODevice::ReadOnly)) Fail(FileOperation::kOpen, path);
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
    if (n < 0) Fail(FileOperation::kRead, path);
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
}

namespace {

// Unbuffered: each block read goes from the system straight into the
// reader's buffer.
void OpenForBlocks(QFile& file, const std::string& path) {
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail(FileOperation::kOpen, path);
}

// Hands the rest of the open `file` to `consume` in blocks, to its real end.
void ConsumeBlocks(QFile& file, const std::string& path, std::size_t blockSize,
                   const std::function<void(std::string_view)>& consume) {
  // Left unfilled: only what a read writes is touched, so a small file
  // costs no fresh pages beyond its own bytes.
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  for (;;) {
    const qint64 n = file.read(block.get(), static_cast<qint64>(blockSize));
    if (n < 0) Fail(FileOperation::kRead, path);
    if (n == 0) return;
    consume(std::string_view(block.get(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

void ReadMapped(const std::string& path, const std::function<void(std::string_view)>& consume) {
  // Windows large enough that mapping them costs little beside reading them.
  constexpr auto kWindowBytes = static_cast<qint64>(kMappedWindowBytes);
  // What cannot be mapped is read in blocks as large as cat's.
  constexpr std::size_t kBlockBytes = std::size_t{128} << 10;

  QFile file(ToQtPath(path));
  OpenForBlocks(file, path);
#ifdef Q_OS_UNIX
  // Pipes and devices are not mapped, and files under /proc report no size.
  const qint64 size = file.isSequential() ? 0 : file.size();
  qint64 mapped = 0;
  while (mapped < size) {
    const qint64 length = std::min(kWindowBytes, size - mapped);
    MappedWindow window(file.handle(), static_cast<std::uint64_t>(mapped), static_cast<std::size_t>(length));
    if (!window.Mapped()) break;
    if (window.Read(consume)) throw FileError(FileFault{.operation = FileOperation::kRead, .path = path, .problem = FileProblem::kShrank});
    mapped += length;
  }
  // A file that could not be mapped, or that grew, is read on from there.
  if (mapped > 0 && !file.seek(mapped)) Fail(FileOperation::kRead, path);
#endif
  ConsumeBlocks(file, path, kBlockBytes, consume);
}

FileReplacement::FileReplacement(const std::string& path)
    : path_(path), file_(std::make_unique<QSaveFile>(ToQtPath(path))) {
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    // QSaveFile refuses a folder before the system is asked.
    Fail(FileOperation::kCreate, path_, QFileInfo(file_->fileName()).isDir() ? EISDIR : errno);
  }
}

FileReplacement::~FileReplacement() = default;  // QSaveFile drops an uncommitted file

void FileReplacement::Write(std::string_view bytes) {
  const qint64 written = file_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) {
    // QSaveFile does not keep the system's reason for a failed write, but
    // errno still holds it.
    const int error = errno;
    file_->cancelWriting();
    Fail(FileOperation::kWrite, path_, error);
  }
}

void FileReplacement::Commit() {
  if (!file_->commit()) Fail(FileOperation::kWrite, path_);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileReplacement file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace tessarine
