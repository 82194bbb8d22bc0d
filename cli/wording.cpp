#include "cli/wording.h"

#include <algorithm>
#include <variant>

#include "cli/console.h"
#include "files/path_rules.h"

namespace tessarine {

namespace {

std::string English(const Message& message) {
  switch (message.notice) {
    case Notice::kOtherTaxpayer: return "not the same taxpayer as the first file";
    case Notice::kOtherSchema: return "not the same kind of invoices (schema) as the first file";
    case Notice::kOtherPeriod: return "not the same period as the first file";
    case Notice::kOtherEncoding: return "not the same encoding as the first file";
    case Notice::kNotADeclaration: return "not a declaration";
    case Notice::kNoFileOpened: return "cannot be opened";
    case Notice::kEditorNotADeclaration: return "the text is not a declaration; not saved";
    case Notice::kMergeNotADeclaration: return "the merged text is no longer a declaration; cannot merge further";
    case Notice::kCrcSaveFailed: return "the CRC companion could not be saved";
    case Notice::kAlreadyMerged: return "every record of it is merged already";
    case Notice::kSomeAlreadyMerged:
      return std::to_string(message.count) + " of its records are merged already, left out";
    case Notice::kInvoicesMergedBefore:
      return std::to_string(message.count) +
             " of its records carry an invoice number merged before with other bytes; check them";
    case Notice::kSavedNotConfirmed: return "saved, but the system could not confirm it is on disk";
    case Notice::kInterruptedSaveFinished:
      return "a save of this declaration and its companion was interrupted; it is finished now";
    case Notice::kInterruptedSaveUndone:
      return "a save of this declaration and its companion was interrupted; what it left is removed, "
             "the pair is as it was";
  }
  return {};
}

// The folder of `path`, as it names it: "." for none.
std::string FolderOf(const std::string& path) {
  const PathRules& rules = PathRules::System();
  const auto last = std::find_if(path.rbegin(), path.rend(), [&rules](char c) { return rules.IsSeparator(c); });
  if (last == path.rend()) return ".";
  const std::size_t end = static_cast<std::size_t>(path.rend() - last) - 1;
  return path.substr(0, end == 0 ? 1 : end);
}

}  // namespace

std::string ReasonWording(const Reason& reason) {
  const FileFault* fault = std::get_if<FileFault>(&reason);
  if (fault == nullptr || !RefusedByItsFolder(*fault)) return English(reason);
  return "Cannot create file " + ShownName(fault->path) + ": the folder " + ShownName(FolderOf(fault->path)) +
         " lets no file be made in it (" + SystemReason(fault->systemCode) + ")";
}

bool SaysFileIsMissing(const Message& message) {
  const FileFault* fault = std::get_if<FileFault>(&message.reason);
  return message.notice == Notice::kNoFileOpened && fault != nullptr && IsMissingFile(*fault);
}

std::string NoticeWording(const Message& message, Language language) {
  if (SaysFileIsMissing(message)) return language == Language::kChinese ? "文件不存在！" : "no such file";
  return language == Language::kChinese ? NoticeText(message) : English(message);
}

}  // namespace tessarine
