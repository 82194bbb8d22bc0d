// Writing files so that nothing is ever half-written: each file is written
// to a staging file beside it (".NAME.tessarine-new", private to the saver,
// or on Linux unnamed until the end) and put in place by a rename only when
// complete and durable. The new file keeps the mode, and where the system
// lets it the owner and group, of the file it replaces. A symbolic link is
// written through; a hard link to the old file keeps the old bytes, since
// the new file is another file. A declaration and its CRC companion are one
// unit: both are put in place, or neither, under a lock on the pair that
// other savers of it keep to; a save that an interruption or a crash cut
// short is finished or undone by the next save or reading of the pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/pair_switch.h"

namespace tessarine {

// One file replaced. The constructor refuses a target that cannot become a
// regular file (a folder or FIFO in its place, a name too long) before any
// byte is written. Each step throws FileError; a replacement that is
// destroyed before Commit leaves the old file as it was and no staging file.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void Write(std::string_view bytes);
  // Makes the bytes durable and puts the file in place.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Replaces the file at `path` with `bytes` as FileReplacement does.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// What a commit of a pair could not confirm once the pair was in place: the
// fault of the folder's sync, if it failed.
struct PairCommit {
  std::optional<FileFault> unconfirmed;
};

// A declaration written in pieces and its companion, put in place together.
// The constructor first repairs what a save of the pair that ended early
// left (Recovered says what it did), then prepares both staging files, so a
// companion that cannot be written (a name too long, a folder in its place)
// is known before the declaration's bytes are. Commit writes the
// companion's bytes, makes both durable and under the pair's lock switches
// the pair (pair_switch.h), then makes the folder durable. When anything
// fails before the switch, the old pair stays as it was. Savers of one pair
// take turns, so whenever none is in its switch the pair agrees. The
// FileError of a failure names the file concerned, declaration or companion.
class PairReplacement {
 public:
  PairReplacement(const std::string& declarationPath, const std::string& companionPath);
  ~PairReplacement();
  PairReplacement(const PairReplacement&) = delete;
  PairReplacement& operator=(const PairReplacement&) = delete;

  // Appends to the declaration.
  void WriteDeclaration(std::string_view bytes);
  // What a writer that plans its bytes needs: the declaration's bytes so far,
  // a rewrite of bytes written (a header whose value is known last), reading
  // them back, and cutting them back to where a piece began.
  std::uint64_t DeclarationSize() const;
  void WriteDeclarationAt(std::uint64_t offset, std::string_view bytes);
  std::size_t ReadDeclarationAt(std::uint64_t offset, char* into, std::size_t size);
  void TruncateDeclaration(std::uint64_t size);
  PairCommit Commit(std::string_view companion);

  PairRecovery Recovered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A pair held still for reading: the pair's lock shared, so that no save
// switches it meanwhile, after repairing what a save that ended early left
// (Recovered says what it did). Where the lock cannot be had (a read-only
// file system without locks), the pair is read as it is. Throws FileError
// when a repair fails.
class PairReading {
 public:
  PairReading(const std::string& declarationPath, const std::string& companionPath);
  ~PairReading();
  PairReading(PairReading&&) noexcept;
  PairReading& operator=(PairReading&&) = delete;

  PairRecovery Recovered() const { return recovered_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  PairRecovery recovered_ = PairRecovery::kNothing;
};

}  // namespace tessarine
