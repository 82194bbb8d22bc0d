// Every kind of reason the logic gives, worded by both front ends from the
// same data: the command line's English and the window's Chinese.
#include <gtest/gtest.h>

#include <QString>
#include <cerrno>

#include "app/chinese.h"
#include "crc/review.h"
#include "merge/reason.h"

namespace tessarine {
namespace {

// Builds a fault on one fixed path, so that the expected sentences can spell the name out. `code`
// is an errno value and is given only together with kSystem; details such as a kind or a limit are
// set by the caller afterwards.
FileFault Fault(FileOperation operation, FileProblem problem, int code = 0) {
  return FileFault{.operation = operation, .path = "a_JK.XML", .problem = problem, .systemCode = code};
}

// One row of the table: a reason and the full sentence each front end must make of it. `name` only
// labels a failed expectation.
struct Wording {
  const char* name;
  Reason reason;
  std::string english;
  std::string chinese;
};

// The table is built when the test runs, because parts of the expected sentences depend on the
// machine: the system's error texts and the name of its code page.
std::vector<Wording> Wordings() {
  const std::string noEntry = SystemReason(ENOENT);
  // The window's sentences end in Qt's text for an errno value, the command line's in
  // SystemReason's, so the two columns take the system's part from different functions.
  const auto system = [](int code) { return qt_error_string(code).toStdString(); };
  // The faults that need a field beyond those Fault sets: what the file is instead of a regular
  // one, the size limit quoted as 100 bytes, and the character the code page lacks.
  FileFault fifo = Fault(FileOperation::kOpen, FileProblem::kNotRegular);
  fifo.kind = FileKind::kFifo;
  FileFault large = Fault(FileOperation::kRead, FileProblem::kTooLarge);
  large.limit = 100;
  FileFault name = Fault(FileOperation::kUseName, FileProblem::kNameNotHeld);
  name.detail = "한";
  using Kind = MarkerFault::Kind;
  // In the row "values differ" the first value is plain digits and the second is bytes that both
  // front ends must show as 二月, so the values are decoded for the message and not passed on as
  // they are.
  return {
      {"open", Fault(FileOperation::kOpen, FileProblem::kSystem, ENOENT), "Cannot open file a_JK.XML: " + noEntry,
       "无法打开文件 a_JK.XML：" + system(ENOENT)},
      {"read", Fault(FileOperation::kRead, FileProblem::kSystem, EIO), "Cannot read file a_JK.XML: " + SystemReason(EIO),
       "无法读取文件 a_JK.XML：" + system(EIO)},
      {"create", Fault(FileOperation::kCreate, FileProblem::kSystem, EISDIR),
       "Cannot create file a_JK.XML: " + SystemReason(EISDIR), "无法创建文件 a_JK.XML：" + system(EISDIR)},
      {"write", Fault(FileOperation::kWrite, FileProblem::kSystem, ENOSPC),
       "Stream write error on a_JK.XML: " + SystemReason(ENOSPC), "写入文件 a_JK.XML 时出错：" + system(ENOSPC)},
      {"not regular", fifo, "Cannot open file a_JK.XML: not a regular file (a FIFO)",
       "无法打开文件 a_JK.XML：这不是普通文件，而是命名管道"},
      {"too large", large, "Text exceeds memo capacity: a_JK.XML", "无法读取文件 a_JK.XML：文件超过 100 字节，编辑器容纳不下"},
      {"shrank", Fault(FileOperation::kRead, FileProblem::kShrank),
       "Cannot read file a_JK.XML: the file shrank while it was read", "无法读取文件 a_JK.XML：读取过程中文件变小了"},
      {"changed", Fault(FileOperation::kRead, FileProblem::kChanged), "File a_JK.XML changed while it was merged",
       "无法读取文件 a_JK.XML：合并过程中文件被修改了"},
      {"name not held", name, "Cannot use file name a_JK.XML: " + SystemCodePageName() + " has no character \"한\"",
       "无法使用文件名 a_JK.XML：" + SystemCodePageName() + " 中没有字符“한”"},
      {"in use", Fault(FileOperation::kOpen, FileProblem::kInUse), "Cannot open file a_JK.XML: in use by another program, nothing was changed",
       "无法打开文件 a_JK.XML：文件正被其他程序使用，没有做任何更改"},
      {"missing marker", MarkerFault{Kind::kMissing, Marker::kListClose}, R"("</Records>" is missing)",
       "缺少标记“</Records>”"},
      {"out of order", MarkerFault{Kind::kOutOfOrder, Marker::kCountFollower, Marker::kCountAttribute},
       R"("CJLX=" comes before "RECORDCOUNT=")", "标记“CJLX=”出现在“RECORDCOUNT=”之前"},
      {"no count in the merge", MarkerFault{Kind::kNoCountInMerge},
       R"(the merged text would have no "RECORDCOUNT=" before "CJLX=")", "合并后的文本中“CJLX=”之前没有“RECORDCOUNT=”"},
      {"key too long", MarkerFault{Kind::kKeyTooLong, Marker::kTaxpayerStart},
       R"(the value after "TAXPAYER SWSBH=" has no end within 4096 bytes)", "标记“TAXPAYER SWSBH=”之后的值超过 4096 字节仍未结束"},
      {"values differ", ValuesDiffer{"201901", "\xB6\xFE\xD4\xC2"}, R"(the file has "二月", the reference "201901")",
       "本文件为“二月”，参考文件为“201901”"},
      {"unencodable", UnencodableCharacter{U'한', 14, 18},
       "The character 한 (U+D55C) at line 14, column 18 has no GBK encoding", "第 14 行第 18 列的字符“한”（U+D55C）无法用 GBK 编码"},
      {"out of memory", OutOfMemory{}, "out of memory", "内存不足"},
      {"unexpected", UnexpectedError{"vector::reserve"}, "vector::reserve", "程序内部错误"},
  };
}

TEST(Wording, EveryReasonInEnglishAndInChinese) {
  for (const Wording& wording : Wordings()) {
    EXPECT_EQ(English(wording.reason), wording.english) << wording.name;
    EXPECT_EQ(Chinese(wording.reason).toStdString(), wording.chinese) << wording.name;
    // The system's reason ends in its own full stop, if any: no second.
    EXPECT_EQ(wording.chinese.find("。."), std::string::npos) << wording.name;
  }
}

// What the check finds in a declaration, as the question before a save
// lists it: a line per finding, in the order of the check's report.
TEST(Wording, CheckFindingsInChinese) {
  const auto onLine = [](std::uint64_t line) {
    FoundRecord record{};
    record.line = line;
    return record;
  };
  // Makes a review whose only finding can be its repeats: declared and found counts are both
  // duplicates + 1, so they agree. The number of pairs is separate from the number of repeats,
  // since a review may keep fewer pairs than it counted. withPairs(2, 2) has 3 records and the
  // pairs 7 and 8, 7 and 9.
  const auto withPairs = [&onLine](std::uint64_t duplicates, std::size_t pairs) {
    DeclarationReview found;
    found.entry.taxpayer = "1";
    found.entry.schema = "S";
    found.entry.period = "2";
    found.encoding = "GBK";
    found.declaredCount = std::to_string(duplicates + 1);
    found.foundCount = duplicates + 1;
    found.duplicates = duplicates;
    for (std::size_t i = 0; i < pairs; ++i) found.pairs.push_back({onLine(7), onLine(8 + i)});
    return found;
  };
  DeclarationReview sameInvoices = withPairs(0, 0);
  // Three repeats but two pairs, so the sentence has to end in 等. The second pair lists no
  // differing attribute, which is worded 其他内容不同 instead of an empty list.
  sameInvoices.sameInvoices = 3;
  sameInvoices.invoicePairs = {{onLine(7), onLine(9), "JKSHM=\"1\"", {"JE", "SE"}},
                               {onLine(8), onLine(10), "FPDM=\"2\" FPHM=\"3\"", {}}};
  // Lacks an encoding and a declared count, while one record is found. The schema of blanks must
  // be reported as empty just like the cleared taxpayer; the period stays "2" and gives no line.
  DeclarationReview unlabelled = withPairs(0, 0);
  unlabelled.encoding.clear();
  unlabelled.declaredCount.reset();
  unlabelled.entry.schema = " \t";
  unlabelled.entry.taxpayer.clear();
  // Each row pairs a review with the exact list of lines expected, so a line too many or in
  // another order fails too. The first row shows that the base review gives none.
  const struct {
    const char* name;
    DeclarationReview found;
    QStringList findings;
  } cases[] = {
      {"passed", withPairs(0, 0), {}},
      {"nothing declared, keys empty",
       unlabelled,
       {"没有声明编码，申报文件应为 GBK 编码", "纳税人识别号为空", "抵扣发票种类为空", "没有声明记录数，实际有 1 条记录"}},
      {"two repeats", withPairs(2, 2), {"有 2 条记录重复：第 8 行重复第 7 行，第 9 行重复第 7 行"}},
      {"more repeats than pairs kept", withPairs(7, 1), {"有 7 条记录重复：第 8 行重复第 7 行等"}},
      {"invoices declared twice", sameInvoices, {"有 3 条记录的票号与前面的记录相同但内容不同：第 9 行与第 7 行的 JKSHM=\"1\"（JE、SE不同），第 10 行与第 8 行的 FPDM=\"2\" FPHM=\"3\"（其他内容不同）等"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChineseFindings(c.found), c.findings) << c.name;
}

}  // namespace
}  // namespace tessarine
