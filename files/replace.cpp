/*
 * Replaces a file, or a declaration and its companion together, by filling staging files and
 * renaming them over their targets at commit. FileReplacement drives one StagedFile through
 * Finish, Name, Place and SyncFolder, in that order. PairReplacement repairs leftovers first, then
 * holds two StagedFiles and has SwitchPair switch them under the pair's exclusive lock.
 * PairReading makes the same repair, then holds the lock shared while it lives.
 */
#include "files/replace.h"

#include "files/staged_file.h"

namespace tessarine {

namespace {

using platform::LockMode;
using platform::PairLock;
using platform::StagedFile;

// Stage names come from the links' targets, so savers arriving by different links meet at one
// name: a.h linking to gen/x.h stages as gen/.x.h.tessarine-new.
PairNames NamesOf(const std::string& declarationPath, const std::string& companionPath) {
  PairNames names;
  names.declarationPath = declarationPath;
  names.companionPath = companionPath;
  names.declaration = platform::FollowLinks(declarationPath);
  names.companion = platform::FollowLinks(companionPath);
  names.declarationStage = platform::StageName(names.declaration);
  names.companionStage = platform::StageName(names.companion);
  return names;
}

// Repairs the pair under its exclusive lock when a staging file of it is
// there; what was done.
PairRecovery Recover(const PairNames& names) {
  SaveSteps& steps = platform::SystemSteps();
  // Looking before locking spares a pair without staging files the wait for other holders.
  if (!HasStagingFiles(steps, names)) return PairRecovery::kNothing;
  const PairLock lock(names.declaration, names.declarationPath, LockMode::kExclusive);
  return RecoverPair(steps, names);
}

}  // namespace

struct FileReplacement::Impl {
  explicit Impl(const std::string& path) : file(path) {}
  StagedFile file;
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>(path)) {}
FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view bytes) { impl_->file.Write(bytes); }

void FileReplacement::Commit() {
  StagedFile& file = impl_->file;
  file.Finish();
  const platform::SwitchInProgress switching;
  file.Name();
  file.Place();
  // The rename is already done, so this error leaves the new file in place, not the old.
  if (const int code = file.SyncFolder(); code != 0) {
    throw FileError({.operation = FileOperation::kSync, .path = file.Path(), .systemCode = code});
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileReplacement file(path);
  file.Write(bytes);
  file.Commit();
}

// Members initialise in this order: Recover needs the names, and must run before the StagedFiles,
// which may remove or take the stage names it looks for.
struct PairReplacement::Impl {
  Impl(const std::string& declarationPath, const std::string& companionPath)
      : names(NamesOf(declarationPath, companionPath)),
        recovered(Recover(names)),
        declaration(declarationPath),
        companion(companionPath) {}
  PairNames names;
  PairRecovery recovered;
  // The declaration's staging file is made first and, being destroyed
  // last, removed last, as recovery expects.
  StagedFile declaration;
  StagedFile companion;
};

PairReplacement::PairReplacement(const std::string& declarationPath, const std::string& companionPath)
    : impl_(std::make_unique<Impl>(declarationPath, companionPath)) {}
PairReplacement::~PairReplacement() = default;

void PairReplacement::WriteDeclaration(std::string_view bytes) { impl_->declaration.Write(bytes); }

std::uint64_t PairReplacement::DeclarationSize() const { return impl_->declaration.Size(); }

// Only bytes already written can be rewritten: with 100 written, 4 bytes at 96 pass, while 8
// throw.
void PairReplacement::WriteDeclarationAt(std::uint64_t offset, std::string_view bytes) {
  impl_->declaration.WriteAt(offset, bytes);
}

std::size_t PairReplacement::ReadDeclarationAt(std::uint64_t offset, char* into, std::size_t size) {
  return impl_->declaration.ReadAt(offset, into, size);
}

// Also moves the append position, so the next WriteDeclaration continues at `size`.
void PairReplacement::TruncateDeclaration(std::uint64_t size) { impl_->declaration.Truncate(size); }

PairRecovery PairReplacement::Recovered() const { return impl_->recovered; }

PairCommit PairReplacement::Commit(std::string_view companion) {
  StagedFile& declarationFile = impl_->declaration;
  StagedFile& companionFile = impl_->companion;
  companionFile.Write(companion);
  declarationFile.Finish();
  companionFile.Finish();
  SaveSteps& steps = platform::SystemSteps();
  const platform::SwitchInProgress switching;
  const PairLock lock(impl_->names.declaration, impl_->names.declarationPath, LockMode::kExclusive);
  // What a saver that ended since this one began left is cleared before
  // this one's staging files take their names.
  if (const PairRecovery recovered = RecoverPair(steps, impl_->names); recovered != PairRecovery::kNothing) {
    // Stored only when something was done, so that kNothing does not erase what the constructor's
    // repair reported.
    impl_->recovered = recovered;
  }
  declarationFile.Name();
  companionFile.Name();
  SwitchOutcome outcome;
  try {
    SwitchPair(steps, impl_->names, outcome);
  } catch (const FileError&) {
    // Once the declaration is placed, Release keeps the destructors from unlinking a staging file
    // that recovery may still need; before that, they remove both.
    if (outcome.declarationPlaced) {
      declarationFile.Release();
      companionFile.Release();
    }
    throw;
  }
  declarationFile.Release();
  companionFile.Release();
  return PairCommit{outcome.unconfirmed};
}

struct PairReading::Impl {
  std::optional<PairLock> lock;
};

PairReading::PairReading(const std::string& declarationPath, const std::string& companionPath)
    : impl_(std::make_unique<Impl>()) {
  const PairNames names = NamesOf(declarationPath, companionPath);
  recovered_ = Recover(names);
  try {
    // Recover has dropped its exclusive lock by now; were it still held, this flock would wait for
    // it forever, even within one thread.
    impl_->lock.emplace(names.declaration, declarationPath, LockMode::kShared);
  } catch (const FileError&) {
    // Read as it is: a check that cannot lock still tells what it finds.
  }
}

PairReading::PairReading(PairReading&&) noexcept = default;
PairReading::~PairReading() = default;

}  // namespace tessarine
