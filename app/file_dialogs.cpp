// Qt's own file dialog, for Linux.
#include "app/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "app/file_filters.h"
#include "app/typed_files.h"

namespace tessarine {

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
    // "XML文件(*.xml)" says the patterns already.
    setOption(HideNameFilterDetails);
    setAcceptMode(mode);
    setNameFilters(DeclarationNameFilters());
    setDefaultSuffix(fallbackSuffix);
    if (mode == AcceptSave) {
      setFileMode(AnyFile);
    } else {
      setFileMode(ExistingFiles);
    }
  }

  // The index of the selected filter in DeclarationFilters().
  int SelectedFilter() const { return IndexOfNameFilter(selectedNameFilter()); }

  void accept() override {
    if (acceptMode() == AcceptSave) setDefaultSuffix(SuffixOfFilter(SelectedFilter(), fallbackSuffix_));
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

void DeclarationDialog::Execute() {
  ConfirmingFileDialog dialog(owner_, caption_, mode_, defaultSuffix_,
                              [this, &dialog](const QStringList& files) { Confirm(files, dialog.SelectedFilter()); });
  dialog.setObjectName(objectName());
  dialog.selectNameFilter(DeclarationNameFilters().value(confirmedFilter_));
  if (!confirmedFile_.isEmpty()) {
    dialog.selectFile(confirmedFile_);
  } else if (!presetFolder_.isEmpty() && QFileInfo(presetFolder_).isDir()) {  // it may have gone since
    dialog.setDirectory(presetFolder_);
  }
  KeepPresetNameSelected(dialog);
  // Wide enough for the list's size and date columns, within the screen.
  const QRect screen = owner_->screen()->availableGeometry();
  dialog.resize(std::min(760, screen.width()), std::min(std::max(dialog.height(), 440), screen.height()));

  dialog.exec();
  // The window manager may leave no window active once the dialog is gone.
  owner_->window()->activateWindow();
}

}  // namespace tessarine
