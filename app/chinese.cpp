#include "app/chinese.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace tessarine {

namespace {

// The logic's phrasings and their Chinese; \1, \2 are what the English
// captured (a marker, a path, the system's reason).
struct Phrase {
  const char* english;
  const char* chinese;
};
constexpr Phrase kPhrases[] = {
    {R"re(^"(.*)" is missing$)re", "缺少标记“\\1”"},
    {R"re(^"(.*)" comes before "(.*)"$)re", "标记“\\1”出现在“\\2”之前"},
    {R"re(^the merged text would have no "RECORDCOUNT=" before "CJLX="$)re",
     "合并后的文本中“CJLX=”之前没有“RECORDCOUNT=”"},
    {R"re(^Cannot open file (.*): (.*)$)re", "无法打开文件 \\1：\\2"},
    {R"re(^Cannot read file (.*): (.*)$)re", "无法读取文件 \\1：\\2"},
    {R"re(^Cannot create file (.*): (.*)$)re", "无法创建文件 \\1：\\2"},
    {R"re(^Stream write error on (.*): (.*)$)re", "写入文件 \\1 时出错：\\2"},
};

}  // namespace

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

QString ChineseReason(std::string_view reason) {
  const QString english = QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
  for (const Phrase& phrase : kPhrases) {
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromUtf8(phrase.english)).match(english);
    if (!match.hasMatch()) continue;
    // One pass, so that a captured path holding "\1" (a Windows folder, say)
    // is not taken for a placeholder.
    const QString pattern = QString::fromUtf8(phrase.chinese);
    QString chinese;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == u'\\' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
        chinese += match.captured(pattern[++i].digitValue());
      } else {
        chinese += pattern[i];
      }
    }
    return chinese;
  }
  return english;
}

}  // namespace tessarine
