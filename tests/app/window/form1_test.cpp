/*
 * Drives the main window through its buttons, keys, drops and file dialogs on files written to a
 * scratch folder, then compares the editor's bytes, the merge job, the message boxes and the files
 * left behind with what is expected. A modal dialog or box blocks the call that shows it, so its
 * answer is queued as a zero timer first and runs inside the dialog's own event loop. The helpers
 * copy what they saw into a list that belongs to the waiting test, then close the dialog. Window
 * and scratch folder are made anew for a test and for a data row, and the settings file is removed
 * before the window exists.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QLabel>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/background_work.h"
#include "app/chinese.h"
#include "app/editor/gbk_memo.h"
#include "app/editor/gbk_table.h"
#include "app/file_dialogs.h"
#include "app/typed_files.h"
#include "app/window_place.h"
#include "app/file_filters.h"
#include "app/form1.h"
#include "app/message_boxes.h"
#include "app/local_path.h"
#include "crc/companion.h"
#include "merge/merge_job.h"
#include "tests/support/fixtures.h"
#ifdef Q_OS_WIN
#include "tests/app/window/system_file_dialog.h"
#endif

namespace tessarine {
namespace {

using testing::DeclarationFields;
using testing::MakeDeclaration;
using testing::ReadBytes;

// One modal window as it was when AnswerBoxes met it, copied because the widget is gone once the
// blocked call returns. A file dialog is stored in the same list with its object name as title,
// NoIcon and NoButton, so one list keeps the order in which questions and dialogs came.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QPoint offCentre;  // from the middle of the screen
  QMessageBox::StandardButton defaultButton;
};

// Each box's caption and icon, "Error critical" say.
QStringList Kinds(const std::vector<SeenBox>& seen) {
  // NoIcon reads as " dialog" because AnswerBoxes stores file dialogs that way: a question
  // followed by the save dialog gives {"Confirm warning", "SaveDialog1 dialog"}. A box that really
  // had no icon would read the same.
  QStringList kinds;
  for (const SeenBox& box : seen) {
    kinds << box.title + (box.icon == QMessageBox::Critical      ? QStringLiteral(" critical")
                          : box.icon == QMessageBox::Information ? QStringLiteral(" information")
                          : box.icon == QMessageBox::Warning     ? QStringLiteral(" warning")
                          : box.icon == QMessageBox::NoIcon      ? QStringLiteral(" dialog")
                                                                 : QStringLiteral(" other"));
  }
  return kinds;
}

// Runs `then` once the window waits for nothing but the user: while its
// work runs on a worker, only a message box of that work is waited for.
void WhenWindowWaits(std::function<void()> then) {
  // Each try is a fresh zero timer, so the window's own events run between two tries. The callback
  // must be queued before the call that opens a dialog, as that call does not return until the
  // dialog is closed.
  QTimer::singleShot(0, [then = std::move(then)] {
    // A file dialog does not end the wait while work is running; a message box does, because the
    // work may itself be waiting for the box's answer, and holding out for its end would then
    // never finish.
    if (WorkInProgress() && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr) {
      WhenWindowWaits(then);
      return;
    }
    then();
  });
}

// Reads and closes the message boxes that appear from now on, one fresh
// single-shot per box: a timer does not fire again while its own slot waits
// in the box's exec(). A question is answered with `reply`. A file dialog
// found instead counts as "<its name> dialog" and is confirmed with `file`,
// or cancelled when there is none.
void AnswerBoxes(std::vector<SeenBox>* seen, QMessageBox::StandardButton reply = QMessageBox::Yes,
                 const QString& file = {}) {
  // The timer keeps the raw pointer `seen`, so the list must outlive the last timer queued here.
  // Callers run processEvents() before their list goes out of scope, which uses up the timer left
  // over when no further box comes.
  WhenWindowWaits([seen, reply, file] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      seen->push_back({dialog->objectName(), {}, QMessageBox::NoIcon, {}, QMessageBox::NoButton});
      // Cancelling ends the chain: no new timer is queued, so a box shown after this would stay
      // open.
      if (file.isEmpty()) {
        dialog->reject();
        return;
      }
      // selectFile leaves the file name field alone while it has the focus.
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      dialog->selectFile(file);
      // Queued before accept(), which may itself ask a question and block in it. `file` is left
      // out on purpose of this call's arguments, so a second file dialog in the same run would be
      // cancelled and not confirmed again.
      AnswerBoxes(seen, reply);
      static_cast<QDialog*>(dialog)->accept();  // public there, and virtual
      return;
    }
    // No modal window means that the last answer led to no further box, and the chain ends here.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // Everything is copied before the click, since the box may be destroyed as soon as its exec()
    // returns. The centre is taken relative to the box's own screen, which makes it independent of
    // where that screen lies on the desktop.
    seen->push_back({box->windowTitle(), box->text(), box->icon(),
                     box->geometry().center() - box->screen()->geometry().center(),
                     box->standardButton(box->defaultButton())});
    // Queued before the click, so a timer is already waiting when the next box, if one follows,
    // starts its event loop.
    AnswerBoxes(seen, reply, file);
    // A box with an OK button gets OK whatever `reply` says. Otherwise `reply` must be one of the
    // box's buttons, because button() returns null for one that is not there.
    box->button(box->button(QMessageBox::Ok) != nullptr ? QMessageBox::Ok : reply)->click();
  });
}

// Whether `first` and then `second` occur in `text`.
bool InOrder(const std::string& text, const char* first, const char* second) {
  // The second search starts at the place of the first match and not behind it, so `second` must
  // differ from `first`: the same text given twice would match itself. Only the first occurrence
  // of `first` has to be tried, as any later one leaves less text to search.
  const std::size_t at = text.find(first);
  return at != std::string::npos && text.find(second, at) != std::string::npos;
}

// Paths are handled as bytes in the scratch folder and the job but as QString in Qt. decodeName
// turns the bytes into text by Qt's rule for file names, and comparisons of shown paths go through
// here.
QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// A path as the window shows it: with the system's separators.
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// How the test answers the next file dialog.
struct DialogAnswer {
  // The order matters for a merge: the first file opened becomes the reference whose path the job
  // reports.
  QStringList files;      // confirmed, in this order; none: cancel
  QString filter;         // chosen before confirming, when not empty
  // Passed to AnswerBoxes as its `reply`, so it answers whichever question without an OK button
  // comes after confirming, not just the one about replacing a file.
  QMessageBox::StandardButton replace = QMessageBox::Yes;  // asked before replacing a file
};

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot of the same name, which then runs once per row, with init() before
// and cleanup() after it. A new test therefore has to be declared here to be run at all.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void windowFrame();
  void layout_data();
  void layout();
  void tabOrder();
  void startShowsUsage();
  void closeClosesTheWindow();
  void windowKeepsItsDesignedSize();
  void enterPressesTheFocusedButton();
  void dialogsSpeakChineseAndBoxesSayOk();

  void openFirstShowsTheFileWithCrLf();
  void openSecondMatchingShowsTheMerge();
  void openOtherPeriodIsRefused();
  void openSameFileTwiceIsRefused();
  void openPartlyMergedFileSaysHowManyRecordsWereThere();
  void openCorrectedInvoiceAgainSaysItsNumber();
  void openSeveralAtOnceTakesThemInOrder();
  void droppedFilesAreOpened();
  void givenNamesOpenTheOthersAndOneBoxSaysWhatFailed();
  void droppedNameThatIsNoTextIsOpenedByItsBytes();
  void missingFirstFileIsReported();
  void missingSecondFileIsInformation();
  void missingFileAmongTypedNamesIsReported_data();
  void missingFileAmongTypedNamesIsReported();
  void typedNames_data();
  void typedNames();
  void fileDeletedAfterItWasChosenIsReported_data();
  void fileDeletedAfterItWasChosenIsReported();

  void saveWritesDeclarationAndCompanion();
  void saveIntoMissingFolderIsReported();
  void saveOfUnencodableTextIsReported();
  void nameTheCodePageCannotHoldIsRefused_data();
  void nameTheCodePageCannotHoldIsRefused();
  void nameTheCodePageCannotHoldIsRefusedAlone();
  void cancelChangesNothing_data();
  void cancelChangesNothing();
  void openDialogRemembersConfirmedFilterAndFile();
  void openDialogForgetsAPathThatFailed();
  void openDialogPresetNameIsSelected();
  void saveOfWhatIsNoDeclarationIsRefused_data();
  void saveOfWhatIsNoDeclarationIsRefused();
  void saveOfWhatCheckFailsAsksFirst_data();
  void saveOfWhatCheckFailsAsksFirst();
  void saveSuffixFollowsTheFilter_data();
  void saveSuffixFollowsTheFilter();
  void saveSuggestsTheNameTheCompanionRecords_data();
  void saveSuggestsTheNameTheCompanionRecords();
  void saveAsksBeforeReplacingAFile_data();
  void saveAsksBeforeReplacingAFile();
  void saveUnderANameNotEndingInJkXmlAsksFirst_data();
  void saveUnderANameNotEndingInJkXmlAsksFirst();
  void saveAsksBeforeReplacingACompanionAlone_data();
  void saveAsksBeforeReplacingACompanionAlone();
  void openDialogStartsInTheFolderUsedLastAfterARestart();
  void openDialogGoesOnWhereGivenFilesAre();

  void titleNamesTheFileAndMarksUnsavedWork();
  void saveDialogOpensWhereTheLastAttemptWas();
  void companionThatCannotBeWrittenSaysNothingWasSaved();
  void dialogsListEachTypeOnceAndAreWide();
  void windowIsMovedOnlyAsFarAsTheScreenNeeds_data();
  void windowIsMovedOnlyAsFarAsTheScreenNeeds();
  void statusBarTellsPlaceRecordsFilesAndTotals();
  void whatASaveWroteHasTheStatusBarToItself();
  void statusBarShowsEachFigureWhole();
  void newStartsTheNextDeclaration_data();
  void newStartsTheNextDeclaration();
  void windowKeysWorkWhereverTheFocusIs_data();
  void windowKeysWorkWhereverTheFocusIs();
  void windowIsActiveAfterAMessageBox();

  void errorReportText_data();
  void errorReportText();

 private:
  // The name is the widget's object name, spelled as in the form, "OPenFile" and "changCRC"
  // included. An unknown name gives null, which the callers do not test.
  QPushButton* Button(const char* name) const { return form_->findChild<QPushButton*>(name); }
  // The title as the window system shows it.
  QString Title() const { return form_->windowHandle()->title(); }
  // Measured instead of fixed, because the bar's height follows from font and style. Expected
  // window heights are written as the designed 348 plus this.
  int StatusBarHeight() const { return form_->findChild<QStatusBar*>("StatusBar1")->height(); }
  // The status bar's part `name`, as it reads.
  QString StatusPart(const char* name) const { return form_->findChild<QLabel*>(name)->text(); }
  // The editor's content as GBK bytes, so that it can be compared directly with files read by
  // ReadBytes and with the job's merged text.
  std::string MemoBytes() const { return form_->findChild<GbkMemo*>("Memo1")->Bytes(); }
  // Returns the full path of the written file. With fields left at their defaults the declaration
  // holds two records, "1" and "2", in period 201901; many of the expected counts below start from
  // these two.
  std::string Write(const char* name, const DeclarationFields& fields) const {
    return dir_->Write(name, MakeDeclaration(fields));
  }
  // Clicks `button`, answers the dialog `dialog` that it shows, and returns
  // the message boxes that appeared.
  std::vector<SeenBox> Answer(const char* button, const char* dialog, const DialogAnswer& answer);
  // Leaves the filter as the dialog has it. The returned list is empty when all went without a
  // word, which is what most tests demand of their preparations.
  std::vector<SeenBox> Open(const QStringList& files) {
    return Answer("OPenFile", "OpenDialog1", {files, {}});
  }
  // Answers Yes to the questions that follow, so a save over an existing file goes through and the
  // question shows up in the returned list. Tests that need a No call Answer directly.
  std::vector<SeenBox> Save(const QString& file) {
    return Answer("SaveFile", "SaveDialog1", {{file}, {}});
  }
  // Clicks `button` and returns the message boxes and file dialogs that
  // appeared, as AnswerBoxes answers them.
  std::vector<SeenBox> Click(const char* button, QMessageBox::StandardButton reply = QMessageBox::Yes,
                             const QString& file = {}) {
    std::vector<SeenBox> seen;
    // Queued before the click, because click() does not return while a box or dialog is open.
    AnswerBoxes(&seen, reply, file);
    Button(button)->click();
    // Runs events that were posted during the click and the timer that found no further box. That
    // timer holds a pointer to `seen`, so it has to run before the function returns.
    QCoreApplication::processEvents();
    return seen;
  }
  // The files the dialog suggests when `button` shows it, and the folder it
  // shows, last; the dialog is then cancelled.
  QStringList Suggested(const char* button, const char* dialog);

  // The folder the window's files lie in, which has to outlive the window. Declared first, it is
  // also destroyed last should cleanup() not have run.
  std::unique_ptr<testing::ScratchDir> dir_;
  std::unique_ptr<TForm1> form_;
};

// Runs `look` on the file dialog `name` once it is shown by the next
// event loop (the dialogs are made anew for each run).
void WhenDialogShown(QWidget* owner, const char* name, std::function<void(QFileDialog*)> look) {
  // The dialog is looked up by object name below `owner` when the timer fires, not when it is
  // queued, since it does not exist yet at that point. `look` must close it, or the click that
  // opened it never returns.
  WhenWindowWaits([owner, name, look] {
    auto* shown = owner->findChild<QFileDialog*>(name);
    // A failed check returns from this lambda only and marks the test as failed; the test function
    // itself runs on.
    QVERIFY2(shown != nullptr, name);
    look(shown);
  });
}

#ifdef Q_OS_WIN
// The system's dialog of the Windows build, driven through its controls.
std::vector<SeenBox> Form1Test::Answer(const char* button, const char* dialog,
                                       const DialogAnswer& answer) {
  std::vector<SeenBox> seen;
  // The system's dialog has no object name to look for, so it is found by its title. The titles
  // are the ones the other tests expect of the window's dialogs.
  const QString title = QString::fromUtf8(qstrcmp(dialog, "OpenDialog1") == 0 ? "打开文件" : "保存文件");
  testing::WhenSystemDialogShown(title, [&](HWND shown) {
    if (!answer.filter.isEmpty()) {
      // The type is chosen by its position, so the filter must be spelled just as in
      // DeclarationNameFilters(), where indexOf gives, for example, 3 for the last one.
      testing::SelectFileType(shown, static_cast<int>(DeclarationNameFilters().indexOf(answer.filter)));
    }
    if (answer.files.isEmpty()) {
      testing::CancelDialog(shown);
      return;
    }
    // Queued before the files are confirmed, because confirming may bring up the question about
    // replacing a file while the dialog is still open.
    AnswerBoxes(&seen, answer.replace);
    testing::ConfirmFiles(shown, answer.files);
    // Kept open by a question answered No: a person would cancel then.
    if (IsWindowVisible(shown)) testing::CancelDialog(shown);
  });
  // Blocks until the dialog is closed. The lambda above can hold `answer`, `seen` and `title` by
  // reference for that reason.
  Button(button)->click();
  QCoreApplication::processEvents();
  return seen;
}
#else
std::vector<SeenBox> Form1Test::Answer(const char* button, const char* dialog,
                                       const DialogAnswer& answer) {
  // The same contract as with the system's dialog: filter first, then either cancel or confirm,
  // with the answers to later boxes queued before the confirmation.
  std::vector<SeenBox> seen;
  WhenDialogShown(form_.get(), dialog, [&](QFileDialog* shown) {
    if (!answer.filter.isEmpty()) shown->selectNameFilter(answer.filter);
    if (answer.files.isEmpty()) {
      shown->reject();
      return;
    }
    // selectFile leaves the file name field alone while it has the focus.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // A single file is selected by its full path. Several are given as the quoted names a person
    // would type, such as "b.xml" "a.xml", which keeps the order in which they were listed.
    if (answer.files.size() == 1) {
      shown->selectFile(answer.files.constFirst());
    } else {
      // The names are typed without their folder, so all files of one answer must lie in the
      // folder of the first.
      shown->setDirectory(QFileInfo(answer.files.constFirst()).absolutePath());
      QStringList names;
      for (const QString& file : answer.files) names << u'"' + QFileInfo(file).fileName() + u'"';
      shown->selectFile(names.join(u' '));
    }
    // accept() may ask about replacing a file and wait there, so the answer must be queued before
    // it is called.
    AnswerBoxes(&seen, answer.replace);
    static_cast<QDialog*>(shown)->accept();  // public there, and virtual
    // Kept open by a question answered No: a person would cancel then.
    if (shown->isVisible()) shown->reject();
  });
  // Returns once the dialog is closed and the click has been handled. Events posted meanwhile, and
  // the spare timer that points to `seen`, are run by processEvents() on the next line.
  Button(button)->click();
  QCoreApplication::processEvents();
  return seen;
}
#endif

// The folder is appended behind the files, so callers read it with constLast() and the suggested
// file with value(0). The dialog is rejected, so looking at the suggestion does not confirm it.
QStringList Form1Test::Suggested(const char* button, const char* dialog) {
  QStringList shown;
  WhenDialogShown(form_.get(), dialog, [&shown](QFileDialog* fileDialog) {
    shown << fileDialog->selectedFiles() << fileDialog->directory().absolutePath();
    fileDialog->reject();
  });
  Button(button)->click();
  return shown;
}

// Asks for the path anew at each call. It lies in the tests' own folder only after initTestCase()
// has switched the test mode on; before that it would be the settings file of the user.
QString SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tessarine.ini");
}

// Runs once, before the first init(). Both steps have to come before any window is made: the
// window's settings path depends on the first, and the texts of Qt's dialogs on the second.
void Form1Test::initTestCase() {
  // The window's settings go to a folder of the tests' own.
  QStandardPaths::setTestModeEnabled(true);
  // As the program does at its start.
  QVERIFY2(InstallQtChineseTranslation(*QCoreApplication::instance()), "qt6-translations-l10n is installed");
}

#ifdef Q_OS_WIN
// The tests of what Qt's file dialog does, which the window shows on Linux;
// file_dialogs_windows_test tests the system's own that it shows on Windows
// (where a missing folder is refused by the dialog itself). The others drive
// the system's dialog here.
bool DrivesQtFileDialog(const char* test) {
  // Matched by the exact name of the test function, without a row's name, so renaming one of these
  // tests means changing it here too. A test that looks into a QFileDialog through WhenDialogShown
  // or Suggested belongs in this list.
  static const QStringList kTests = {
      "enterPressesTheFocusedButton", "dialogsSpeakChineseAndBoxesSayOk", "missingFirstFileIsReported",
      "missingSecondFileIsInformation", "saveIntoMissingFolderIsReported", "openDialogRemembersConfirmedFilterAndFile",
      "openDialogForgetsAPathThatFailed", "openDialogPresetNameIsSelected", "saveSuggestsTheNameTheCompanionRecords",
      "openDialogStartsInTheFolderUsedLastAfterARestart", "openDialogGoesOnWhereGivenFilesAre",
      "missingFileAmongTypedNamesIsReported", "typedNames", "fileDeletedAfterItWasChosenIsReported", "saveDialogOpensWhereTheLastAttemptWas",
      "dialogsListEachTypeOnceAndAreWide"};
  return kTests.contains(QLatin1String(test));
}
#endif

void Form1Test::init() {
#ifdef Q_OS_WIN
  // Skipped before a window or folder is made, so a listed test costs nothing here and cannot hang
  // on a dialog it does not find.
  if (DrivesQtFileDialog(QTest::currentTestFunction())) QSKIP("the window shows the system's file dialogs here");
#endif
  // Removed before the window is made, so that the folder one test used last does not become the
  // starting folder of the next.
  QFile::remove(SettingsFile());
  dir_ = std::make_unique<testing::ScratchDir>();
  form_ = std::make_unique<TForm1>();
  form_->show();
  // The tests read the title from windowHandle() and send keys and clicks to widgets, which needs
  // a window that the window system really shows.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void Form1Test::cleanup() {
  // The window goes first, while the files it has opened still exist; then the folder is removed.
  form_.reset();
  dir_.reset();
}

void Form1Test::windowFrame() {
  QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
  QCOMPARE(Title(), QStringLiteral("Tessarine"));
  QVERIFY(!form_->windowIcon().isNull());
  // The designed client area, and the status bar below it.
  QCOMPARE(form_->geometry(), QRect(192, 107, 536, 348 + StatusBarHeight()));
  // The bar starts at 348, the height of the designed client area, and so takes nothing from the
  // space of the controls above it.
  QCOMPARE(form_->findChild<QStatusBar*>("StatusBar1")->geometry(), QRect(0, 348, 536, StatusBarHeight()));
  QCOMPARE(form_->backgroundRole(), QPalette::Button);
  QVERIFY(form_->autoFillBackground());
#ifdef Q_OS_WIN
  QVERIFY(form_->font().families().contains(QStringLiteral("Microsoft YaHei UI")));
#else
  QVERIFY(form_->font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));
#endif
  // The designed font stays first in the list and the Chinese font checked above is one of its
  // substitutes, so Qt can take from there the characters the first family lacks.
  QCOMPARE(form_->font().families().constFirst(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form_->font().pixelSize(), 11);
  QCOMPARE(form_->Job().OpenCount(), 0);
}

// One row per control: its place in the designed window, its place in a client area of 900 × 700,
// its caption and whether it is seen. The window grows by 900 - 536 = 364 in width and 700 - 348 =
// 352 in height.
void Form1Test::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QRect>("grown");  // in a window of 900 × 700
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("visible");

  // Grown, the editor takes the room; the frame stays below it, and each
  // button keeps its size and its share of the frame's width:
  // 8 + (91 - 8) × 884 / 520 - 42 = 107, and so on.
  QTest::newRow("Memo1") << "Memo1" << QRect(8, 0, 521, 289) << QRect(8, 0, 885, 641) << QString() << true;
  // The frame grows by the full 364 in width, 520 to 884, and moves down by the full 352, 296 to
  // 648, while its height stays 44.
  QTest::newRow("Bevel1") << "Bevel1" << QRect(8, 296, 520, 44) << QRect(8, 648, 884, 44) << QString() << true;
  QTest::newRow("OPenFile") << "OPenFile" << QRect(49, 308, 84, 25) << QRect(107, 660, 84, 25) << "选择XML文件"
                            << true;
  // The middle of the button keeps its share of the frame: (234 + 42 - 8) × 884 / 520 = 455
  // without the fraction, and 8 + 455 - 42 = 421. Downwards it moves with the frame, 308 + 352 =
  // 660.
  QTest::newRow("SaveFile") << "SaveFile" << QRect(234, 308, 84, 25) << QRect(421, 660, 84, 25) << "保存XML文件"
                            << true;
  // By the same rule (400 + 42 - 8) × 884 / 520 = 737 without the fraction, and 8 + 737 - 42 =
  // 703.
  QTest::newRow("Close") << "Close" << QRect(400, 308, 84, 25) << QRect(703, 660, 84, 25) << "关闭" << true;
  // Hidden, yet it must exist with its place and caption. It takes no part in the layout, so both
  // rectangles are the same.
  QTest::newRow("changCRC") << "changCRC" << QRect(240, 212, 75, 25) << QRect(240, 212, 75, 25) << "修改CRC文件"
                            << false;
}

void Form1Test::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QRect, grown);
  QFETCH(QString, caption);
  QFETCH(bool, visible);

  auto* control = form_->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->parentWidget(), form_.get());
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->isVisible(), visible);
  // The editor and the frame have no caption; their rows leave it empty and the comparison is
  // passed over for them.
  if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
  // The bar's height is added so that the area above it is exactly 900 × 700, the size the `grown`
  // column is worked out for.
  form_->resize(900, 700 + StatusBarHeight());
  QCOMPARE(control->geometry(), grown);
  // Shrinking back must give the designed places again. Rounding in the grown layout may not add
  // up, which it would if places were derived from the current ones instead of the designed ones.
  form_->resize(536, 348 + StatusBarHeight());
  QCOMPARE(control->geometry(), geometry);
}

void Form1Test::tabOrder() {
  const QStringList order = {"OPenFile", "Memo1", "SaveFile", "Close", "changCRC"};
  QStringList chain;
  QWidget* first = Button("OPenFile");
  // The focus chain is a ring that also holds widgets not named here, such as the window itself.
  // Those are passed over, and the walk ends once all five names have been collected in the order
  // met.
  for (QWidget* w = first; chain.size() < order.size(); w = w->nextInFocusChain()) {
    if (order.contains(w->objectName()) && !chain.contains(w->objectName())) chain << w->objectName();
  }
  QCOMPARE(chain, order);
  // focusWidget() is null as long as the application has no active window, so the window has to be
  // active before the first focus is checked.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QCOMPARE(QApplication::focusWidget(), first);

  auto* bevel = form_->findChild<QFrame*>("Bevel1");
  QCOMPARE(bevel->frameShadow(), QFrame::Sunken);
  QVERIFY(!Button("Close")->icon().isNull());
}

void Form1Test::startShowsUsage() {
  const QString usage = QString::fromUtf8(
      "操作步骤：\r\n"
      "1、点击'打开XML文件'，选择需要合并的XML文件\r\n"
      "2、加载完成后，点击'保存XML文件'\r\n"
      "\r\n"
      "说明：\r\n"
      "1、如果不点击'保存XML文件'则所有修改不会保存\r\n"
      "2、在保存XML文件的同时一起保存对应的CRC文件。\r\n"
      "\r\n");
  // `foreign` is empty when the whole text could be written in GBK. The bytes are then compared
  // twice: with this encoder's result and, below, with bytes written out by hand, so a mistake
  // shared by editor and encoder would still show.
  const EncodedText gbk = EncodeGbk(usage);
  QVERIFY(gbk.foreign.empty());
  QCOMPARE(QByteArray::fromStdString(MemoBytes()), QByteArray::fromStdString(gbk.bytes));
  QVERIFY(MemoBytes().starts_with("\xB2\xD9\xD7\xF7\xB2\xBD\xD6\xE8\xA3\xBA\r\n"));  // 操作步骤：
}

void Form1Test::closeClosesTheWindow() {
  Button("Close")->click();
  QVERIFY(!form_->isVisible());
  // Closing hides the window but leaves the object alive, as `form_` owns it; the job can still be
  // asked afterwards.
  QCOMPARE(form_->Job().OpenCount(), 0);
}

void Form1Test::windowKeepsItsDesignedSize() {
  QCOMPARE(form_->minimumSize(), QSize(536, 348 + StatusBarHeight()));
  // Asks for less than the minimum in both directions; Qt holds the size at the minimum, which is
  // the designed size.
  form_->resize(300, 200);
  QCOMPARE(form_->size(), QSize(536, 348 + StatusBarHeight()));
}

void Form1Test::enterPressesTheFocusedButton() {
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());  // something to save, so the dialog comes
  for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
    bool shown = false;
    // Queued anew in each pass, because one call looks at one dialog. `shown` is set from inside
    // the dialog and stays false if the key does not press the button.
    WhenDialogShown(form_.get(), "SaveDialog1", [&shown](QFileDialog* dialog) {
      shown = true;
      dialog->reject();
    });
    Button("SaveFile")->setFocus();
    // Returns after the dialog has been rejected, since the key press opens it and waits in it.
    QTest::keyClick(Button("SaveFile"), static_cast<Qt::Key>(key));
    QVERIFY2(shown, "the save dialog was shown");
  }
}

void Form1Test::dialogsSpeakChineseAndBoxesSayOk() {
  QString openButton;
  WhenDialogShown(form_.get(), "OpenDialog1", [&openButton](QFileDialog* dialog) {
    // The button is asked for by its role and not by its text, as the text is what is being
    // tested.
    openButton = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
    dialog->reject();
  });
  Button("OPenFile")->click();
  QCOMPARE(openButton, QString::fromUtf8("打开(&O)"));

  QString okButton;
  // A plain zero timer is enough here: the test shows the box itself and no work is running that
  // would have to be waited for.
  QTimer::singleShot(0, [&okButton] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    okButton = box->button(QMessageBox::Ok)->text();
    box->button(QMessageBox::Ok)->click();
  });
  // Shown directly, without a failing save. The point is the button: "OK" stays as it is although
  // the Chinese translation of Qt is installed and turns the dialog's button into 打开(&O).
  BoxMessages().ShowError(Message{Notice::kCrcSaveFailed});
  QCOMPARE(okButton, QStringLiteral("OK"));
}

void Form1Test::openFirstShowsTheFileWithCrLf() {
  DeclarationFields fields;
  fields.lineBreak = "\n";
  const std::string path = Write("a.xml", fields);

  QVERIFY(Open({Local(path)}).empty());
  // The file was written with bare LF; the text expected is the same declaration as
  // MakeDeclaration writes it by default, with CR LF at the line ends.
  QCOMPARE(MemoBytes(), MakeDeclaration({}));
  QCOMPARE(form_->Job().OpenCount(), 1);
  QCOMPARE(form_->Job().CurrentPath(), path);
}

void Form1Test::openSecondMatchingShowsTheMerge() {
  DeclarationFields second;
  second.records = {"3", "4"};
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  QVERIFY(Open({Local(Write("b.xml", second))}).empty());

  // Still 1 after two files: the second was merged into the first and did not become a declaration
  // of its own. The status bar's "FilesMerged" is the number that grows with the files.
  QCOMPARE(form_->Job().OpenCount(), 1);
  QCOMPARE(MemoBytes(), form_->Job().MergedText());
  // The count in the header is rewritten with the merge: two records from each file give 4.
  // Countrecord then counts the records themselves, so header and content are checked apart.
  QVERIFY(MemoBytes().find("RECORDCOUNT=\"4\" CJLX=") != std::string::npos);
  QCOMPARE(Countrecord(MemoBytes()), 4u);
  QVERIFY(InOrder(MemoBytes(), "<Record FPDM=\"2\"", "<Record FPDM=\"4\""));
}

void Form1Test::openOtherPeriodIsRefused() {
  DeclarationFields other;
  other.period = "201902";
  // Two files are merged first, so that the refusal has a merged text to leave alone and not just
  // a file as it was read.
  QVERIFY(Open({Local(Write("a.xml", {})), Local(Write("b.xml", {.records = {"3", "4"}}))}).empty());
  const std::string before = MemoBytes();
  const std::string third = Write("c.xml", other);

  const std::vector<SeenBox> seen = Open({Local(third)});
  QCOMPARE(Kinds(seen), QStringList{"Error critical"});
  // Allows two pixels in all, because halving odd widths and heights rounds the two centres
  // differently.
  QVERIFY2(seen[0].offCentre.manhattanLength() <= 2, "the box is centred on the screen");
  // The fixed text, the file, and both periods.
  QCOMPARE(seen[0].text, QString::fromUtf8("所选择的XML的所属时期不同！") + "\n\n" + Shown(Local(third)) +
                             QString::fromUtf8("\n本文件为“201902”，参考文件为“201901”"));
  QCOMPARE(MemoBytes(), before);
  // The job is checked beside the editor: a refusal must leave neither of them with a part of the
  // third file.
  QCOMPARE(form_->Job().MergedText(), before);
}

void Form1Test::openSameFileTwiceIsRefused() {
  const QString file = Local(Write("a.xml", {}));
  QVERIFY(Open({file}).empty());
  const std::string before = MemoBytes();

  const std::vector<SeenBox> seen = Open({file});
  QCOMPARE(Kinds(seen), QStringList{"Error critical"});
  QCOMPARE(seen[0].text, QString::fromUtf8("所选择的XML已经合并过！") + "\n\n" + Shown(file));
  QCOMPARE(MemoBytes(), before);
  QCOMPARE(form_->Job().MergedText(), before);
}

void Form1Test::openPartlyMergedFileSaysHowManyRecordsWereThere() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  // Records 2 and 3 meet the records 1 and 2 already there: 2 is skipped and counted in the
  // message, 3 goes in, which makes three in the end.
  const QString second = Local(Write("b.xml", {.records = {"2", "3"}}));

  const std::vector<SeenBox> seen = Open({second});
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  QCOMPARE(seen[0].text, QString::fromUtf8("所选择的XML中有 1 条记录已经合并过，已跳过！") + "\n\n" + Shown(second));
  QCOMPARE(Countrecord(MemoBytes()), 3u);
  QCOMPARE(MemoBytes(), form_->Job().MergedText());
}

// The declaration saved after an amount was corrected, and the batch it
// came from opened again: the uncorrected record goes in, and is said.
void Form1Test::openCorrectedInvoiceAgainSaysItsNumber() {
  using testing::PaymentBook;
  // The same number and amount in both files, so this record is repeated whole. The other record
  // has the same number in both files but another amount, and that is the case to be told apart.
  const std::string other = PaymentBook("420200000000000002", "10.00");
  QVERIFY(Open({Local(Write("saved.xml", {.records = {PaymentBook("420200000000000001", "123456.14"), other}}))}).empty());
  const QString batch = Local(Write("batch.xml", {.records = {PaymentBook("420200000000000001", "670587.14"), other}}));

  const std::vector<SeenBox> seen = Open({batch});
  // The record repeated whole is skipped and the corrected one said, in one box.
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  // Four lines: a heading, a blank one, and one for each of the two notices. The one about the
  // number with different content comes last.
  const QStringList lines = seen[0].text.split(u'\n');
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[3], Shown(batch) + QString::fromUtf8("：所选择的XML中有 1 条记录的票号已合并过但内容不同，请核对！ "
                                                      "第一条的票号：JKSHM=\"420200000000000001\""));
  // Two saved records plus the one with the other amount. The differing record is added beside the
  // corrected one and replaces nothing, so it is left to the user to remove one of them.
  QCOMPARE(Countrecord(MemoBytes()), 3u);
}

void Form1Test::openSeveralAtOnceTakesThemInOrder() {
  DeclarationFields second;
  second.records = {"3"};
  const std::string a = Write("a.xml", {});
  const std::string b = Write("b.xml", second);

  // Given against the alphabet on purpose: if the dialog or the window sorted the names, a.xml
  // would become the reference and both checks of the order would fail.
  QVERIFY(Open({Local(b), Local(a)}).empty());
  QCOMPARE(form_->Job().CurrentPath(), b);  // the first chosen is the reference
  QCOMPARE(Countrecord(MemoBytes()), 3u);
  QVERIFY(InOrder(MemoBytes(), "<Record FPDM=\"3\"", "<Record FPDM=\"1\""));
  QCOMPARE(MemoBytes(), form_->Job().MergedText());
}

void Form1Test::droppedFilesAreOpened() {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Local(Write("a.xml", {}))),
                QUrl::fromLocalFile(Local(Write("b.xml", {.records = {"3", "4"}})))});
  // The events are built by hand and sent straight to the window. A real drag needs the enter
  // event accepted before a drop is delivered, so that is checked as well.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &drop);
  // The drop only posts the opening of its files, so nothing has been merged until the events are
  // run.
  QCoreApplication::processEvents();

  QCOMPARE(Countrecord(MemoBytes()), 4u);
  QCOMPARE(MemoBytes(), form_->Job().MergedText());
}

// As a file manager starts the program: every name is tried in order; what
// cannot be opened is said in one box, a line each, once the editor shows
// what was merged.
void Form1Test::givenNamesOpenTheOthersAndOneBoxSaysWhatFailed() {
  const std::string a = Write("a.xml", {});
  const std::string missing = dir_->Path("missing.xml");
  const std::string folder = dir_->Path("folder");
  QVERIFY(QDir().mkdir(Local(folder)));
  const std::string empty = dir_->Write("empty.xml", "");
  const std::string notes = dir_->Write("notes.txt", "no declaration\r\n");
  const std::string b = Write("b.xml", {.records = {"3"}});

  bool editorMergedUnderTheBox = false;
  // Queued before AnswerBoxes, so this timer fires first and looks while the box is still open.
  // The other way round the box would already be closed, and the order of editor and message could
  // not be told.
  WhenWindowWaits([&] {
    editorMergedUnderTheBox = QApplication::activeModalWidget() != nullptr && Countrecord(MemoBytes()) == 3;
  });
  std::vector<SeenBox> seen;
  AnswerBoxes(&seen);
  // Two good names stand at the ends and five bad ones between them: a missing file, a folder, an
  // empty name, an empty file and a text that is no declaration. That b.xml is merged shows that
  // none of the five stops the rest.
  form_->OpenGivenNames({a, missing, folder, "", empty, notes, b});
  QCoreApplication::processEvents();

  QCOMPARE(Countrecord(MemoBytes()), 3u);
  QCOMPARE(form_->Job().CurrentPath(), a);
  QVERIFY(editorMergedUnderTheBox);
  QCOMPARE(Kinds(seen), QStringList{"Error critical"});
  const QStringList lines = seen[0].text.split(u'\n');
  // The heading, a blank line and one line per failed name, in the order given.
  QCOMPARE(lines.size(), 2 + 5);
  QCOMPARE(lines[0], QString::fromUtf8("打开文件时有 5 条提示："));
  const std::string failed[] = {missing, folder, "", empty, notes};
  for (int at = 0; at < 5; ++at) {
    const QString line = lines[2 + at];
    // The empty name has no path a line could begin with, so for it any text will do; the others
    // must begin with their path.
    QVERIFY2(failed[at].empty() ? !line.isEmpty() : line.startsWith(Shown(Local(failed[at])) + QString::fromUtf8("：")),
             qPrintable(line));
  }
}

// A GBK name unpacked from a Windows zip: a file manager's URL carries its
// bytes percent-encoded, and they alone name the file.
void Form1Test::droppedNameThatIsNoTextIsOpenedByItsBytes() {
#ifdef Q_OS_WIN
  // File names on Windows are not free byte strings, so a name of this kind cannot be made there.
  QSKIP("Windows names are text");
#endif
  const std::string gbk = dir_->Write("\xb6\xfe\xd4\xc2.xml", MakeDeclaration({.records = {"3"}}));
  const std::string missing = dir_->Path("\xc8\xfd.xml");
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  QMimeData mime;
  const auto url = [](const std::string& path) {
    // Percent-encoding leaves plain ASCII, so fromLatin1 loses nothing, and "/" is kept so that
    // the folders stay apart. Going through QString and fromLocalFile instead would depend on the
    // name being text.
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")));
  };
  mime.setUrls({url(gbk), url(missing)});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &drop);
  // The files are opened by an event the drop posted; its box is answered
  // by one posted after it.
  std::vector<SeenBox> seen;
  QMetaObject::invokeMethod(form_.get(), [&seen] { AnswerBoxes(&seen); }, Qt::QueuedConnection);
  QCoreApplication::processEvents();

  QCOMPARE(Countrecord(MemoBytes()), 3u);
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  // Bytes that are no text are shown as \x and two digits each, so the user can tell which file is
  // meant although its name cannot be displayed.
  QVERIFY2(seen[0].text.contains(Local(dir_->Path("")) + QStringLiteral("\\xc8\\xfd.xml")), qPrintable(seen[0].text));
}

void Form1Test::missingFirstFileIsReported() {
  const std::string before = MemoBytes();
  const QString missing = Local(dir_->Path("missing.xml"));

  // As a later file that cannot be read: the same message, in Chinese.
  const std::vector<SeenBox> seen = Open({missing});
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  const QString reason = QString::fromStdString(testing::MissingFileReason());
  // The fixed text and a blank line, then the path, then the reason, which names the path once
  // more. The reason's last part comes from the fixtures.
  QCOMPARE(seen[0].text, QString::fromUtf8("无目标文件被打开！请先新选择！\n\n") + Shown(missing) +
                             QString::fromUtf8("\n无法打开文件 ") + Shown(missing) + QString::fromUtf8("：") + reason);
  QCOMPARE(form_->Job().OpenCount(), 0);
  QCOMPARE(MemoBytes(), before);
}

void Form1Test::missingSecondFileIsInformation() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  const std::string before = MemoBytes();
  const QString missing = Local(dir_->Path("missing.xml"));

  const std::vector<SeenBox> seen = Open({missing});
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  const QStringList lines = seen[0].text.split(u'\n');
  // The same shape as for a missing first file: fixed text, blank line, path, reason.
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[0], QString::fromUtf8("无目标文件被打开！请先新选择！"));
  QCOMPARE(lines[1], QString());
  QCOMPARE(lines[2], Shown(missing));
  QVERIFY(!lines[3].isEmpty());
  QCOMPARE(MemoBytes(), before);
}

void Form1Test::missingFileAmongTypedNamesIsReported_data() {
  QTest::addColumn<int>("missingAt");
  QTest::newRow("first") << 0;
  QTest::newRow("middle") << 1;
  QTest::newRow("last") << 2;
}

// Typed once the folder is listed, the names of files that exist select
// them in the list; the one that does not must not drop out unsaid.
void Form1Test::missingFileAmongTypedNamesIsReported() {
  QFETCH(int, missingAt);
  std::vector<std::string> files = {Write("a.xml", {}), Write("b.xml", {.records = {"3"}}),
                                    Write("c.xml", {.records = {"4", "5"}})};
  // Copied, not referred to: the element is erased from `files` two lines on, and the name is
  // still needed for the expected message. What stays in `files` are the two that exist, in their
  // order.
  const std::string missing = files[static_cast<std::size_t>(missingAt)];
  QVERIFY(QFile::remove(Local(missing)));
  files.erase(files.begin() + missingAt);

  std::vector<SeenBox> seen;
  WhenDialogShown(form_.get(), "OpenDialog1", [&](QFileDialog* dialog) {
    dialog->setDirectory(Local(dir_->Path("")));
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // The folder is read in the background. The names are typed only when both remaining files are
    // listed, since it is then that the dialog turns typed names into a selection in the list.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    edit->clear();
    // Typed key by key and not set as a text, because the selection in the list follows from
    // editing the field.
    QTest::keyClicks(edit, QStringLiteral("\"a.xml\" \"b.xml\" \"c.xml\""));
    QCOMPARE(dialog->selectedFiles().size(), 2);  // what Qt alone would hand over
    AnswerBoxes(&seen);
    static_cast<QDialog*>(dialog)->accept();
  });
  Button("OPenFile")->click();
  QCoreApplication::processEvents();

  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  QCOMPARE(seen[0].text, QString::fromUtf8("无目标文件被打开！请先新选择！\n\n") + Local(missing) +
                             QString::fromUtf8("\n无法打开文件 ") + Local(missing) + QString::fromUtf8("：") +
                             QString::fromStdString(testing::MissingFileReason()));
  QCOMPARE(form_->Job().CurrentPath(), files[0]);  // the first that could be opened
  // a.xml holds two records, b.xml one and c.xml two: without a 1 + 2 = 3, without b 2 + 2 = 4,
  // without c 2 + 1 = 3.
  QCOMPARE(Countrecord(MemoBytes()), missingAt == 2 ? 3u : missingAt == 1 ? 4u : 3u);
  QCOMPARE(MemoBytes(), form_->Job().MergedText());
}

// Chosen in the list, then deleted before 打开 is pressed: the dialog sees
// the folder change and drops the file from its selection.
void Form1Test::fileDeletedAfterItWasChosenIsReported_data() {
  QTest::addColumn<bool>("nameField");  // whether the name field shows the files chosen
  QTest::newRow("names shown") << true;
  QTest::newRow("list alone") << false;
}

// The missing file has to be reported in both states of the name field: when it showed the chosen
// names and the dialog rewrote it after the deletion, and when it was empty all along and held no
// trace of them.
void Form1Test::fileDeletedAfterItWasChosenIsReported() {
  QFETCH(bool, nameField);
  const std::string a = Write("a.xml", {});
  const std::string b = Write("b.xml", {.records = {"3"}});
  const std::string c = Write("c.xml", {.records = {"4"}});

  std::vector<SeenBox> seen;
  const char* nameShown = "not seen";
  WhenDialogShown(form_.get(), "OpenDialog1", [&](QFileDialog* dialog) {
    dialog->setDirectory(Local(dir_->Path("")));
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // All three rows must be there before they are clicked, as a row's place is asked of the list
    // below.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 3);
    auto* files = qobject_cast<QFileSystemModel*>(list->model());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameField) edit->clearFocus();  // else the dialog leaves the field empty
    for (const char* name : {"a.xml", "b.xml", "c.xml"}) {
      const QRect row = list->visualRect(files->index(Local(dir_->Path(name))));
      // Clicked with Ctrl, so each file is added to the selection; plain clicks would leave just
      // the last one.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    }
    QCOMPARE(dialog->selectedFiles().size(), 3);
    const QString names = edit->text();
    QVERIFY(QFile::remove(Local(b)));
    // Waits until the dialog has noticed the deletion. Confirming earlier would test a file that
    // is still selected, which is a different case.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    // Written down inside the dialog and compared after it is closed. "rewritten" and "empty" are
    // the expected outcomes; "kept" would mean that the dialog left the names alone and the row no
    // longer tests what it is meant to.
    nameShown = names.isEmpty() ? "empty" : edit->text() != names ? "rewritten" : "kept";
    AnswerBoxes(&seen);
    static_cast<QDialog*>(dialog)->accept();
  });
  Button("OPenFile")->click();
  QCoreApplication::processEvents();

  QCOMPARE(nameShown, nameField ? "rewritten" : "empty");
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  QVERIFY2(seen[0].text.startsWith(QString::fromUtf8("无目标文件被打开！请先新选择！\n\n") + Local(b) + u'\n'),
           qPrintable(seen[0].text));
  // Two records of a.xml and one of c.xml; the file deleted between them stops neither.
  QCOMPARE(Countrecord(MemoBytes()), 3u);
}

void Form1Test::typedNames_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("files");  // in the folder "/f"
  QTest::newRow("one name") << "a.xml" << QStringList{"/f/a.xml"};
  // Without quotes the whole text is one name, blanks included; it is the quotes that separate
  // several names.
  QTest::newRow("one name with a blank") << "a b.xml" << QStringList{"/f/a b.xml"};
  QTest::newRow("quoted names in order") << "\"c.xml\" \"a.xml\"" << QStringList{"/f/c.xml", "/f/a.xml"};
  // The suffix is added to a name that has none, "a" to a.xml, while "b.txt" keeps its own.
  QTest::newRow("no suffix: the dialog's") << "\"a\" \"b.txt\"" << QStringList{"/f/a.xml", "/f/b.txt"};
  // A name with a root leaves the dialog's folder out; the other, folder part included, is taken
  // from there: h/b.xml becomes /f/h/b.xml.
  QTest::newRow("absolute and relative") << "\"/g/a.xml\" \"h/b.xml\"" << QStringList{"/g/a.xml", "/f/h/b.xml"};
  QTest::newRow("empty quotes pass") << "\"\" \"a.xml\"" << QStringList{"/f/a.xml"};
}

void Form1Test::typedNames() {
  QFETCH(QString, text);
  QFETCH(QStringList, files);
  QCOMPARE(TypedFiles(text, QDir(QStringLiteral("/f")), QStringLiteral("xml")), files);
}

void Form1Test::saveWritesDeclarationAndCompanion() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  // Taken before the save, because afterwards the editor shows the companion and no longer the
  // declaration.
  const std::string declaration = MemoBytes();
  const std::string saved = dir_->Path("HGJKS201901_123456789012345_JK.XML");

  QVERIFY(Save(Local(saved)).empty());
  QCOMPARE(ReadBytes(saved), declaration);
  QCOMPARE(form_->Job().CurrentPath(), saved);
  // The companion lies beside the declaration, with CRC.XML in place of the JK.XML at the end of
  // its name. As this name has that ending and nothing is replaced, the save asks no question.
  const std::string companion = ReadBytes(dir_->Path("HGJKS201901_123456789012345_CRC.XML"));
  QCOMPARE(MemoBytes(), companion);
  // rfind with position 0 can match at the very start only, so this tests the beginning of the
  // file. The checksum behind it is left out of the comparison.
  QVERIFY(companion.rfind(
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n"
              "<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"",
              0) == 0);
}

void Form1Test::saveIntoMissingFolderIsReported() {
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  const std::string before = MemoBytes();
  const std::vector<std::string> names = dir_->Names();

  const std::vector<SeenBox> seen = Save(Local(dir_->Path("none/X_JK.XML")));
  QCOMPARE(Kinds(seen), QStringList{"Tessarine critical"});
  QVERIFY2(seen[0].text.startsWith(QString::fromUtf8("无法创建文件 ") + Shown(Local(dir_->Path("none/X_JK.XML")))),
           qPrintable(seen[0].text));
  QCOMPARE(form_->Job().CurrentPath(), opened);
  QCOMPARE(MemoBytes(), before);
  // The listing is the same as before: the failed save has left behind neither a folder nor a
  // file.
  QCOMPARE(dir_->Names(), names);
}

void Form1Test::saveOfUnencodableTextIsReported() {
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  auto* memo = form_->findChild<GbkMemo*>("Memo1");
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Right);
  // Sent as an event carrying text and no key, since the character has no key of its own and takes
  // two UTF-16 units.
  QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
  QApplication::sendEvent(memo, &emoji);
  // The caret is moved to the end and the focus to a button, so that finding both back at the
  // character afterwards is the doing of the refused save.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  Button("SaveFile")->setFocus();
  const std::vector<std::string> names = dir_->Names();

  // Said at once: no name is asked for what cannot be saved.
  const std::vector<SeenBox> seen = Click("SaveFile");
  QCOMPARE(Kinds(seen), QStringList{"Tessarine critical"});
  QCOMPARE(seen[0].text, QString::fromUtf8("第 3 行第 2 列的字符“\xF0\x9F\x98\x80”（U+1F600）无法用 GBK 编码."));
  QCOMPARE(dir_->Names(), names);  // nothing written, no "?" in its place
  QCOMPARE(form_->Job().CurrentPath(), opened);
  // The caret waits where the message says: Delete takes the character.
  QCOMPARE(QApplication::focusWidget(), memo);
  // One Delete has to take the whole character, both UTF-16 units, for the text to equal the
  // opened file again.
  QTest::keyClick(memo, Qt::Key_Delete);
  QCOMPARE(MemoBytes(), ReadBytes(opened));
}

void Form1Test::nameTheCodePageCannotHoldIsRefused_data() {
  QTest::addColumn<bool>("save");
  QTest::newRow("open") << false;
  QTest::newRow("save") << true;
}

// A Korean name on a Chinese or Western Windows: the file exists, or is to
// be written, but its name has no form in the code page the logic uses.
void Form1Test::nameTheCodePageCannotHoldIsRefused() {
  if (SystemCodePageName() == "UTF-8") QSKIP("UTF-8 holds every name");
  QFETCH(bool, save);
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  // Put together as a QString. Through a byte path the name would already be lost in a code page
  // that has no Korean.
  const QString name = Local(dir_->Path("")) + QString::fromUtf8("\uD55C\uAE00_JK.XML");
  // To be opened, the file must really be there, or the refusal could be due to its absence.
  // Leaving the block closes the file and so writes it out before the window looks for it.
  if (!save) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(MakeDeclaration({})));
  }
  const std::string before = MemoBytes();
  const std::vector<std::string> names = dir_->Names();

  const std::vector<SeenBox> seen = save ? Save(name) : Open({name});
  QCOMPARE(Kinds(seen), QStringList{"Tessarine critical"});
  // The name as it was given: the system has none for it.
  QVERIFY2(seen[0].text.startsWith(QString::fromUtf8("无法使用文件名 ") + name + QString::fromUtf8("：")),
           qPrintable(seen[0].text));
  QCOMPARE(MemoBytes(), before);
  QCOMPARE(dir_->Names(), names);
  QCOMPARE(form_->Job().CurrentPath(), opened);
  QCOMPARE(form_->Job().OpenCount(), 1);
}

// Among files chosen together, the one whose name has no form in the code
// page is refused alone: the others are merged.
void Form1Test::nameTheCodePageCannotHoldIsRefusedAlone() {
  if (SystemCodePageName() == "UTF-8") QSKIP("UTF-8 holds every name");
  const QString korean = Local(dir_->Path("")) + QString::fromUtf8("\uD55C\uAE00_JK.XML");
  QFile file(korean);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(MakeDeclaration({.records = {"9"}})));
  // Closed before the window opens files, so that the declaration is on the disk and its name is
  // the one thing wrong with it.
  file.close();
  const QString a = Local(Write("a.xml", {}));
  const QString b = Local(Write("b.xml", {.records = {"3"}}));

  // The refused name stands in the middle: the first file becomes the reference and the third is
  // still merged, giving 2 + 1 = 3 records without the "9" of the refused one.
  const std::vector<SeenBox> seen = Open({a, korean, b});
  QCOMPARE(Kinds(seen), QStringList{"Tessarine critical"});
  QVERIFY2(seen[0].text.startsWith(QString::fromUtf8("无法使用文件名 ") + korean + QString::fromUtf8("：")),
           qPrintable(seen[0].text));
  QCOMPARE(Local(form_->Job().CurrentPath()), a);
  QCOMPARE(Countrecord(MemoBytes()), 3u);
}

void Form1Test::cancelChangesNothing_data() {
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<QByteArray>("dialog");
  QTest::newRow("open") << QByteArray("OPenFile") << QByteArray("OpenDialog1");
  QTest::newRow("save") << QByteArray("SaveFile") << QByteArray("SaveDialog1");
}

void Form1Test::cancelChangesNothing() {
  QFETCH(QByteArray, button);
  QFETCH(QByteArray, dialog);
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  const std::string before = MemoBytes();
  const std::vector<std::string> names = dir_->Names();

  // An answer without files cancels the dialog. No box may follow, and below the editor, the job's
  // path and count and the folder are all as before.
  QVERIFY(Answer(button.constData(), dialog.constData(), {}).empty());
  QCOMPARE(MemoBytes(), before);
  QCOMPARE(form_->Job().CurrentPath(), opened);
  QCOMPARE(form_->Job().OpenCount(), 1);
  QCOMPARE(dir_->Names(), names);
}

void Form1Test::openDialogRemembersConfirmedFilterAndFile() {
  const QStringList filters = DeclarationNameFilters();
  QCOMPARE(filters, QStringList({"XML文件(*.xml) (*.XML *.xml)", "txt文件(*.txt) (*.txt *.TXT)",
                                 "SQL文件(*.sql) (*.sql *.SQL)", "所有文件(*.*) (*)"}));
  // Shows the dialog, notes title, filter and selected files in this order, and cancels it, so
  // that a look changes nothing that a later look would see.
  const auto shownNow = [this] {
    QStringList shown;
    WhenDialogShown(form_.get(), "OpenDialog1", [&shown](QFileDialog* dialog) {
      // The filter's index: the dialog names it by its label alone.
      shown << dialog->windowTitle() << DeclarationNameFilters().value(IndexOfNameFilter(dialog->selectedNameFilter()))
            << dialog->selectedFiles();
      dialog->reject();
    });
    Button("OPenFile")->click();
    return shown;
  };
  // Only title and filter are compared at first: with nothing opened yet, what the dialog reports
  // as selected is not part of the test.
  QCOMPARE(shownNow().mid(0, 2), QStringList({"打开文件", filters[0]}));

  const QString file = Local(Write("a.xml", {}));
  QVERIFY(Answer("OPenFile", "OpenDialog1", {{file}, filters[3]}).empty());
  // Cancelled with another filter chosen. The look that follows must still find the last type and
  // the file of the confirmed run before it.
  QVERIFY(Answer("OPenFile", "OpenDialog1", {{}, filters[1]}).empty());
  QCOMPARE(shownNow(), QStringList({"打开文件", filters[3], file}));
}

void Form1Test::openDialogForgetsAPathThatFailed() {
  const QString good = Local(Write("a.xml", {}));
  QVERIFY(Answer("OPenFile", "OpenDialog1", {{good}, {}}).empty());
  // A path that leads through a file as though it were a folder, so it can never be opened, even
  // though its first part exists.
  const QString bad = Local(dir_->Path("a.xml/b.xml"));
  QCOMPARE(Kinds(Answer("OPenFile", "OpenDialog1", {{bad}, {}})), QStringList{"Information information"});

  QStringList preset;
  WhenDialogShown(form_.get(), "OpenDialog1", [&preset](QFileDialog* dialog) {
    preset = dialog->selectedFiles();
    dialog->reject();
  });
  Button("OPenFile")->click();
  // The file that was opened is offered again, and not the path tried last.
  QCOMPARE(preset, QStringList{good});
}

void Form1Test::openDialogPresetNameIsSelected() {
  const QString file = Local(Write("a.xml", {}));
  QVERIFY(Answer("OPenFile", "OpenDialog1", {{file}, {}}).empty());

  QString text;
  QString selected;
  WhenDialogShown(form_.get(), "OpenDialog1", [&](QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Once the folder has been read, the dialog sets the name again.
    QTest::qWait(300);
    text = edit->text();
    selected = edit->selectedText();
    dialog->reject();
  });
  Button("OPenFile")->click();
  QCOMPARE(text, QStringLiteral("a.xml"));
  // The whole name is selected, so that typing replaces it instead of adding to it.
  QCOMPARE(selected, text);
}

void Form1Test::saveOfWhatIsNoDeclarationIsRefused_data() {
  QTest::addColumn<bool>("saveFirst");
  QTest::addColumn<QString>("reason");
  QTest::newRow("the companion shown after a save") << true << QString::fromUtf8("缺少标记“TAXPAYER SWSBH=”");
  QTest::newRow("the usage notes") << false << QString::fromUtf8("缺少标记“TAXPAYER SWSBH=”");
}

void Form1Test::saveOfWhatIsNoDeclarationIsRefused() {
  QFETCH(bool, saveFirst);
  QFETCH(QString, reason);
  const std::string saved = dir_->Path("out_JK.XML");
  const std::string companion = dir_->Path("out_CRC.XML");
  // In one row the editor holds the companion, which it shows after a save; in the other it still
  // holds the usage notes from the start. Both lack the same mark, so both give the same reason.
  if (saveFirst) {
    QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
    QVERIFY(Save(Local(saved)).empty());
  }
  const std::string declaration = saveFirst ? ReadBytes(saved) : std::string();
  const std::string companionBytes = saveFirst ? ReadBytes(companion) : std::string();
  const std::string shown = MemoBytes();
  const std::vector<std::string> names = dir_->Names();

  // Said at once: no name is asked for what cannot be saved.
  const std::vector<SeenBox> seen = Click("SaveFile");
  QCOMPARE(Kinds(seen), QStringList{"Error critical"});
  QCOMPARE(seen[0].text, QString::fromUtf8("编辑器中的内容不是有效的申报文件，未保存！") + "\n\n" + reason);
  QCOMPARE(dir_->Names(), names);
  // The pair saved before must keep its bytes. Writing the companion's text over the declaration
  // would destroy the file that was just saved.
  if (saveFirst) {
    QCOMPARE(ReadBytes(saved), declaration);
    QCOMPARE(ReadBytes(companion), companionBytes);
  }
  QCOMPARE(MemoBytes(), shown);
}

std::string WithCount(const char* records) {
  std::string text = MakeDeclaration({.records = {"1", "2", "3"}});
  // 15 is the length of RECORDCOUNT="3", so the whole attribute is replaced. The declaration keeps
  // its three records whatever count is written, and with "2" it claims one too few.
  return text.replace(text.find("RECORDCOUNT=\"3\""), 15, std::string("RECORDCOUNT=\"") + records + '"');
}

std::string Utf8Declared() {
  std::string text = MakeDeclaration({});
  // 14 is the length of encoding="GBK". Just the declared name changes; the bytes stay as they
  // were written.
  return text.replace(text.find("encoding=\"GBK\""), 14, "encoding=\"UTF-8\"");
}

void Form1Test::saveOfWhatCheckFailsAsksFirst_data() {
  QTest::addColumn<QByteArray>("declaration");
  QTest::addColumn<QString>("findings");
  QTest::addColumn<bool>("yes");
  const QString count = QString::fromUtf8("声明的记录数为“2”，实际有 3 条记录");
  QTest::newRow("count stale, No") << QByteArray::fromStdString(WithCount("2")) << count << false;
  QTest::newRow("count stale, Yes") << QByteArray::fromStdString(WithCount("2")) << count << true;
  QTest::newRow("declared UTF-8, No") << QByteArray::fromStdString(Utf8Declared())
                                      << QString::fromUtf8("声明的编码为“UTF-8”，不是 GBK") << false;
  QTest::newRow("a record twice, a key empty, Yes")
      << QByteArray::fromStdString(MakeDeclaration({.period = " ", .records = {"1", "2", "1"}}))
      << QString::fromUtf8("所属时期为空\n有 1 条记录重复：第 9 行重复第 7 行") << true;
  QTest::newRow("an invoice declared twice, No")
      << QByteArray::fromStdString(MakeDeclaration(
             {.records = {testing::PaymentBook("4202", "123456.14"), testing::PaymentBook("4202", "670587.14")}}))
      << QString::fromUtf8("有 1 条记录的票号与前面的记录相同但内容不同：第 8 行与第 7 行的 JKSHM=\"4202\"（JE不同）")
      << false;
}

// The check's findings are listed and the save goes on only on Yes; No is
// the default, and it writes nothing.
void Form1Test::saveOfWhatCheckFailsAsksFirst() {
  QFETCH(QByteArray, declaration);
  QFETCH(QString, findings);
  QFETCH(bool, yes);
  QVERIFY(Open({Local(dir_->Write("a.xml", declaration.toStdString()))}).empty());
  const std::string shown = MemoBytes();
  const std::vector<std::string> names = dir_->Names();
  // Ends in JK.XML and is not taken yet, so no other question comes between the findings and the
  // save dialog.
  const std::string saved = dir_->Path("out_JK.XML");

#ifdef Q_OS_WIN
  // AnswerBoxes sees Qt's dialogs only: the system's is answered apart.
  std::vector<SeenBox> dialogs;
  // With No there is no dialog to wait for, so none is prepared.
  if (yes) {
    testing::WhenSystemDialogShown(QString::fromUtf8("保存文件"), [&](HWND shown) {
      dialogs.push_back({QStringLiteral("SaveDialog1"), {}, QMessageBox::NoIcon, {}, QMessageBox::NoButton});
      testing::ConfirmFiles(shown, {Local(saved)});
    });
  }
  // Blocks through both the question and the dialog, so `dialogs` is filled by the time it is
  // appended. The question always comes first, and the joined list therefore has the true order.
  std::vector<SeenBox> seen = Click("SaveFile", yes ? QMessageBox::Yes : QMessageBox::No);
  seen.insert(seen.end(), dialogs.begin(), dialogs.end());
#else
  // On Yes the save dialog follows and the same chain confirms it with the path given here; on No
  // the path is not used.
  const std::vector<SeenBox> seen = Click("SaveFile", yes ? QMessageBox::Yes : QMessageBox::No, Local(saved));
#endif
  QCOMPARE(Kinds(seen), yes ? QStringList({"Confirm warning", "SaveDialog1 dialog"}) : QStringList{"Confirm warning"});
  QCOMPARE(seen[0].text, QString::fromUtf8("编辑器中的申报文件没有通过检查：\n\n") + findings +
                             QString::fromUtf8("\n\n仍要保存吗？"));
  // With No as the default, pressing Enter without reading does not save.
  QCOMPARE(seen[0].defaultButton, QMessageBox::No);
  if (yes) {
    // The file gets the text just as the editor showed it: Yes accepts the findings, and a wrong
    // count or encoding is not corrected on the way.
    QCOMPARE(ReadBytes(saved), shown);
    QCOMPARE(form_->Job().CurrentPath(), saved);
  } else {
    QCOMPARE(dir_->Names(), names);
    QCOMPARE(MemoBytes(), shown);
  }
}

void Form1Test::saveSuffixFollowsTheFilter_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("saved");
  QTest::newRow("XML文件") << "merged_jan" << 0 << "merged_jan.XML";
  QTest::newRow("txt文件") << "merged_jan" << 1 << "merged_jan.txt";
  QTest::newRow("SQL文件") << "merged_jan" << 2 << "merged_jan.sql";
  // "All files" names no suffix, so the dialog's own default, TXT, is taken.
  QTest::newRow("所有文件") << "merged_jan" << 3 << "merged_jan.TXT";
  // A name with a suffix is written as it is, in any letter case.
  QTest::newRow("lower.xml, XML文件") << "lower.xml" << 0 << "lower.xml";
  QTest::newRow("merged.Xml, txt文件") << "merged.Xml" << 1 << "merged.Xml";
}

// Besides the suffix this checks that dialog and window agree on the name: the file, its companion
// and the job's path must all carry the completed one.
void Form1Test::saveSuffixFollowsTheFilter() {
  QFETCH(QString, typed);
  QFETCH(int, filter);
  QFETCH(QString, saved);
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  const std::string declaration = MemoBytes();

  // None of these names ends in JK.XML: the companion's name is asked about.
  QCOMPARE(Kinds(Answer("SaveFile", "SaveDialog1", {{Local(dir_->Path(typed.toStdString()))}, DeclarationNameFilters()[filter]})),
           QStringList{"Confirm warning"});
  const std::string path = dir_->Path(saved.toStdString());
  QCOMPARE(ReadBytes(path), declaration);
  // The pair, and nothing under another name (no "lower.xml.XML").
  std::vector<std::string> written = {"a.xml", saved.toStdString(),
                                      QFileInfo(Local(CompanionPath(path))).fileName().toStdString()};
  // Sorted to be compared with the folder's listing, as the companion's place among the names
  // differs from row to row.
  std::sort(written.begin(), written.end());
  QCOMPARE(dir_->Names(), written);
  QCOMPARE(Local(form_->Job().CurrentPath()), Local(dir_->Path(saved.toStdString())));
}

void Form1Test::saveSuggestsTheNameTheCompanionRecords_data() {
  QTest::addColumn<QByteArray>("taxpayer");
  QTest::addColumn<QByteArray>("schema");
  QTest::addColumn<QString>("suggested");
  // The suggestion is made of schema, period and taxpayer: HGJKS, 201901, an underscore, the
  // taxpayer's number and _JK.XML.
  QTest::newRow("keys as exported") << QByteArray("110108MA00ABCDEF") << QByteArray("HGJKS")
                                    << "HGJKS201901_110108MA00ABCDEF_JK.XML";
  QTest::newRow("blanks kept, as the companion keeps them")
      << QByteArray(" 110108MA00ABCDEF") << QByteArray("HGJKS") << "HGJKS201901_ 110108MA00ABCDEF_JK.XML";
  // The values come from the file's content. One with a slash or a colon would not give a plain
  // file name, so the path of the first file is offered instead.
  QTest::newRow("a slash: the file opened first") << QByteArray("1101/08") << QByteArray("HGJKS") << "b.xml";
  QTest::newRow("a colon: the file opened first") << QByteArray("110108") << QByteArray("C:HGJKS") << "b.xml";
  QTest::newRow("Chinese: the file opened first") << QByteArray("110108") << QByteArray("\xD6\xD0") << "b.xml";
}

void Form1Test::saveSuggestsTheNameTheCompanionRecords() {
  QFETCH(QByteArray, taxpayer);
  QFETCH(QByteArray, schema);
  QFETCH(QString, suggested);
  const DeclarationFields first{.taxpayer = taxpayer.toStdString(), .schema = schema.toStdString()};
  DeclarationFields second = first;
  second.records = {"3"};
  // The first file is called b.xml and the second a.xml, so an offer of the first by the alphabet
  // would be noticed.
  const std::string a = Write("b.xml", first);
  QVERIFY(Open({Local(a), Local(Write("a.xml", second))}).empty());

  const QString expected = Local(dir_->Path(suggested.toStdString()));
  // Two files have been merged and nothing is saved yet; the name must come from the declaration
  // or, where that is not possible, from the file opened first.
  QCOMPARE(Suggested("SaveFile", "SaveDialog1").value(0), expected);
  // The file opened first is asked about twice: its replacement and its
  // name, which does not end in JK.XML.
  const QStringList asked = QFileInfo::exists(expected) ? QStringList{"保存文件 warning", "Confirm warning"} : QStringList{};
  QCOMPARE(Kinds(Save(expected)), asked);
  // Two records of the first file and the "3" of the second, which shows that the merge was
  // written and not the first file again.
  QCOMPARE(Countrecord(ReadBytes(expected.toStdString())), 3u);
  // Then the file saved last, the first one's name or not.
  DeclarationFields more = first;
  more.records = {"4"};
  // Opened after a save, this file is merged into what was saved. The offer stays with the saved
  // name although its values would still give the composed one.
  QVERIFY(Open({Local(Write("c.xml", more))}).empty());
  QCOMPARE(Suggested("SaveFile", "SaveDialog1").value(0), expected);
  const QString other = Local(dir_->Path("other_JK.XML"));
  QVERIFY(Save(other).empty());
  more.records = {"5"};
  QVERIFY(Open({Local(Write("d.xml", more))}).empty());
  // Now the two differ: the name chosen by hand wins over the one composed from the values.
  QCOMPARE(Suggested("SaveFile", "SaveDialog1").value(0), other);
}

void Form1Test::saveAsksBeforeReplacingAFile_data() {
  QTest::addColumn<bool>("replace");
  QTest::newRow("Yes") << true;
  QTest::newRow("No") << false;
}

void Form1Test::saveAsksBeforeReplacingAFile() {
  QFETCH(bool, replace);
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  const std::string declaration = MemoBytes();
  const std::string existing = dir_->Write("old_JK.XML", "old");
  const std::vector<std::string> names = dir_->Names();

  const std::vector<SeenBox> seen =
      Answer("SaveFile", "SaveDialog1", {{Local(existing)}, {}, replace ? QMessageBox::Yes : QMessageBox::No});
  // The box carries the title of the file dialog, which sets this question apart from those of the
  // window, titled "Confirm".
  QCOMPARE(Kinds(seen), QStringList{"保存文件 warning"});
  // Built through Qt's own translation, so the test follows the installed wording. The check two
  // lines on makes sure that it is Chinese at all.
  const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg("old_JK.XML");
  QCOMPARE(seen[0].text, question);
  QVERIFY2(question.contains(QString::fromUtf8("已")), qPrintable(question));  // Qt's own words, in Chinese
  QCOMPARE(seen[0].defaultButton, QMessageBox::No);
  if (replace) {
    QCOMPARE(ReadBytes(existing), declaration);
    QCOMPARE(Local(form_->Job().CurrentPath()), Local(existing));
    QVERIFY(!ReadBytes(dir_->Path("old_CRC.XML")).empty());
  } else {
    // After No the old content, the job's path, the folder and the editor are untouched, and no
    // companion has been written either.
    QCOMPARE(ReadBytes(existing), std::string("old"));
    QCOMPARE(form_->Job().CurrentPath(), opened);
    QCOMPARE(dir_->Names(), names);
    QCOMPARE(MemoBytes(), declaration);
  }
}

void Form1Test::saveUnderANameNotEndingInJkXmlAsksFirst_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("companion");
  QTest::addColumn<bool>("yes");
  // The companion's name takes CRC.XML in place of the end where JK.XML would stand: 01.XML gives
  // way and 2019- remains. In the next row it is 并.XML that gives way.
  QTest::newRow("2019-01.XML, No") << "2019-01.XML" << "2019-CRC.XML" << false;
  QTest::newRow("一月合并.XML, Yes") << QString::fromUtf8("一月合并.XML") << QString::fromUtf8("一月合CRC.XML") << true;
}

// A name whose companion may be another file's is asked about, naming both
// files, before anything is written; No is the default.
void Form1Test::saveUnderANameNotEndingInJkXmlAsksFirst() {
  QFETCH(QString, name);
  QFETCH(QString, companion);
  QFETCH(bool, yes);
  // The first row's name is plain ASCII and runs under any code page; the second needs one that
  // has Chinese.
  if (SystemCodePageName() != "UTF-8" && SystemCodePageName() != "code page 936" && !name.startsWith(u'2')) {
    QSKIP("the code page holds no Chinese");
  }
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  const std::string declaration = MemoBytes();
  const std::vector<std::string> names = dir_->Names();
  const QString folder = Local(dir_->Path(""));

  const std::vector<SeenBox> seen =
      Answer("SaveFile", "SaveDialog1", {{folder + name}, {}, yes ? QMessageBox::Yes : QMessageBox::No});
  QCOMPARE(Kinds(seen), QStringList{"Confirm warning"});
  QCOMPARE(seen[0].text, QString::fromUtf8("文件名不以JK.XML结尾，CRC文件可能会替换其他文件：\n\n申报文件：") +
                             Shown(folder + name) + QString::fromUtf8("\nCRC文件：") + Shown(folder + companion) +
                             QString::fromUtf8("\n\n仍要保存吗？"));
  QCOMPARE(seen[0].defaultButton, QMessageBox::No);
  if (yes) {
    // The names are turned into byte paths by the program's own LocalPath, the way the window has
    // to do it for a name chosen in a dialog.
    QCOMPARE(ReadBytes(LocalPath(folder + name)), declaration);
    QVERIFY(!ReadBytes(LocalPath(folder + companion)).empty());
  } else {
    QCOMPARE(dir_->Names(), names);
    QCOMPARE(MemoBytes(), declaration);
    QCOMPARE(form_->Job().CurrentPath(), opened);
  }
}

void Form1Test::saveAsksBeforeReplacingACompanionAlone_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Yes") << true;
  QTest::newRow("No") << false;
}

// A new declaration whose companion's name is taken: the question names the
// companion, as the dialog's names a declaration it would replace.
void Form1Test::saveAsksBeforeReplacingACompanionAlone() {
  QFETCH(bool, yes);
  const std::string opened = Write("a.xml", {});
  QVERIFY(Open({Local(opened)}).empty());
  const std::string declaration = MemoBytes();
  // Only the companion's name is taken. The file dialog sees a new declaration and asks nothing,
  // so the question has to come from the window.
  const std::string companion = dir_->Write("new_CRC.XML", "someone's companion");
  const std::string saved = dir_->Path("new_JK.XML");

  const std::vector<SeenBox> seen =
      Answer("SaveFile", "SaveDialog1", {{Local(saved)}, {}, yes ? QMessageBox::Yes : QMessageBox::No});
  QCOMPARE(Kinds(seen), QStringList{"Confirm warning"});
  // Qt's sentence is used again, but with the full path, where the dialog's question about a
  // declaration gives the bare file name.
  QCOMPARE(seen[0].text, QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(Shown(Local(companion))));
  QCOMPARE(seen[0].defaultButton, QMessageBox::No);
  if (yes) {
    QCOMPARE(ReadBytes(saved), declaration);
    QVERIFY(ReadBytes(companion) != "someone's companion");
  } else {
    QCOMPARE(ReadBytes(companion), std::string("someone's companion"));
    // No stops the pair as a whole: the declaration is not written either, although its own name
    // was free.
    QVERIFY(!QFileInfo::exists(Local(saved)));
  }
}

void Form1Test::openDialogStartsInTheFolderUsedLastAfterARestart() {
  const QString folder = Local(dir_->Path("exports"));
  QVERIFY(QDir().mkpath(folder));
  const std::string file = dir_->Write("exports/a.xml", MakeDeclaration({}));
  // Makes sure that the dialog does not start in this folder anyway; otherwise the last comparison
  // would prove nothing.
  QVERIFY(Suggested("OPenFile", "OpenDialog1").constLast() != folder);
  QVERIFY(Open({Local(file)}).empty());

  // A restart: a new window, and Qt's file dialogs, which remember the
  // folder they showed last while the program runs, made to forget it.
  form_ = std::make_unique<TForm1>();
  // The assignment above makes the new window first and then destroys the old one. What the new
  // one knows of the folder must come from the settings file, whose existence is checked at the
  // end.
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QFileDialog().setDirectory(Local(dir_->Path("")));
  QCOMPARE(Suggested("OPenFile", "OpenDialog1").constLast(), folder);
  QVERIFY(QFile::exists(SettingsFile()));
}

void Form1Test::openDialogGoesOnWhereGivenFilesAre() {
  QVERIFY(QDir().mkpath(Local(dir_->Path("given"))));
  const std::string file = dir_->Write("given/a.xml", MakeDeclaration({}));
  std::vector<SeenBox> seen;
  AnswerBoxes(&seen);
  // The second name is missing but lies in the same folder. The dialog must afterwards offer the
  // file that was opened and not the one tried last.
  form_->OpenGivenNames({file, dir_->Path("given/missing.xml")});
  QCoreApplication::processEvents();
  QCOMPARE(Kinds(seen), QStringList{"Information information"});
  QCOMPARE(Suggested("OPenFile", "OpenDialog1"), (QStringList{Local(file), Local(dir_->Path("given"))}));
}

void Form1Test::windowIsActiveAfterAMessageBox() {
  DeclarationFields other;
  other.period = "201902";
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // The refused file stands between two good ones, so work goes on after its box is closed. The
  // window must be the active one once all of that is done.
  const std::vector<SeenBox> seen =
      Open({Local(Write("a.xml", {})), Local(Write("c.xml", other)), Local(Write("b.xml", {.records = {"3"}}))});
  QCOMPARE(Kinds(seen), QStringList{"Error critical"});
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QCOMPARE(QApplication::activeWindow(), form_.get());
}

void Form1Test::titleNamesTheFileAndMarksUnsavedWork() {
  QCOMPARE(Title(), QStringLiteral("Tessarine"));
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  // A file that was merely opened already counts as unsaved work, which the star shows; it goes
  // with the save and comes back with the first key typed.
  QCOMPARE(Title(), QString::fromUtf8("*a.xml — Tessarine"));

  const QString saved = Local(dir_->Path("out_JK.XML"));
  QVERIFY(Save(saved).empty());
  QCOMPARE(Title(), QString::fromUtf8("out_JK.XML — Tessarine"));
  // After a save, the status bar names both files written.
  QCOMPARE(form_->findChild<QStatusBar*>("StatusBar1")->currentMessage(),
           QString::fromUtf8("已保存 out_JK.XML 和 out_CRC.XML"));

  auto* memo = form_->findChild<GbkMemo*>("Memo1");
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("x"));
  QCOMPARE(Title(), QString::fromUtf8("*out_JK.XML — Tessarine"));
}

// After a save that failed, the dialog offers the folder and name just
// tried, not the first file's.
void Form1Test::saveDialogOpensWhereTheLastAttemptWas() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  // A folder under the companion's name makes writing it fail while the folder around it stays
  // usable. mkpath makes both in one step.
  QVERIFY(QDir().mkpath(Local(dir_->Path("other/X_CRC.XML"))));  // the companion cannot be written
  const QString tried = Local(dir_->Path("other/X_JK.XML"));
  QVERIFY(!Save(tried).empty());  // asked about the companion, then refused
  QVERIFY(!QFile::exists(tried));

  // Both parts are compared: the name that was tried and, last in the list, its folder.
  QCOMPARE(Suggested("SaveFile", "SaveDialog1"), (QStringList{tried, Local(dir_->Path("other"))}));
}

// As on a full disk: the companion fails, and the pair is left as it was.
void Form1Test::companionThatCannotBeWrittenSaysNothingWasSaved() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  const QString companion = Local(dir_->Path("X_CRC.XML"));
  QVERIFY(QDir().mkdir(companion));  // no file can be written under its name
  const QString declaration = Local(dir_->Path("X_JK.XML"));

  const std::vector<SeenBox> seen = Save(declaration);
  QVERIFY(!seen.empty());
  // A question about the taken name may come first and is answered Yes by Save. The last box is
  // the one that reports the failure.
  const SeenBox& said = seen.back();
  QCOMPARE(Kinds({said}), QStringList{"Error critical"});
  QVERIFY2(said.text.startsWith(QString::fromUtf8("CRC文件保存失败！\n\n申报文件和CRC文件都没有保存：\n") +
                                Shown(declaration) + u'\n' + Shown(companion) + u'\n'),
           qPrintable(said.text));
  // Declaration and companion are kept as a pair: if the second cannot be written, the first may
  // not remain alone.
  QVERIFY(!QFile::exists(declaration));
}

void Form1Test::dialogsListEachTypeOnceAndAreWide() {
  QStringList types;
  int width = 0;
  WhenDialogShown(form_.get(), "OpenDialog1", [&](QFileDialog* dialog) {
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
    width = dialog->width();
    dialog->reject();
  });
  Button("OPenFile")->click();
  // The labels contain no blanks, so the list can be written as one text and split at them. The
  // masks that Qt's filter names carry behind the label must not show up here.
  QCOMPARE(types, QString::fromUtf8("XML文件(*.xml) txt文件(*.txt) SQL文件(*.sql) 所有文件(*.*)").split(u' '));
  // On a screen narrower than 760 the full available width is enough.
  QVERIFY2(width >= qMin(760, form_->screen()->availableGeometry().width()), qPrintable(QString::number(width)));
}

void Form1Test::windowIsMovedOnlyAsFarAsTheScreenNeeds_data() {
  QTest::addColumn<QRect>("frame");
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QPoint>("placed");
  QTest::newRow("fits: as designed") << QRect(192, 107, 546, 400) << QRect(0, 0, 1024, 768) << QPoint(192, 107);
  // QT_SCALE_FACTOR=2 on 1280 × 900 with a panel: 640 × 430 to use.
  QTest::newRow("200 %: up") << QRect(192, 107, 546, 400) << QRect(0, 0, 640, 430) << QPoint(94, 30);
  // The screen begins at 300 and the frame at 192, so it is moved right to 300. Downwards 107 +
  // 400 fits into 768, and that coordinate stays.
  QTest::newRow("a panel on the left") << QRect(192, 107, 546, 400) << QRect(300, 0, 1000, 768) << QPoint(300, 107);
  // Fitting the right and lower edges would give 500 - 546 = -46 and 320 - 400 = -80. The left and
  // upper edges win, so the title bar stays in reach at 0, 20.
  QTest::newRow("larger than the screen") << QRect(192, 107, 546, 400) << QRect(0, 20, 500, 300) << QPoint(0, 20);
}

void Form1Test::windowIsMovedOnlyAsFarAsTheScreenNeeds() {
  QFETCH(QRect, frame);
  QFETCH(QRect, available);
  QFETCH(QPoint, placed);
  // Screen and frame are passed as plain rectangles, so the cases do not depend on the screen the
  // tests run on. For 640 × 430 the result is 640 - 546 = 94 and 430 - 400 = 30.
  QCOMPARE(PlaceInside(frame, available), placed);
}

void Form1Test::statusBarTellsPlaceRecordsFilesAndTotals() {
  QCOMPARE(StatusPart("FilesMerged"), QString::fromUtf8("已合并 0 个文件"));
  // The text of a record goes between the quotes of its first attribute. Closing that quote inside
  // the text adds further attributes, and the last one is closed by the quote already there.
  const std::string a = Write("a.xml", {.records = {"1\" JE=\"670587.14\" SE=\"0.1", "2\" JE=\"0.86\" SE=\"0.2"}});
  // Has an amount but no tax, and the amount is negative: 670587.14 + 0.86 - 1.00 = 670587.00,
  // while the tax is the sum of the first file's two values.
  const std::string b = Write("b.xml", {.records = {"3\" JE=\"-1.00"}});
  QVERIFY(Open({Local(a), Local(b)}).empty());

  QCOMPARE(StatusPart("Records"), QString::fromUtf8("记录 3"));
  QCOMPARE(StatusPart("FilesMerged"), QString::fromUtf8("已合并 2 个文件"));
  // Summed as decimals: 0.1 + 0.2 in binary would not be 0.3.
  QCOMPARE(StatusPart("Amount"), QString::fromUtf8("金额 670587.00"));
  QCOMPARE(StatusPart("Tax"), QString::fromUtf8("税额 0.3"));

  auto* memo = form_->findChild<GbkMemo*>("Memo1");
  // Line and column count from 1, and the bar shows them as given.
  memo->GoTo({2, 3});
  QCOMPARE(StatusPart("CaretPlace"), QString::fromUtf8("行 2，列 3"));
  // An edit is counted once typing pauses.
  memo->GoTo({7, 1});
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("<Record JE=\"1\"/>\r"));
  // Tried repeatedly, as the count follows the typing with a delay. The new record has an amount
  // of 1 and no tax, so one total moves and the other stays.
  QTRY_COMPARE(StatusPart("Records"), QString::fromUtf8("记录 4"));
  QCOMPARE(StatusPart("Amount"), QString::fromUtf8("金额 670588.00"));
  QCOMPARE(StatusPart("Tax"), QString::fromUtf8("税额 0.3"));
}

// The two names are too long to share the bar with the counters, which
// have nothing to count in the companion shown meanwhile; an edit brings
// them back.
void Form1Test::whatASaveWroteHasTheStatusBarToItself() {
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());
  QVERIFY(Save(Local(dir_->Path("HGJKS201901_123456789012345_JK.XML"))).empty());
  auto* bar = form_->findChild<QStatusBar*>("StatusBar1");
  for (const char* part : {"CaretPlace", "Records", "FilesMerged", "Amount", "Tax"}) {
    // isVisibleTo asks whether the label itself has been hidden within the bar and does not depend
    // on the window being visible.
    QVERIFY2(!form_->findChild<QLabel*>(part)->isVisibleTo(bar), part);
  }
  // Both names where the bar's width holds them (here on Linux; not in the
  // fonts Wine gives), else the declaration's and its companion by what it is.
  const QString both = QString::fromUtf8("已保存 HGJKS201901_123456789012345_JK.XML 和 HGJKS201901_123456789012345_CRC.XML");
  // The 20 pixels leave room for the bar's margins. The expected message depends on measured text
  // because the fonts differ between systems.
  const bool bothFit = bar->fontMetrics().horizontalAdvance(both) < bar->width() - 20;
  QCOMPARE(bar->currentMessage(),
           bothFit ? both : QString::fromUtf8("已保存 HGJKS201901_123456789012345_JK.XML 和它的CRC文件"));
#ifndef _WIN32
  QVERIFY2(bothFit, "with the counters hidden, the two names fit the bar");
#endif

  auto* memo = form_->findChild<GbkMemo*>("Memo1");
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("x"));
  // One typed character takes the message away and gives the bar back to the counters.
  QCOMPARE(bar->currentMessage(), QString());
  QVERIFY(form_->findChild<QLabel*>("Records")->isVisibleTo(bar));
}

// A big merge at the window's designed width: what the bar shows is read
// whole, and the amount and records, which the merge is checked by, stay
// (the fonts Wine gives are wide enough to push the tax out too).
void Form1Test::statusBarShowsEachFigureWhole() {
  DeclarationFields big;
  // The two default records are removed, so that the totals are exact multiples of the one record
  // made below.
  big.records.clear();
  for (int record = 1; record <= 200000; ++record) {
    big.records.push_back(std::to_string(record) + "\" JE=\"999999999999.99\" SE=\"99999999999.99");
  }
  QVERIFY(Open({Local(Write("big.xml", big))}).empty());
  form_->findChild<GbkMemo*>("Memo1")->GoTo({200006, 40});
  // The labels, then the bar that holds them, laid out anew.
  for (int round = 0; round < 2; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // 200000 × 999999999999.99 is 2 × 10^17 - 2000. A double has no room for that many digits with
  // two decimals, so the figure also shows that the sum is kept exactly.
  QCOMPARE(StatusPart("Amount"), QString::fromUtf8("金额 199999999999998000.00"));
  QCOMPARE(StatusPart("Tax"), QString::fromUtf8("税额 19999999999998000.00"));

  auto* bar = form_->findChild<QStatusBar*>("StatusBar1");
  QCOMPARE(bar->width(), 536);
  for (const char* name : {"CaretPlace", "Records", "FilesMerged", "Amount", "Tax"}) {
    auto* part = form_->findChild<QLabel*>(name);
    // A part that finds no room may be hidden as a whole, but not shown cut off. Which ones have
    // to stay is checked in the loop after this one.
    if (!part->isVisibleTo(bar)) continue;
    const int needed = bar->fontMetrics().horizontalAdvance(part->text());
    // Worked out in the bar's coordinates, so a label that is wide enough but pushed over the
    // bar's edge is found as well.
    const int left = part->mapTo(bar, part->contentsRect().topLeft()).x();
    QVERIFY2(part->contentsRect().width() >= needed && left >= 0 && left + needed <= bar->width(),
             qPrintable(QStringLiteral("%1 \"%2\" needs %3 px from %4 in the bar's %5, and has %6")
                            .arg(name, part->text()).arg(needed).arg(left).arg(bar->width())
                            .arg(part->contentsRect().width())));
  }
  for (const char* kept : {"Amount", "Records"}) {
    auto* part = form_->findChild<QLabel*>(kept);
    QVERIFY2(part->isVisibleTo(bar), qPrintable(QStringLiteral("%1 \"%2\" (%3 px) is hidden")
                                                    .arg(kept, part->text()).arg(part->sizeHint().width())));
  }
}

void Form1Test::newStartsTheNextDeclaration_data() {
  QTest::addColumn<bool>("saveFirst");
  // Kept as int, since the enumeration is turned into a column value and back by casts. In the
  // rows without a question the answer is No, so an unexpected question would also keep the window
  // from being renewed.
  QTest::addColumn<int>("answer");  // to the question, when it is asked
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<bool>("renewed");
  QTest::addColumn<int>("records");  // in January
  QTest::newRow("saved: no question") << true << int(QMessageBox::No) << QStringList{} << true << 2;
  QTest::newRow("unsaved, Yes") << false << int(QMessageBox::Yes) << QStringList{"Confirm warning"} << true << 2;
  QTest::newRow("unsaved, No") << false << int(QMessageBox::No) << QStringList{"Confirm warning"} << false << 2;
  // Let go of beside the window, while February is opened at once.
  QTest::newRow("big, saved") << true << int(QMessageBox::No) << QStringList{} << true << 200000;
}

// After January is saved, 新建 lets February be opened as a new reference.
void Form1Test::newStartsTheNextDeclaration() {
  QFETCH(bool, saveFirst);
  QFETCH(int, answer);
  QFETCH(QStringList, asked);
  QFETCH(bool, renewed);
  QFETCH(int, records);
  DeclarationFields januaryFields;
  // Cleared, since the default records would otherwise be counted on top of the number the row
  // asks for.
  januaryFields.records.clear();
  for (int record = 1; record <= records; ++record) januaryFields.records.push_back(std::to_string(record));
  const std::string january = Write("january.xml", januaryFields);
  const std::string february = Write("february.xml", {.period = "201902", .records = {"7"}});
  QVERIFY(Open({Local(january)}).empty());
  if (saveFirst) QVERIFY(Save(Local(dir_->Path("out_JK.XML"))).empty());
  const std::string before = MemoBytes();

  std::vector<SeenBox> seen;
  // Queued in the saved rows too: a question that should not come is then recorded and answered
  // and does not leave the test hanging.
  AnswerBoxes(&seen, static_cast<QMessageBox::StandardButton>(answer));
  // Returns after the question, if there is one, has been answered and the declaration was either
  // let go of or kept.
  QTest::keyClick(form_.get(), Qt::Key_N, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QCOMPARE(Kinds(seen), asked);
  if (!renewed) {
    QCOMPARE(MemoBytes(), before);
    QCOMPARE(form_->Job().CurrentPath(), january);
    return;
  }
  QVERIFY(MemoBytes().starts_with("\xB2\xD9\xD7\xF7\xB2\xBD\xD6\xE8\xA3\xBA\r\n"));  // the usage notes
  QCOMPARE(Title(), QStringLiteral("Tessarine"));
  QCOMPARE(StatusPart("FilesMerged"), QString::fromUtf8("已合并 0 个文件"));

  // With January still the reference, this file would be refused with a box for its other period;
  // an empty list therefore proves that the job began anew.
  QVERIFY(Open({Local(february)}).empty());  // a new reference, not another period
  QCOMPARE(MemoBytes(), ReadBytes(february));
  QCOMPARE(form_->Job().CurrentPath(), february);
  // One record, the "7" of February, and none carried over from January.
  QCOMPARE(StatusPart("Records"), QString::fromUtf8("记录 1"));
}

void Form1Test::windowKeysWorkWhereverTheFocusIs_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("shown");  // the title of the dialog or box the key shows
  QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << QString::fromUtf8("打开文件");
  QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << QString::fromUtf8("保存文件");
  QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << QString::fromUtf8("查找");
  QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier) << QString::fromUtf8("查找");
  QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << QString::fromUtf8("查找");
  QTest::newRow("Ctrl+G") << int(Qt::Key_G) << int(Qt::ControlModifier) << QString::fromUtf8("转到行");
  QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << QStringLiteral("Information");
}

// Pressed while a button has the focus, not the editor.
void Form1Test::windowKeysWorkWhereverTheFocusIs() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, shown);
#ifdef Q_OS_WIN
  if (key == Qt::Key_O || key == Qt::Key_S) QSKIP("the window shows the system's file dialogs here");
#endif
  QVERIFY(Open({Local(Write("a.xml", {}))}).empty());  // something to save, so the dialog comes
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  Button("SaveFile")->setFocus();
  QString seen;
  QString text;
  WhenWindowWaits([&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Without a modal window `seen` stays empty, and the comparison with the expected title fails.
    if (modal == nullptr) return;
    seen = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) text = box->text();
    // Boxes and dialogs share QDialog, so one call closes them all, and as a refusal: nothing is
    // opened, saved or searched.
    qobject_cast<QDialog*>(modal)->reject();
  });
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
  QCoreApplication::processEvents();
  QCOMPARE(seen, shown);
  // The notes have CR LF in the editor but bare LF in this box, hence the different line end
  // expected here.
  if (key == Qt::Key_F1) QVERIFY2(text.startsWith(QString::fromUtf8("操作步骤：\n")), qPrintable(text));
}

void Form1Test::errorReportText_data() {
  QTest::addColumn<QByteArray>("what");
  QTest::addColumn<QString>("shown");
  QTest::newRow("full stop") << QByteArray("Failed.") << "Failed.";
  QTest::newRow("exclamation") << QByteArray("Failed!") << "Failed!";
  QTest::newRow("parenthesis") << QByteArray("Failed (x)") << "Failed (x)";
  QTest::newRow("comma") << QByteArray("Failed,") << "Failed,";
  // A letter or a digit at the end gets a full stop added; Chinese characters count as letters. A
  // punctuation mark at the end, even a comma or a full-width one, leaves the text as it is, and
  // so does an empty text.
  QTest::newRow("letter") << QByteArray("Failed") << "Failed.";
  QTest::newRow("digit") << QByteArray("code 5") << "code 5.";
  QTest::newRow("chinese") << QByteArray("失败") << "失败.";
  QTest::newRow("full-width exclamation") << QByteArray("失败！") << "失败！";
  QTest::newRow("full-width full stop") << QByteArray("失败。") << "失败。";
  QTest::newRow("empty") << QByteArray() << QString();
}

void Form1Test::errorReportText() {
  QFETCH(QByteArray, what);
  QFETCH(QString, shown);
  // The function is called directly, without a box, so that the rule for the last character is
  // tested on its own.
  QCOMPARE(WithReportFullStop(QString::fromUtf8(what)), shown);
}

}  // namespace
}  // namespace tessarine

// Stands outside the namespaces, as it defines main(), and makes the QApplication that the window
// needs. The include after it brings in the code moc generates for the class, which is declared in
// a source file and so has no header to generate it from.
QTEST_MAIN(tessarine::Form1Test)
#include "form1_test.moc"
