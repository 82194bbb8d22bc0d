/*
 * Turns a merge reason into a Chinese sentence in UTF-8. ChineseReason visits the variant with a
 * Wording, whose overload for the held alternative builds the text. File faults are worded in two
 * halves, the operation with its path and then the problem, where system errors take their words
 * from the caller's function. Text kept as GBK bytes is converted before it joins a sentence.
 */
#include "merge/reason_chinese.h"

#include <cstdio>
#include <variant>

#include "files/utf8.h"

namespace tessarine {

namespace {

std::string Quoted(const std::string& text) { return "“" + text + "”"; }
std::string Quoted(Marker marker) { return Quoted(std::string(MarkerText(marker))); }

// Names what was found in place of a regular file; kRegular and kOther have no word of their own
// and share the general one at the end.
std::string KindOf(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder: return "文件夹";
    case FileKind::kFifo: return "命名管道";
    case FileKind::kDevice: return "设备";
    case FileKind::kSocket: return "套接字";
    case FileKind::kRegular:
    case FileKind::kOther: break;
  }
  return "特殊文件";
}

// std::visit needs an overload for every alternative of Reason, so adding one without a match here
// stops the build.
class Wording {
 public:
  explicit Wording(SystemWords systemWords) : systemWords_(systemWords) {}

  std::string operator()(std::monostate) const { return {}; }

  std::string operator()(const FileFault& fault) const {
    const std::string path = ShownPath(fault);
    const std::string problem = ProblemOf(fault);
    switch (fault.operation) {
      case FileOperation::kOpen: return "无法打开文件 " + path + "：" + problem;
      case FileOperation::kRead: return "无法读取文件 " + path + "：" + problem;
      case FileOperation::kCreate: return "无法创建文件 " + path + "：" + problem;
      case FileOperation::kWrite: return "写入文件 " + path + " 时出错：" + problem;
      case FileOperation::kReplace: return "无法替换文件 " + path + "：" + problem;
      case FileOperation::kLock: return "无法锁定文件 " + path + "：" + problem;
      case FileOperation::kSync: return "无法同步文件 " + path + " 所在的文件夹：" + problem;
      case FileOperation::kUseName: return "无法使用文件名 " + path + "：" + problem;
    }
    // Reached only by an operation without a case above: the problem then stands alone, without
    // the path.
    return problem;
  }

  std::string operator()(const MarkerFault& fault) const {
    switch (fault.kind) {
      case MarkerFault::Kind::kMissing: return "缺少标记" + Quoted(fault.marker);
      // `marker` is the one that came first in the text, `other` the one it precedes.
      case MarkerFault::Kind::kOutOfOrder: return "标记" + Quoted(fault.marker) + "出现在" + Quoted(fault.other) + "之前";
      case MarkerFault::Kind::kNoCountInMerge:
        return "合并后的文本中" + Quoted(Marker::kCountFollower) + "之前没有" + Quoted(Marker::kCountAttribute);
      case MarkerFault::Kind::kKeyTooLong:
        return "标记" + Quoted(fault.marker) + "之后的值超过 " + std::to_string(kLongestKey) + " 字节仍未结束";
    }
    return {};
  }

  std::string operator()(const ValuesDiffer& values) const {
    return "本文件为" + Quoted(Utf8FromGbk(values.file)) + "，参考文件为" + Quoted(Utf8FromGbk(values.reference));
  }

  std::string operator()(const InvoiceMergedBefore& invoice) const {
    return "第一条的票号：" + Utf8FromGbk(invoice.number);
  }

  std::string operator()(const UnencodableCharacter& unencodable) const {
    // Room for the eight hex digits of a 32-bit value and the closing NUL.
    char code[16];
    // Pads to at least four digits: 0xE9 gives 00E9, while 0x1F600 keeps its five.
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(unencodable.character));
    return "第 " + std::to_string(unencodable.line) + " 行第 " + std::to_string(unencodable.column) + " 列的字符" +
           Quoted(Utf8FromCode(unencodable.character)) + "（U+" + code + "）无法用 GBK 编码";
  }

  std::string operator()(OutOfMemory) const { return "内存不足"; }
  std::string operator()(const UnexpectedError&) const { return "程序内部错误"; }

 private:
  // Each detail of the fault is read only for its own problem: systemCode for kSystem, kind for
  // kNotRegular, limit for kTooLarge, detail for kNameNotHeld.
  std::string ProblemOf(const FileFault& fault) const {
    switch (fault.problem) {
      case FileProblem::kSystem: return systemWords_(fault.systemCode);
      case FileProblem::kNotRegular: return "这不是普通文件，而是" + KindOf(fault.kind);
      case FileProblem::kTooLarge: return "文件超过 " + std::to_string(fault.limit) + " 字节，编辑器容纳不下";
      case FileProblem::kShrank: return "读取过程中文件变小了";
      case FileProblem::kChanged: return "合并过程中文件被修改了";
      case FileProblem::kNameNotHeld: return SystemCodePageName() + " 中没有字符" + Quoted(fault.detail);
      case FileProblem::kInUse: return "文件正被其他程序使用，没有做任何更改";
    }
    return {};
  }

  SystemWords systemWords_;
};

}  // namespace

std::string ChineseReason(const Reason& reason, SystemWords systemWords) {
  return std::visit(Wording(systemWords), reason);
}

}  // namespace tessarine
