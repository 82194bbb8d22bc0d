// The open and save dialogs of the main window: Qt's own file dialog that
// hands the chosen files over while it is still open, and that remembers the
// filter and file confirmed last.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace tessarine {

// The declaration file types, as the window's dialogs offer them.
QStringList DeclarationNameFilters();

class DeclarationDialog : public QFileDialog {
  Q_OBJECT

 public:
  // An open dialog takes several existing files; a save dialog one file,
  // replaced without a question.
  DeclarationDialog(QWidget* parent, const QString& name, const QString& caption,
                    AcceptMode mode, const QString& defaultSuffix);

  // Shows the dialog modally with the filter and the file confirmed last
  // (or preset since); a cancel leaves both as they were.
  int Run();
  void PresetFile(const QString& file);

 public slots:
  void accept() override;

 signals:
  // The confirmed files, in the order chosen, while the dialog is still
  // open: messages about them appear over it. It closes afterwards whatever
  // happened.
  void Confirming(const QStringList& files);

 private:
  QString confirmedFilter_;
  QString confirmedFile_;
};

}  // namespace tessarine
