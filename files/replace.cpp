#include "files/replace.h"

#include <random>

#include "files/faults.h"
#include "files/staged_file.h"
#include "files/system.h"

namespace tessarine {

namespace {

using platform::StagedFile;

// The declaration a pair replacement replaces, kept under a temporary name
// until the new pair is in place, so that it can be put back if the
// companion cannot be. It is kept by a second link where the file system has
// them, so the declaration's name never goes missing; elsewhere (FAT) it is
// moved aside.
class KeptDeclaration {
 public:
  KeptDeclaration(const std::string& target, const std::string& path)
      : target_(target), kept_(platform::Sibling(target, platform::TemporaryName())) {
    if (platform::LinkFile(target_, kept_) == 0) return;
    const int code = platform::RenameFile(target_, kept_);
    if (code == 0) return;
    kept_.clear();
    if (!platform::IsMissing(code)) {
      ThrowSystemFault(FileOperation::kReplace, path, code);
    }
  }
  // The kept name goes: after success, the old declaration with it.
  ~KeptDeclaration() {
    if (!kept_.empty()) platform::RemoveFile(kept_);
  }
  KeptDeclaration(const KeptDeclaration&) = delete;
  KeptDeclaration& operator=(const KeptDeclaration&) = delete;

  // Puts the old declaration back in its place, or removes the new one when
  // there was none; best effort, on the way to reporting a failure.
  void PutBack() {
    if (kept_.empty()) {
      platform::RemoveFile(target_);
    } else {
      platform::RenameFile(kept_, target_);
    }
  }

 private:
  std::string target_;
  std::string kept_;  // empty when there was no declaration
};

}  // namespace

namespace platform {

std::string TemporaryName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = ".tessarine-";
  for (int i = 0; i < 12; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace platform

struct FileReplacement::Impl {
  explicit Impl(const std::string& path) : file(path) {}
  StagedFile file;
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>(path)) {}
FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view bytes) { impl_->file.Write(bytes); }

void FileReplacement::Commit() {
  impl_->file.Finish();
  impl_->file.Place();
  impl_->file.SyncFolder();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileReplacement file(path);
  file.Write(bytes);
  file.Commit();
}

struct PairReplacement::Impl {
  Impl(const std::string& declarationPath, const std::string& companionPath)
      : declaration(declarationPath), companion(companionPath) {}
  StagedFile declaration;
  StagedFile companion;
};

PairReplacement::PairReplacement(const std::string& declarationPath, const std::string& companionPath)
    : impl_(std::make_unique<Impl>(declarationPath, companionPath)) {}
PairReplacement::~PairReplacement() = default;

void PairReplacement::WriteDeclaration(std::string_view bytes) { impl_->declaration.Write(bytes); }

std::uint64_t PairReplacement::DeclarationSize() const { return impl_->declaration.Size(); }

void PairReplacement::WriteDeclarationAt(std::uint64_t offset, std::string_view bytes) {
  impl_->declaration.WriteAt(offset, bytes);
}

std::size_t PairReplacement::ReadDeclarationAt(std::uint64_t offset, char* into, std::size_t size) {
  return impl_->declaration.ReadAt(offset, into, size);
}

void PairReplacement::TruncateDeclaration(std::uint64_t size) { impl_->declaration.Truncate(size); }

void PairReplacement::Commit(std::string_view companion) {
  StagedFile& declarationFile = impl_->declaration;
  StagedFile& companionFile = impl_->companion;
  companionFile.Write(companion);
  declarationFile.Finish();
  companionFile.Finish();
  {
    const platform::PairLock lock(declarationFile);
    KeptDeclaration old(declarationFile.Target(), declarationFile.Path());
    try {
      declarationFile.Place();
      companionFile.Place();
    } catch (const FileError&) {
      old.PutBack();
      throw;
    }
  }
  declarationFile.SyncFolder();
  companionFile.SyncFolder();
}

}  // namespace tessarine
