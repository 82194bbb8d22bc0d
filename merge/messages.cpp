/*
 * Maps each notice to its fixed Chinese text, with the message's count put into two of them; the
 * path and the reason take no part in the wording.
 */
#include "merge/messages.h"

namespace tessarine {

Notice RecoveryNotice(PairRecovery recovery) {
  // Any value but kFinished gives the undone notice, kNothing too, so that one must be ruled out
  // before the call.
  return recovery == PairRecovery::kFinished ? Notice::kInterruptedSaveFinished : Notice::kInterruptedSaveUndone;
}

std::string NoticeText(const Message& message) {
  switch (message.notice) {
    case Notice::kOtherTaxpayer:
      return "所选择的XML和上次的不是同一个企业！";
    case Notice::kOtherSchema:
      return "所选择的XML的抵扣发票种类不同！";
    case Notice::kOtherPeriod:
      return "所选择的XML的所属时期不同！";
    case Notice::kOtherEncoding:
      return "所选择的XML的编码不同！";
    case Notice::kNotADeclaration:
      return "所选择的XML不是有效的申报文件！";
    case Notice::kNoFileOpened:
      return "无目标文件被打开！请先新选择！";
    case Notice::kEditorNotADeclaration:
      return "编辑器中的内容不是有效的申报文件，未保存！";
    case Notice::kMergeNotADeclaration:
      return "编辑器中的内容已不是有效的申报文件，无法继续合并！";
    case Notice::kCrcSaveFailed:
      return "CRC文件保存失败！";
    case Notice::kAlreadyMerged:
      return "所选择的XML已经合并过！";
    case Notice::kSomeAlreadyMerged:
      return "所选择的XML中有 " + std::to_string(message.count) + " 条记录已经合并过，已跳过！";
    case Notice::kInvoicesMergedBefore:
      return "所选择的XML中有 " + std::to_string(message.count) + " 条记录的票号已合并过但内容不同，请核对！";
    case Notice::kSavedNotConfirmed:
      return "已保存，但系统无法确认已写入磁盘！";
    case Notice::kInterruptedSaveFinished:
      return "上次被中断的保存已完成！";
    case Notice::kInterruptedSaveUndone:
      return "上次被中断的保存已撤销，原文件未变！";
  }
  // Reached only by a value outside the enumerators; as the switch has no default, a compiler can
  // warn when a new notice has no case.
  return {};
}

}  // namespace tessarine
