// The open and save dialogs of the main window. Each is a component that
// keeps what the user confirmed last (filter and file) and shows a fresh
// Qt file dialog on every Execute, so that nothing of one run (a completer
// popup, a half-typed name) outlives it.
#pragma once

#include <QDir>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessarine {

// The declaration file types, as the window's dialogs offer them.
QStringList DeclarationNameFilters();

// The suffix a save dialog gives a name typed without one while `filter`
// is selected: the filter's own extension, or `fallback` for all files.
QString SuffixOfFilter(const QString& filter, const QString& fallback);

// The files that the text of an open dialog's file name field names, in its
// order: one name, or names each in double quotes; a relative name is taken
// in `folder`, and a name without a suffix gets `suffix`, as the dialog does.
QStringList TypedFiles(const QString& text, const QDir& folder, const QString& suffix);

class DeclarationDialog : public QObject {
  Q_OBJECT

 public:
  // Runs when the user confirms files, while the dialog is still open, so
  // that messages about them appear over it; the dialog closes afterwards
  // whatever happened. Returns whether the files were taken: only then is
  // the file remembered for the next run.
  using CanClose = std::function<bool(const QStringList& files)>;

  // An open dialog takes several existing files; a save dialog one file,
  // with a suffix that follows the filter, and asks before replacing it.
  DeclarationDialog(QWidget* owner, const QString& name, const QString& caption,
                    QFileDialog::AcceptMode mode, const QString& defaultSuffix, CanClose canClose);

  // Shows the dialog modally with the filter and the file confirmed last
  // (or preset since); a cancel leaves both as they were. The owner's window
  // has the focus again afterwards.
  void Execute();
  void PresetFile(const QString& file);
  // Where the dialog starts while it has no file to suggest, if it is there.
  void PresetFolder(const QString& folder);

 signals:
  // The files were confirmed and taken.
  void FilesTaken(const QStringList& files);

 private:
  QWidget* owner_;
  QString caption_;
  QFileDialog::AcceptMode mode_;
  QString defaultSuffix_;
  CanClose canClose_;
  QString confirmedFilter_;
  QString confirmedFile_;
  QString presetFolder_;
};

}  // namespace tessarine
