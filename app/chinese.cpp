#include "app/chinese.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/gbk_text.h"
#include "crc/inspection.h"

namespace tessarine {

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Quoted(const QString& text) { return u'“' + text + u'”'; }
QString Quoted(Marker marker) { return Quoted(Utf8(MarkerText(marker))); }

QString KindOf(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder:
      return QStringLiteral("文件夹");
    case FileKind::kFifo:
      return QStringLiteral("命名管道");
    case FileKind::kDevice:
      return QStringLiteral("设备");
    case FileKind::kSocket:
      return QStringLiteral("套接字");
    case FileKind::kRegular:
    case FileKind::kOther:
      break;
  }
  return QStringLiteral("特殊文件");
}

QString ProblemOf(const FileFault& fault) {
  switch (fault.problem) {
    case FileProblem::kSystem:
      // Qt words the common reasons in its own Chinese, and asks the system
      // for the others, which answers in the user's language.
      return qt_error_string(fault.systemCode);
    case FileProblem::kNotRegular:
      return QStringLiteral("这不是普通文件，而是") + KindOf(fault.kind);
    case FileProblem::kTooLarge:
      return QStringLiteral("文件超过 %1 字节，编辑器容纳不下").arg(fault.limit);
    case FileProblem::kShrank:
      return QStringLiteral("读取过程中文件变小了");
    case FileProblem::kChanged:
      return QStringLiteral("合并过程中文件被修改了");
    case FileProblem::kNameNotHeld:
      return QStringLiteral("%1 中没有字符%2").arg(Utf8(SystemCodePageName()), Quoted(Utf8(fault.detail)));
    case FileProblem::kInUse:
      return QStringLiteral("文件正被其他程序使用，没有做任何更改");
  }
  return {};
}

QString ChineseOf(std::monostate) { return {}; }

QString ChineseOf(const FileFault& fault) {
  const QString path = Utf8(ShownPath(fault));
  const QString problem = ProblemOf(fault);
  switch (fault.operation) {
    case FileOperation::kOpen:
      return QStringLiteral("无法打开文件 %1：%2").arg(path, problem);
    case FileOperation::kRead:
      return QStringLiteral("无法读取文件 %1：%2").arg(path, problem);
    case FileOperation::kCreate:
      return QStringLiteral("无法创建文件 %1：%2").arg(path, problem);
    case FileOperation::kWrite:
      return QStringLiteral("写入文件 %1 时出错：%2").arg(path, problem);
    case FileOperation::kReplace:
      return QStringLiteral("无法替换文件 %1：%2").arg(path, problem);
    case FileOperation::kLock:
      return QStringLiteral("无法锁定文件 %1：%2").arg(path, problem);
    case FileOperation::kSync:
      return QStringLiteral("无法同步文件 %1 所在的文件夹：%2").arg(path, problem);
    case FileOperation::kUseName:
      return QStringLiteral("无法使用文件名 %1：%2").arg(path, problem);
  }
  return problem;
}

QString ChineseOf(const MarkerFault& fault) {
  switch (fault.kind) {
    case MarkerFault::Kind::kMissing:
      return QStringLiteral("缺少标记") + Quoted(fault.marker);
    case MarkerFault::Kind::kOutOfOrder:
      return QStringLiteral("标记%1出现在%2之前").arg(Quoted(fault.marker), Quoted(fault.other));
    case MarkerFault::Kind::kNoCountInMerge:
      return QStringLiteral("合并后的文本中%1之前没有%2")
          .arg(Quoted(Marker::kCountFollower), Quoted(Marker::kCountAttribute));
    case MarkerFault::Kind::kKeyTooLong:
      return QStringLiteral("标记%1之后的值超过 %2 字节仍未结束").arg(Quoted(fault.marker)).arg(kLongestKey);
  }
  return {};
}

QString Gbk(const std::string& bytes) {
  return GbkDecoder().Decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString ChineseOf(const ValuesDiffer& values) {
  return QStringLiteral("本文件为%1，参考文件为%2").arg(Quoted(Gbk(values.file)), Quoted(Gbk(values.reference)));
}

QString ChineseOf(const InvoiceMergedBefore& invoice) {
  return QStringLiteral("第一条的票号：%1").arg(Gbk(invoice.number));
}

QString ChineseOf(const UnencodableCharacter& unencodable) {
  const char32_t character = unencodable.character;
  return QStringLiteral("第 %1 行第 %2 列的字符%3（U+%4）无法用 GBK 编码")
      .arg(unencodable.line)
      .arg(unencodable.column)
      .arg(Quoted(QString::fromUcs4(&character, 1)))
      .arg(QString::number(character, 16).toUpper().rightJustified(4, u'0'));
}

QString ChineseOf(OutOfMemory) { return QStringLiteral("内存不足"); }

QString ChineseOf(const UnexpectedError&) { return QStringLiteral("程序内部错误"); }

// The check's keys, in the order Inspection::Keys gives them.
constexpr const char* kKeyNames[] = {"纳税人识别号", "抵扣发票种类", "所属时期"};

QString CountFinding(const Inspection& found) {
  const QString declared = found.declaredCount
                               ? QStringLiteral("声明的记录数为%1").arg(Quoted(Gbk(*found.declaredCount)))
                               : QStringLiteral("没有声明记录数");
  return declared + QStringLiteral("，实际有 %1 条记录").arg(found.foundCount);
}

QString DuplicatesFinding(const Inspection& found) {
  QStringList where;
  for (const DuplicatePair& pair : found.pairs) {
    where << QStringLiteral("第 %1 行重复第 %2 行").arg(pair.repeat.line).arg(pair.first.line);
  }
  const QString more = found.pairs.size() < found.duplicates ? QStringLiteral("等") : QString();
  return QStringLiteral("有 %1 条记录重复：%2%3").arg(found.duplicates).arg(where.join(u'，'), more);
}

QString SameInvoicesFinding(const Inspection& found) {
  QStringList where;
  for (const SameInvoicePair& pair : found.invoicePairs) {
    QStringList differing;
    for (const std::string& name : pair.differing) differing << Gbk(name);
    where << QStringLiteral("第 %1 行与第 %2 行的 %3（%4）")
                 .arg(pair.repeat.line)
                 .arg(pair.first.line)
                 .arg(Gbk(pair.number),
                      differing.isEmpty() ? QStringLiteral("其他内容不同") : differing.join(u'、') + QStringLiteral("不同"));
  }
  const QString more = found.invoicePairs.size() < found.sameInvoices ? QStringLiteral("等") : QString();
  return QStringLiteral("有 %1 条记录的票号与前面的记录相同但内容不同：%2%3").arg(found.sameInvoices).arg(where.join(u'，'), more);
}

}  // namespace

QStringList ChineseFindings(const Inspection& found) {
  QStringList findings;
  if (!found.IsGbk()) {
    findings << (found.encoding.empty() ? QStringLiteral("没有声明编码，申报文件应为 GBK 编码")
                                        : QStringLiteral("声明的编码为%1，不是 GBK").arg(Quoted(Gbk(found.encoding))));
  }
  for (std::size_t key = 0; key < std::size(kKeyNames); ++key) {
    if (found.KeyEmpty(key)) findings << QString::fromUtf8(kKeyNames[key]) + QStringLiteral("为空");
  }
  if (!found.CountsAgree()) findings << CountFinding(found);
  if (found.duplicates > 0) findings << DuplicatesFinding(found);
  if (found.sameInvoices > 0) findings << SameInvoicesFinding(found);
  return findings;
}

bool InstallQtChineseTranslation(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString name = QStringLiteral("qtbase_zh_CN");
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      translator->load(name, QDir(QCoreApplication::applicationDirPath()).filePath("translations"))) {
    return QCoreApplication::installTranslator(translator);
  }
  delete translator;
  return false;
}

QString ShownFileName(const std::string& path) { return Utf8(ShownName(path)); }

QString Chinese(const Reason& reason) {
  return std::visit([](const auto& data) { return ChineseOf(data); }, reason);
}

}  // namespace tessarine
