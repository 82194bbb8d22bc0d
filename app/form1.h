// Form1, the main window: the editor, the open and save commands and the
// CRC companion written with every save.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/status/declaration_totals.h"
#include "merge/services.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

namespace tessarine {

class BoxMessages;
class DeclarationDialog;
class GbkMemo;
class MergeJob;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens the files that `given` names, in order, as if they were chosen in
  // the open dialog; the names are bytes as LocalPathOfGivenName takes them
  // (the program's arguments).
  void OpenGivenNames(const std::vector<std::string>& given);

  // The merge job behind the window, for a look at its state.
  const MergeJob& Job() const { return *job_; }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void OPenFileClick();
  void SaveFileClick();
  void changCRCClick();
  void NewFileClick();

 private:
  void FormCreate();
  // Opens `count` files in order, the i-th named by `localPath(i)`, which
  // throws for a name the system cannot take: that file alone is refused.
  // The messages come together once the editor shows the result. Returns
  // whether any file was taken.
  bool OpenNames(std::size_t count, const std::function<std::string(std::size_t)>& localPath);
  // The dialogs' confirm handlers; each returns whether the files were taken.
  bool OpenDialog1CanClose(const QStringList& files);
  bool SaveDialog1CanClose(const QStringList& files);
  // The questions before a save whose companion may not be its own, or
  // replaces a file while the declaration is new: whether to go on.
  bool MayWriteCompanionOf(const std::string& path) const;
  // Whether the editor's text is worth choosing a name for: what is no
  // declaration (the usage notes, the companion shown after a save) is
  // refused at once, before the save dialog, and a declaration that the
  // check fails only when the user says so. Sets `recordedName` to the name
  // its companion would record, which the check finds on the way. Throws
  // what GetText throws.
  bool MaySave(std::string& recordedName);
  // The window's keys, which work wherever the focus is in it.
  void AddWindowKeys();
  // What the window says of the editor's text: the title with its name and
  // "*" while it is not saved, and the status bar.
  void SetUnsaved(bool unsaved);
  void UpdateTitle();
  void UpdateCaretPlace();
  void UpdateTotals();
  // None: the text holds a character GBK cannot hold, and the counts stay.
  void ShowTotals(const std::optional<DeclarationTotals>& totals);
  // Shows each of the status bar's counters that its width holds whole.
  void FitCounters();
  // The editor's totals, counted on the calling thread while the editor
  // waits for it; none as for ShowTotals.
  std::optional<DeclarationTotals> TotalsOnWorker();
  // The size of the client area as designed, with the status bar below.
  QSize DesignedSize() const;
  // The file the save dialog suggests: before the first save,
  // `recordedName`, the name the companion will record, beside the file
  // opened first; after it, the file saved last.
  QString SaveSuggestion(const std::string& recordedName) const;

  GbkMemo* Memo1;
  QFrame* Bevel1;
  QPushButton* OPenFile;
  QPushButton* SaveFile;
  QPushButton* Close;
  QPushButton* changCRC;
  QStatusBar* StatusBar1;
  QLabel* caretPlace_;
  QLabel* records_;
  QLabel* filesMerged_;
  QLabel* amount_;  // the total of JE
  QLabel* tax_;     // the total of SE
  // Counts records and sums amounts once typing pauses.
  QTimer* totalsAfterTyping_;
  QAction* newFile_;
  DeclarationDialog* OpenDialog1;
  DeclarationDialog* SaveDialog1;

  std::unique_ptr<EditorText> editor_;
  std::unique_ptr<BoxMessages> messages_;
  // The same boxes for the logic on a worker thread.
  std::unique_ptr<MessageSink> workerMessages_;
  std::unique_ptr<MergeJob> job_;
  // The path the save dialog was confirmed with, and whether the save to it
  // succeeded.
  std::string savePath_;
  bool saveDone_ = false;
  bool saved_ = false;  // a save has written a declaration
  int mergedFileCount_ = 0;  // files taken since the start or 新建
  bool placed_ = false;      // moved inside the screen once, when first shown
};

}  // namespace tessarine
