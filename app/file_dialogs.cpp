#include "app/file_dialogs.h"

#include <QFileInfo>

namespace tessarine {

namespace {

// Pairs of description and ';'-separated masks.
constexpr char kFilter[] =
    "XML文件(*.xml)|*.XML|txt文件(*.txt)|*.txt|SQL文件(*.sql)|*.sql|所有文件(*.*)|*.*";

// A mask as the file systems the filter was written for read it: without
// regard to letter case, and "*.*" for every file.
QStringList Patterns(const QString& masks) {
  QStringList patterns;
  for (const QString& mask : masks.split(u';', Qt::SkipEmptyParts)) {
    if (mask == QLatin1String("*.*")) {
      patterns << QStringLiteral("*");
      continue;
    }
    patterns << mask << mask.toLower() << mask.toUpper();
  }
  patterns.removeDuplicates();
  return patterns;
}

}  // namespace

QStringList DeclarationNameFilters() {
  const QStringList parts = QString::fromUtf8(kFilter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i] + QStringLiteral(" (") + Patterns(parts[i + 1]).join(u' ') + u')';
  }
  return filters;
}

DeclarationDialog::DeclarationDialog(QWidget* parent, const QString& name,
                                     const QString& caption, AcceptMode mode,
                                     const QString& defaultSuffix)
    : QFileDialog(parent, caption) {
  setObjectName(name);
  setOption(DontUseNativeDialog);
  setAcceptMode(mode);
  if (mode == AcceptSave) {
    setFileMode(AnyFile);
    setOption(DontConfirmOverwrite);
  } else {
    setFileMode(ExistingFiles);
  }
  setDefaultSuffix(defaultSuffix);
  setNameFilters(DeclarationNameFilters());
  confirmedFilter_ = nameFilters().constFirst();
}

int DeclarationDialog::Run() {
  selectNameFilter(confirmedFilter_);
  selectFile(confirmedFile_);
  return exec();
}

void DeclarationDialog::PresetFile(const QString& file) { confirmedFile_ = file; }

void DeclarationDialog::accept() {
  const QStringList files = selectedFiles();
  // A folder is entered rather than confirmed; QFileDialog does that.
  if (files.isEmpty() || QFileInfo(files.constFirst()).isDir()) {
    QFileDialog::accept();
    return;
  }
  confirmedFilter_ = selectedNameFilter();
  confirmedFile_ = files.constFirst();
  emit Confirming(files);
  // QFileDialog::accept would check the files again and could keep the
  // dialog open over a file that vanished; the work has been done already.
  QDialog::accept();
}

}  // namespace tessarine
