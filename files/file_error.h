// A file operation that failed, as data: what was being done, to which file
// (its name as the system takes it) and why. Each front end words it in its
// own language; what() gives the command line's English.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tessarine {

enum class FileOperation {
  kOpen,     // "Cannot open file"
  kRead,     // "Cannot read file"
  kCreate,   // "Cannot create file"
  kWrite,    // "Stream write error on"
  kReplace,  // putting a written file in place of the old one
  kLock,     // taking the lock of a declaration and its companion
  kSync,     // making the renames in a saved file's folder durable
  kUseName,  // a name the system's code page cannot hold
};

enum class FileProblem {
  kSystem,      // the system refused: `systemCode` says why
  kNotRegular,  // a folder, FIFO, device or socket: `kind` says which
  kTooLarge,    // more than `limit` bytes, the most the editor takes
  kShrank,      // the file shrank while it was read
  kChanged,     // the file changed between two reads of one merge
  kNameNotHeld, // the system's code page has no character `detail` (UTF-8)
  kInUse,       // another program holds the file open without sharing it
};

// What a file is that is not a regular file.
enum class FileKind { kRegular, kFolder, kFifo, kDevice, kSocket, kOther };

struct FileFault {
  FileOperation operation = FileOperation::kOpen;
  // The system's name: bytes on Linux, the ANSI code page on Windows. For
  // kNameNotHeld, which the system has no name for, the name as UTF-8 text.
  std::string path = {};
  FileProblem problem = FileProblem::kSystem;
  int systemCode = 0;  // errno, or GetLastError() on Windows
  FileKind kind = FileKind::kRegular;
  std::uint64_t limit = 0;
  std::string detail = {};
  bool operator==(const FileFault&) const = default;
};

// The system's own words for `systemCode`, in the user's language, UTF-8.
std::string SystemReason(int systemCode);

// The C library's words for `errnoValue`, UTF-8: on Linux the system's
// reason, errno being the system's code; on Windows the C run time's own
// text, its errno values being none of the system's codes.
std::string ErrnoReason(int errnoValue);

// The system's code page as messages name it: "UTF-8", "code page 936".
std::string SystemCodePageName();

// `path` as UTF-8 text for people to read, on one line, with the system's
// own separators ("\" on Windows): bytes that are no character
// (undecodable, or control characters) are shown as \xHH, so that a name
// never looks like another name that is valid text.
std::string ShownName(const std::string& path);

// The fault's file for people to read: ShownName of its path, or a name the
// system cannot hold as it was given.
std::string ShownPath(const FileFault& fault);

// `path` decoded to UTF-8 as far as it decodes, every other byte as it is:
// for output that escapes names its own way.
std::string NameText(const std::string& path);

// Whether the fault says there is no file by that name, as against one
// that is there but could not be read.
bool IsMissingFile(const FileFault& fault);

// The length of the UTF-8 character at the start of `text`, which is not
// empty, or 0 when its bytes are none (overlong forms and surrogates
// included): names are shown and written by this one rule.
std::size_t Utf8CharacterLength(std::string_view text);

// The English the command line prints for `fault`: "Cannot open file
// PATH: REASON" and the like.
std::string English(const FileFault& fault);

class FileError : public std::exception {
 public:
  explicit FileError(FileFault fault);
  const FileFault& Fault() const { return fault_; }
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  FileFault fault_;
  std::string english_;
};

}  // namespace tessarine
