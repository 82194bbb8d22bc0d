#include "app/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <memory>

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

// A typed name as the dialog takes it: "~" for the home folder where names
// are written so, a name without a suffix given `suffix` unless it names a
// folder, and a relative name taken in `folder`.
QString TypedFile(QString name, const QDir& folder, const QString& suffix) {
#ifdef Q_OS_UNIX
  if (!folder.exists(name) && (name == u'~' || name.startsWith(QStringLiteral("~/")))) {
    name.replace(0, 1, QDir::homePath());
  }
#endif
  const QString path = folder.absoluteFilePath(name);
  const QFileInfo info(path);
  if (!suffix.isEmpty() && !info.isDir() && !info.fileName().contains(u'.')) return path + u'.' + suffix;
  return path;
}

}  // namespace

QStringList TypedFiles(const QString& text, const QDir& folder, const QString& suffix) {
  if (!text.contains(u'"')) return {TypedFile(text, folder, suffix)};
  // Quoted names, one after another: every second piece between quotes.
  const QStringList pieces = text.split(u'"');
  QStringList files;
  for (qsizetype i = 1; i < pieces.size(); i += 2) {
    if (!pieces[i].isEmpty()) files << TypedFile(pieces[i], folder, suffix);
  }
  return files;
}

namespace {

// Qt's file dialog, handing the confirmed files over before it closes. A
// save dialog gives a name typed without a suffix the suffix of the selected
// filter, `fallbackSuffix` for all files, and asks before replacing a file.
class ConfirmingFileDialog final : public QFileDialog {
 public:
  ConfirmingFileDialog(QWidget* parent, const QString& caption, AcceptMode mode,
                       const QString& fallbackSuffix, std::function<void(const QStringList&)> confirm)
      : QFileDialog(parent, caption), fallbackSuffix_(fallbackSuffix), confirm_(std::move(confirm)) {
    setOption(DontUseNativeDialog);
    setAcceptMode(mode);
    setNameFilters(DeclarationNameFilters());
    setDefaultSuffix(fallbackSuffix);
    if (mode == AcceptSave) {
      setFileMode(AnyFile);
    } else {
      setFileMode(ExistingFiles);
    }
  }

  void accept() override {
    if (acceptMode() == AcceptSave) setDefaultSuffix(SuffixOfFilter(selectedNameFilter(), fallbackSuffix_));
    const QStringList files = acceptMode() == AcceptOpen ? ChosenFiles() : selectedFiles();
    // A folder is entered rather than confirmed; QFileDialog does that.
    if (files.isEmpty() || QFileInfo(files.constFirst()).isDir()) {
      QFileDialog::accept();
      return;
    }
    if (acceptMode() == AcceptSave && QFileInfo::exists(files.constFirst()) && !MayReplace(files.constFirst())) return;
    confirm_(files);
    // QFileDialog::accept would check the files again and could keep the
    // dialog open over a file that vanished; the work has been done already.
    QDialog::accept();
  }

 private:
  // Qt's own question, which QFileDialog::accept would ask; No is the default.
  bool MayReplace(const QString& file) {
    const QString question =
        QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(file).fileName());
    const auto answer =
        QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
  }

  // The files named in the file name field, every one of them: Qt's own
  // list leaves out the typed names of files that do not exist as soon as
  // one of the others does, and those must reach the open to be reported.
  // Without a name typed, the files selected in the list.
  QStringList ChosenFiles() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || edit->text().isEmpty()) return selectedFiles();
    return TypedFiles(edit->text(), directory(), defaultSuffix());
  }

  QString fallbackSuffix_;
  std::function<void(const QStringList&)> confirm_;
};

// Keeps the preset name selected, so that typing replaces it, until the
// user edits it: the dialog sets the name again once it has read the folder,
// which may happen after it is shown.
void KeepPresetNameSelected(QFileDialog& dialog) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr) return;
  auto edited = std::make_shared<bool>(false);
  const auto selectAllUnlessEdited = [edit, edited] {
    QMetaObject::invokeMethod(
        edit, [edit, edited] { if (!*edited) edit->selectAll(); }, Qt::QueuedConnection);
  };
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edited] { *edited = true; });
  QObject::connect(edit, &QLineEdit::textChanged, edit, selectAllUnlessEdited);
  selectAllUnlessEdited();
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

QString SuffixOfFilter(const QString& filter, const QString& fallback) {
  const QStringList parts = QString::fromUtf8(kFilter).split(u'|');
  const QStringList filters = DeclarationNameFilters();
  const qsizetype index = filters.indexOf(filter);
  if (index < 0) return fallback;
  const QString mask = parts[2 * index + 1].split(u';').constFirst();
  const QString suffix = mask.section(u'.', 1);
  return suffix == QLatin1String("*") || suffix.isEmpty() ? fallback : suffix;
}

DeclarationDialog::DeclarationDialog(QWidget* owner, const QString& name, const QString& caption,
                                     QFileDialog::AcceptMode mode, const QString& defaultSuffix,
                                     CanClose canClose)
    : QObject(owner),
      owner_(owner),
      caption_(caption),
      mode_(mode),
      defaultSuffix_(defaultSuffix),
      canClose_(std::move(canClose)),
      confirmedFilter_(DeclarationNameFilters().constFirst()) {
  setObjectName(name);
}

void DeclarationDialog::Execute() {
  ConfirmingFileDialog dialog(owner_, caption_, mode_, defaultSuffix_, [this, &dialog](const QStringList& files) {
    confirmedFilter_ = dialog.selectedNameFilter();
    if (!canClose_(files)) return;
    confirmedFile_ = files.constFirst();
    emit FilesTaken(files);
  });
  dialog.setObjectName(objectName());
  dialog.selectNameFilter(confirmedFilter_);
  if (!confirmedFile_.isEmpty()) {
    dialog.selectFile(confirmedFile_);
  } else if (!presetFolder_.isEmpty() && QFileInfo(presetFolder_).isDir()) {  // it may have gone since
    dialog.setDirectory(presetFolder_);
  }
  KeepPresetNameSelected(dialog);

  dialog.exec();
  // The window manager may leave no window active once the dialog is gone.
  owner_->window()->activateWindow();
}

void DeclarationDialog::PresetFile(const QString& file) { confirmedFile_ = file; }

void DeclarationDialog::PresetFolder(const QString& folder) { presetFolder_ = folder; }

}  // namespace tessarine
