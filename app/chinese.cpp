/*
 * Turns a declaration's check results, the logic's reasons and Qt's own dialogs into Chinese for
 * the window. ChineseFindings walks the review in a fixed order and adds one line for each
 * problem, so an empty list means that the check found none. Text read from the declaration is
 * decoded by Gbk, while words from the program's own logic pass through Utf8.
 */
#include "app/chinese.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/gbk_text.h"
#include "crc/review.h"
#include "merge/reason_chinese.h"

namespace tessarine {

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Quoted(const QString& text) { return u'“' + text + u'”'; }

QString Gbk(const std::string& bytes) {
  return GbkDecoder().Decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Qt words the common reasons in its own Chinese, and asks the system for
// the others, which answers in the user's language.
std::string QtSystemWords(int systemCode) { return qt_error_string(systemCode).toStdString(); }

// The check's keys, in the order DeclarationReview::Keys gives them.
constexpr const char* kKeyNames[] = {"纳税人识别号", "抵扣发票种类", "所属时期"};

QString CountFinding(const DeclarationReview& found) {
  const QString declared = found.declaredCount
                               ? QStringLiteral("声明的记录数为%1").arg(Quoted(Gbk(*found.declaredCount)))
                               : QStringLiteral("没有声明记录数");
  // arg fills only the literal after the plus, so a %1 inside the declared count stays as it was
  // read.
  return declared + QStringLiteral("，实际有 %1 条记录").arg(found.foundCount);
}

QString DuplicatesFinding(const DeclarationReview& found) {
  QStringList where;
  for (const DuplicatePair& pair : found.pairs) {
    where << QStringLiteral("第 %1 行重复第 %2 行").arg(pair.repeat.line).arg(pair.first.line);
  }
  // The review may list fewer pairs than it counted: with 5 repeats and 3 pairs, 等 follows the
  // third.
  const QString more = found.pairs.size() < found.duplicates ? QStringLiteral("等") : QString();
  return QStringLiteral("有 %1 条记录重复：%2%3").arg(found.duplicates).arg(where.join(u'，'), more);
}

QString SameInvoicesFinding(const DeclarationReview& found) {
  QStringList where;
  for (const SameInvoicePair& pair : found.invoicePairs) {
    // Stays empty when no field is named as differing; the line then says that other content
    // differs.
    QStringList differing;
    for (const std::string& name : pair.differing) differing << Gbk(name);
    where << QStringLiteral("第 %1 行与第 %2 行的 %3（%4）")
                 .arg(pair.repeat.line)
                 .arg(pair.first.line)
                 .arg(Gbk(pair.number),
                      differing.isEmpty() ? QStringLiteral("其他内容不同") : differing.join(u'、') + QStringLiteral("不同"));
  }
  const QString more = found.invoicePairs.size() < found.sameInvoices ? QStringLiteral("等") : QString();
  // Both texts go in by one call, since a number or name from the declaration may itself hold %3,
  // which a further chained arg would replace.
  return QStringLiteral("有 %1 条记录的票号与前面的记录相同但内容不同：%2%3").arg(found.sameInvoices).arg(where.join(u'，'), more);
}

}  // namespace

QStringList ChineseFindings(const DeclarationReview& found) {
  QStringList findings;
  if (!found.IsGbk()) {
    findings << (found.encoding.empty() ? QStringLiteral("没有声明编码，申报文件应为 GBK 编码")
                                        : QStringLiteral("声明的编码为%1，不是 GBK").arg(Quoted(Gbk(found.encoding))));
  }
  // The index picks both the name and the key tested, so the two orders must stay alike.
  for (std::size_t key = 0; key < std::size(kKeyNames); ++key) {
    if (found.KeyEmpty(key)) findings << QString::fromUtf8(kKeyNames[key]) + QStringLiteral("为空");
  }
  if (!found.CountsAgree()) findings << CountFinding(found);
  if (found.duplicates > 0) findings << DuplicatesFinding(found);
  if (found.sameInvoices > 0) findings << SameInvoicesFinding(found);
  return findings;
}

bool InstallQtChineseTranslation(QCoreApplication& application) {
  // The application owns the translator, which must outlive this call: installing it does not copy
  // it.
  auto* translator = new QTranslator(&application);
  const QString name = QStringLiteral("qtbase_zh_CN");
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      translator->load(name, QDir(QCoreApplication::applicationDirPath()).filePath("translations"))) {
    return QCoreApplication::installTranslator(translator);
  }
  // Neither folder had the translation, so the translator goes now, not when the application ends.
  delete translator;
  return false;
}

QString ShownFileName(const std::string& path) { return Utf8(ShownName(path)); }

QString Chinese(const Reason& reason) { return Utf8(ChineseReason(reason, QtSystemWords)); }

}  // namespace tessarine
