// Qt's own file dialog, for Linux.
#include "app/file_dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "app/file_filters.h"
#include "app/typed_files.h"

namespace tessarine {

namespace {

// Qt's file dialog, handing the confirmed files over before it closes; it
// closes unless the handover says to stay open. An open dialog gives a name
// typed without a suffix `openSuffix`; a save leaves that to the handover.
class ConfirmingFileDialog final : public QFileDialog {
 public:
  ConfirmingFileDialog(QWidget* parent, const QString& caption, AcceptMode mode, const QString& openSuffix,
                       std::function<bool(const QStringList&)> confirm)
      : QFileDialog(parent, caption), confirm_(std::move(confirm)) {
    setOption(DontUseNativeDialog);
    // "XML文件(*.xml)" says the patterns already.
    setOption(HideNameFilterDetails);
    setAcceptMode(mode);
    setNameFilters(DeclarationNameFilters());
    if (mode == AcceptSave) {
      setFileMode(AnyFile);
    } else {
      setDefaultSuffix(openSuffix);
      setFileMode(ExistingFiles);
      KeepChosenFilesThatVanish();
    }
  }

  // The index of the selected filter in DeclarationFilters().
  int SelectedFilter() const { return IndexOfNameFilter(selectedNameFilter()); }

  void accept() override {
    const QStringList files = acceptMode() == AcceptOpen ? ChosenFiles() : selectedFiles();
    // A folder is entered rather than confirmed; QFileDialog does that.
    if (files.isEmpty() || QFileInfo(files.constFirst()).isDir()) {
      QFileDialog::accept();
      return;
    }
    if (!confirm_(files)) return;
    // QFileDialog::accept would check the files again and could keep the
    // dialog open over a file that vanished; the work has been done already.
    QDialog::accept();
  }

 private:
  // The files named in the file name field, every one of them: Qt's own
  // list leaves out the typed names of files that do not exist as soon as
  // one of the others does, and those must reach the open to be reported.
  // Without a name typed, the files selected in the list. Then the files
  // chosen that vanished since.
  QStringList ChosenFiles() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QStringList files = edit == nullptr || edit->text().isEmpty()
                            ? selectedFiles()
                            : TypedFiles(edit->text(), directory(), defaultSuffix());
    for (const QString& file : vanished_) {
      if (!files.contains(file)) files << file;
    }
    return files;
  }

  // A file chosen in the list and deleted before 打开 is pressed leaves the
  // list, the selection and the name field as the dialog sees the folder
  // change; it was chosen all the same, and its open is to say that it
  // cannot be. A name typed or another folder starts the choice afresh.
  void KeepChosenFilesThatVanish() {
    auto* files = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (files == nullptr || list == nullptr || edit == nullptr) return;
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, files](const QItemSelection&, const QItemSelection& deselected) {
              for (const QModelIndex& index : deselected.indexes()) {
                const QString file = files->filePath(index);
                if (index.column() == 0 && !QFileInfo::exists(file) && !vanished_.contains(file)) vanished_ << file;
              }
            });
    connect(edit, &QLineEdit::textEdited, this, [this] { vanished_.clear(); });
    connect(this, &QFileDialog::directoryEntered, this, [this] { vanished_.clear(); });
  }

  std::function<bool(const QStringList&)> confirm_;
  QStringList vanished_;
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
                              [this, &dialog](const QStringList& files) { return Confirm(files, dialog.SelectedFilter()); });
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
