// Writing files so that nothing is ever half-written: each file is written
// to a temporary file in its folder (".tessarine-" and random letters) and
// put in place by a rename only when complete and durable. The new file keeps
// the mode, and where the system lets it the owner and group, of the file it
// replaces. A symbolic link is written through; a hard link to the old file
// keeps the old bytes, since the new file is another file. A declaration and
// its CRC companion are one unit: both are put in place, or neither, under a
// lock on the pair that other savers of it respect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_error.h"

namespace tessarine {

// One file replaced. The constructor refuses a target that cannot become a
// regular file (a folder or FIFO in its place, a name too long) before any
// byte is written. Each step throws FileError; a replacement that is
// destroyed before Commit leaves the old file as it was and no temporary file.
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

// A declaration written in pieces and its companion, put in place together.
// The constructor prepares both temporary files, so a companion that cannot
// be written (a name too long, a folder in its place) is known before the
// declaration's bytes are. Commit writes the companion's bytes, makes both
// durable, and under the pair's lock renames the declaration, then the
// companion, into place, then makes the folder durable. When anything fails,
// the old pair stays as it was: a companion that cannot be put in place
// takes the new declaration back. Savers of one pair take turns, so whenever
// none is between its two renames the pair agrees. The FileError of a
// failure names the file concerned, declaration or companion.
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
  void Commit(std::string_view companion);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessarine
