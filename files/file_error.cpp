/*
 * Turns a file fault into an English message and throws it as an exception. The throw helpers fill
 * in a FileFault, FileError's constructor hands it to English, and English joins the action, the
 * shown name and the reason, or uses a whole sentence for the two problems that have one. Names
 * are decoded by the platform code, then walked one UTF-8 character at a time, so that stray bytes
 * and ASCII control characters come out as escapes.
 */
#include "files/file_error.h"

#include <string_view>
#include <utility>

#include "files/faults.h"
#include "files/system.h"

namespace tessarine {

std::size_t Utf8CharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0 with the stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte alone settles the special cases: E0 80 80 is overlong and ED A0 80 a
    // surrogate, so both give 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a character cut off by the end of `text` gives 0 and no byte past
  // it is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

namespace {

void AppendEscaped(std::string& shown, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0xF];
}

std::string_view Action(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpen: return "Cannot open file";
    case FileOperation::kRead: return "Cannot read file";
    case FileOperation::kCreate: return "Cannot create file";
    case FileOperation::kWrite: return "Stream write error on";
    case FileOperation::kReplace: return "Cannot replace file";
    case FileOperation::kLock: return "Cannot lock file";
    case FileOperation::kSync: return "Cannot sync the folder of";
    case FileOperation::kUseName: return "Cannot use file name";
  }
  return "Cannot use file";
}

std::string_view KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return " (a folder)";
    case FileKind::kFifo: return " (a FIFO)";
    case FileKind::kDevice: return " (a device)";
    case FileKind::kSocket: return " (a socket)";
    case FileKind::kRegular:
    case FileKind::kOther: break;
  }
  return "";
}

std::string Reason(const FileFault& fault) {
  switch (fault.problem) {
    case FileProblem::kNotRegular: return "not a regular file" + std::string(KindText(fault.kind));
    case FileProblem::kShrank: return "the file shrank while it was read";
    case FileProblem::kInUse: return "in use by another program, nothing was changed";
    case FileProblem::kNameNotHeld: return SystemCodePageName() + " has no character \"" + fault.detail + "\"";
    // English words kTooLarge and kChanged before it asks for a reason, so of these only kSystem
    // gets here from it.
    case FileProblem::kSystem:
    case FileProblem::kTooLarge:
    case FileProblem::kChanged: break;
  }
  return SystemReason(fault.systemCode);
}

}  // namespace

std::string ShownName(const std::string& path) {
  const std::string text = platform::NameForPeople(path);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharacterLength(std::string_view(text).substr(at));
    const auto byte = static_cast<unsigned char>(text[at]);
    // Only the one byte is escaped and skipped, so reading resumes at the next: 61 FF 62 is shown
    // as a\xffb.
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      AppendEscaped(shown, byte);
      ++at;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

std::string English(const FileFault& fault) {
  // The editor's words, whatever its capacity.
  if (fault.problem == FileProblem::kTooLarge) return "Text exceeds memo capacity: " + ShownName(fault.path);
  if (fault.problem == FileProblem::kChanged) return "File " + ShownName(fault.path) + " changed while it was merged";
  return std::string(Action(fault.operation)) + " " + ShownPath(fault) + ": " + Reason(fault);
}

// A name the system cannot hold is no system name: it is shown as given.
std::string ShownPath(const FileFault& fault) {
  return fault.problem == FileProblem::kNameNotHeld ? fault.path : ShownName(fault.path);
}

std::string NameText(const std::string& path) { return platform::NameAsUtf8(path); }

bool IsMissingFile(const FileFault& fault) {
  // The problem is tested first because the code means something only when the system refused.
  return fault.problem == FileProblem::kSystem && platform::IsMissing(fault.systemCode);
}

// `fault_` must stay declared before `english_`: the text is made from the member, the parameter
// having been moved from.
FileError::FileError(FileFault fault) : fault_(std::move(fault)), english_(English(fault_)) {}

void ThrowSystemFault(FileOperation operation, const std::string& path, int systemCode) {
  // The code is kept for kInUse too, though Reason then uses its own words.
  const FileProblem problem = platform::IsInUse(systemCode) ? FileProblem::kInUse : FileProblem::kSystem;
  throw FileError({.operation = operation, .path = path, .problem = problem, .systemCode = systemCode});
}

void ThrowNotRegular(FileOperation operation, const std::string& path, FileKind kind) {
  throw FileError({.operation = operation, .path = path, .problem = FileProblem::kNotRegular, .kind = kind});
}

}  // namespace tessarine
