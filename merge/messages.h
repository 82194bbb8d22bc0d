// The program's fixed message texts, and a message as the logic hands it to
// a front end: which text, the file concerned and why, all as data.
#pragma once

#include <cstdint>
#include <string>

#include "files/pair_switch.h"
#include "merge/reason.h"

namespace tessarine {

enum class Notice {
  kOtherTaxpayer,          // "所选择的XML和上次的不是同一个企业！"
  kOtherSchema,            // "所选择的XML的抵扣发票种类不同！"
  kOtherPeriod,            // "所选择的XML的所属时期不同！"
  kOtherEncoding,          // "所选择的XML的编码不同！"
  kNotADeclaration,        // "所选择的XML不是有效的申报文件！"
  kNoFileOpened,           // "无目标文件被打开！请先新选择！"
  kEditorNotADeclaration,  // "编辑器中的内容不是有效的申报文件，未保存！"
  kMergeNotADeclaration,   // "编辑器中的内容已不是有效的申报文件，无法继续合并！"
  kCrcSaveFailed,          // "CRC文件保存失败！"
  kAlreadyMerged,          // "所选择的XML已经合并过！"
  kSomeAlreadyMerged,      // "所选择的XML中有 N 条记录已经合并过，已跳过！"
  kInvoicesMergedBefore,   // "所选择的XML中有 N 条记录的票号已合并过但内容不同，请核对！"
  kSavedNotConfirmed,      // "已保存，但系统无法确认已写入磁盘！"
  kInterruptedSaveFinished,  // "上次被中断的保存已完成！"
  kInterruptedSaveUndone,    // "上次被中断的保存已撤销，原文件未变！"
};

struct Message {
  Notice notice = Notice::kNoFileOpened;
  std::string path = {};  // the file concerned, as the system names it; may be empty
  Reason reason = {};  // why, where there is more to say than the text
  std::uint64_t count = 0;  // the N of kSomeAlreadyMerged and kInvoicesMergedBefore
};

// The notice that says what the recovery of a pair did: finished or undone
// (not for kNothing).
Notice RecoveryNotice(PairRecovery recovery);

// The message's fixed text, UTF-8: the program's own Chinese, the same in
// every front end.
std::string NoticeText(const Message& message);

}  // namespace tessarine
