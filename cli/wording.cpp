#include "cli/wording.h"

#include <algorithm>
#include <variant>

#include "cli/console.h"
#include "files/path_rules.h"
#include "merge/reason_chinese.h"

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

std::string ReasonWording(const Reason& reason, Language language) {
  const bool chinese = language == Language::kChinese;
  const FileFault* fault = std::get_if<FileFault>(&reason);
  if (fault == nullptr || !RefusedByItsFolder(*fault)) return chinese ? ChineseReason(reason, SystemReason) : English(reason);
  const std::string file = ShownName(fault->path), folder = ShownName(FolderOf(fault->path));
  const std::string why = SystemReason(fault->systemCode);
  if (chinese) return "无法创建文件 " + file + "：文件夹 " + folder + " 不允许在其中创建文件（" + why + "）";
  return "Cannot create file " + file + ": the folder " + folder + " lets no file be made in it (" + why + ")";
}

std::string WarningWording(Language language) { return language == Language::kChinese ? "警告：" : "warning: "; }

std::string RefusedWording(std::size_t refused, std::size_t total, Language language) {
  if (language == Language::kChinese) {
    return std::to_string(total) + " 个文件中有 " + std::to_string(refused) + " 个被拒绝，没有写入任何文件";
  }
  return std::to_string(refused) + " of " + std::to_string(total) + " files refused; nothing written";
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
