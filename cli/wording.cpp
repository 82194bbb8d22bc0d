#include "cli/wording.h"

#include <variant>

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
    case Notice::kSavedNotConfirmed: return "saved, but the system could not confirm it is on disk";
    case Notice::kInterruptedSaveFinished:
      return "a save of this declaration and its companion was interrupted; it is finished now";
    case Notice::kInterruptedSaveUndone:
      return "a save of this declaration and its companion was interrupted; what it left is removed, "
             "the pair is as it was";
  }
  return {};
}

}  // namespace

bool SaysFileIsMissing(const Message& message) {
  const FileFault* fault = std::get_if<FileFault>(&message.reason);
  return message.notice == Notice::kNoFileOpened && fault != nullptr && IsMissingFile(*fault);
}

std::string NoticeWording(const Message& message, Language language) {
  if (SaysFileIsMissing(message)) return language == Language::kChinese ? "文件不存在！" : "no such file";
  return language == Language::kChinese ? NoticeText(message) : English(message);
}

}  // namespace tessarine
