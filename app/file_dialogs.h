// The open and save dialogs of the main window. Each is a component that
// keeps what the user confirmed last (filter and file) and shows a fresh
// dialog of the system on every Execute: Qt's own on Linux, the system's
// own on Windows. The file of each platform builds Execute;
// declaration_dialog.cpp holds what they share.
#pragma once

#include <QDir>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessarine {

class DeclarationDialog : public QObject {
  Q_OBJECT

 public:
  // Runs when the user confirms files, while the dialog is still open, so
  // that messages about them appear over it; the dialog closes afterwards
  // whatever happened. Returns whether the files were taken: only then is
  // the file remembered for the next run.
  using CanClose = std::function<bool(const QStringList& files)>;

  // An open dialog takes several files; a save dialog one file, with a
  // suffix that follows the filter, and asks before replacing it.
  DeclarationDialog(QWidget* owner, const QString& name, const QString& caption,
                    QFileDialog::AcceptMode mode, const QString& defaultSuffix, CanClose canClose)
      : QObject(owner),
        owner_(owner),
        caption_(caption),
        mode_(mode),
        defaultSuffix_(defaultSuffix),
        canClose_(std::move(canClose)) {
    setObjectName(name);
  }

  // Shows the dialog modally with the filter and the file confirmed last
  // (or preset since); a cancel leaves both as they were. The owner's window
  // has the focus again afterwards.
  void Execute();
  void PresetFile(const QString& file) { confirmedFile_ = file; }
  // Where the dialog starts while it has no file to suggest, if it is there.
  void PresetFolder(const QString& folder) { presetFolder_ = folder; }

 signals:
  // The files were confirmed and taken.
  void FilesTaken(const QStringList& files);

 private:
  // Runs the handler on `files` confirmed with the filter at `filter`
  // selected, and remembers what was taken. The name a save writes is the
  // program's to decide, on every platform: the filter's suffix when the
  // name has none, and a file that exists replaced only on Yes to the
  // program's question. Returns false when that answer is No: the dialog
  // stays open for another name.
  bool Confirm(QStringList files, int filter);

  QWidget* owner_;
  QString caption_;
  QFileDialog::AcceptMode mode_;
  QString defaultSuffix_;
  CanClose canClose_;
  int confirmedFilter_ = 0;  // in DeclarationFilters()
  QString confirmedFile_;
  QString presetFolder_;
};

}  // namespace tessarine
