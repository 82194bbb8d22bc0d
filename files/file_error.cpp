#include "files/file_error.h"

#include <cstring>

namespace tessarine {

std::string SystemReason(int systemCode) { return std::strerror(systemCode); }

std::string ShownName(const std::string& path) { return path; }

std::string SystemCodePageName() { return "UTF-8"; }

std::string English(const FileFault& fault) {
  const std::string path = ShownName(fault.path);
  std::string reason;
  switch (fault.problem) {
    case FileProblem::kSystem:
      reason = SystemReason(fault.systemCode);
      break;
    case FileProblem::kTooLarge:
      return "Text exceeds memo capacity: " + path;
    case FileProblem::kShrank:
      reason = "the file shrank while it was read";
      break;
    case FileProblem::kChanged:
      return "File " + path + " changed while it was merged";
    case FileProblem::kNameNotHeld:
      reason = SystemCodePageName() + " has no character \"" + fault.detail + "\"";
      break;
    case FileProblem::kNotRegular:
      reason = "not a regular file";
      break;
    case FileProblem::kInUse:
      reason = "in use by another program";
      break;
  }
  switch (fault.operation) {
    case FileOperation::kOpen:
      return "Cannot open file " + path + ": " + reason;
    case FileOperation::kRead:
      return "Cannot read file " + path + ": " + reason;
    case FileOperation::kCreate:
      return "Cannot create file " + path + ": " + reason;
    case FileOperation::kWrite:
      return "Stream write error on " + path + ": " + reason;
    case FileOperation::kReplace:
      return "Cannot replace file " + path + ": " + reason;
    case FileOperation::kLock:
      return "Cannot lock " + path + ": " + reason;
    case FileOperation::kUseName:
      return "Cannot use file name " + path + ": " + reason;
  }
  return reason;
}

FileError::FileError(FileFault fault) : fault_(std::move(fault)), english_(English(fault_)) {}

}  // namespace tessarine
