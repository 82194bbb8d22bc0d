// The system's own file dialogs of the Windows build, driven through their
// controls as a person drives them, on a display: the handler runs while
// the dialog is shown and its messages belong to the dialog, the name saved
// is the name chosen with the file type's suffix where it has none, the
// program asks before a file is replaced, a folder the dialog cannot show is
// said, a cancel runs nothing, and the next run starts with what was
// confirmed.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/file_dialogs.h"
#include "app/file_filters.h"
#include "app/message_boxes.h"
#include "merge/messages.h"
#include "tests/app/window/system_file_dialog.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::CancelDialog;
using testing::FileNameText;
using testing::FileTypes;
using testing::SelectedFileType;
using testing::SelectFileType;
using testing::TypeAndConfirm;
using testing::WhenSystemDialogShown;
using testing::WindowTitled;

// Runs `answer` on the next message box of Qt's that is shown within a few
// seconds, in whichever event loop runs then.
void WhenQtBoxShown(std::function<void(QMessageBox*)> answer, int triesLeft = 100) {
  QTimer::singleShot(50, [answer = std::move(answer), triesLeft] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      answer(box);
    } else if (triesLeft > 0) {
      WhenQtBoxShown(answer, triesLeft - 1);
    }
  });
}

// What the handler saw.
struct Handled {
  QStringList files;
  bool dialogShown = false;
  HWND boxOwner = nullptr;
};

class FileDialogsWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void openHandsTheFilesOverWhileTheDialogIsShown();
  void messagesOfTheWorkBelongToTheDialog();
  void saveSuffixFollowsTheFileType_data();
  void saveSuffixFollowsTheFileType();
  void saveAsksBeforeReplacingAFile_data();
  void saveAsksBeforeReplacingAFile();
  void aFolderTheDialogCannotShowIsSaid();
  void cancelRunsNothing();
  void nextRunStartsWithTheConfirmedFileAndType();

 private:
  // A dialog of the kind `mode` whose handler records what it saw and
  // takes the files when `take` says so.
  DeclarationDialog& Make(QFileDialog::AcceptMode mode, bool take = true);
  QString Native(const char* name) const { return QDir::toNativeSeparators(Local(name)); }
  QString Local(const char* name) const { return QFile::decodeName(QByteArray::fromStdString(dir_->Path(name))); }

  std::unique_ptr<testing::ScratchDir> dir_;
  std::unique_ptr<QWidget> owner_;
  Handled handled_;
  bool showBox_ = false;
};

const QString kOpenTitle = QString::fromUtf8("打开文件");
const QString kSaveTitle = QString::fromUtf8("保存文件");

void FileDialogsWindowsTest::init() {
  dir_ = std::make_unique<testing::ScratchDir>();
  owner_ = std::make_unique<QWidget>();
  owner_->show();
  QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));
  handled_ = {};
  showBox_ = false;
}

void FileDialogsWindowsTest::cleanup() {
  owner_.reset();
  dir_.reset();
}

DeclarationDialog& FileDialogsWindowsTest::Make(QFileDialog::AcceptMode mode, bool take) {
  const bool save = mode == QFileDialog::AcceptSave;
  auto* dialog = new DeclarationDialog(
      owner_.get(), save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"), save ? kSaveTitle : kOpenTitle,
      mode, save ? QStringLiteral("TXT") : QStringLiteral("xml"), [this, save, take](const QStringList& files) {
        handled_.files = files;
        const HWND shown = WindowTitled(save ? kSaveTitle : kOpenTitle);
        handled_.dialogShown = shown != nullptr;
        if (showBox_) {
          QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            handled_.boxOwner = GetWindow(reinterpret_cast<HWND>(box->winId()), GW_OWNER);
            box->accept();
          });
          BoxMessages().ShowError(Message{.notice = Notice::kOtherTaxpayer});
        }
        return take;
      });
  return *dialog;
}

void FileDialogsWindowsTest::openHandsTheFilesOverWhileTheDialogIsShown() {
  dir_->Write("a.xml", "a");
  dir_->Write("b.xml", "b");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen);
  dialog.PresetFolder(Local(""));
  QStringList types;
  WhenSystemDialogShown(kOpenTitle, [&types](HWND shown) {
    types = FileTypes(shown);
    TypeAndConfirm(shown, QStringLiteral("\"a.xml\" \"b.xml\""));
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList({Local("a.xml"), Local("b.xml")}));
  QVERIFY2(handled_.dialogShown, "the handler ran while the dialog was shown");
  QCOMPARE(WindowTitled(kOpenTitle), nullptr);
  QStringList expected;
  for (const FileFilter& filter : DeclarationFilters()) expected << filter.description;
  QCOMPARE(types, expected);
}

void FileDialogsWindowsTest::messagesOfTheWorkBelongToTheDialog() {
  dir_->Write("a.xml", "a");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen, false);
  showBox_ = true;
  HWND shownDialog = nullptr;
  WhenSystemDialogShown(kOpenTitle, [&](HWND shown) {
    shownDialog = shown;
    TypeAndConfirm(shown, Native("a.xml"));
  });
  dialog.Execute();
  QVERIFY(shownDialog != nullptr);
  QCOMPARE(handled_.boxOwner, shownDialog);
  QCOMPARE(WindowTitled(kOpenTitle), nullptr);  // closed all the same
}

void FileDialogsWindowsTest::saveSuffixFollowsTheFileType_data() {
  QTest::addColumn<QString>("preset");
  QTest::addColumn<QString>("typed");  // none: the preset name confirmed as it is
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("saved");
  QTest::newRow("XML") << "x_JK.XML" << "merged" << 0 << "merged.XML";
  QTest::newRow("txt") << "x_JK.XML" << "merged" << 1 << "merged.txt";
  QTest::newRow("SQL") << "x_JK.XML" << "merged" << 2 << "merged.sql";
  QTest::newRow("all files") << "x_JK.XML" << "merged" << 3 << "merged.TXT";
  // The system's dialog took a suffix in another letter case for none.
  QTest::newRow("lower.xml") << "x_JK.XML" << "lower.xml" << 0 << "lower.xml";
  QTest::newRow("the first file's name, confirmed") << QString::fromUtf8("税号中文.xml") << QString() << 0
                                                   << QString::fromUtf8("税号中文.xml");
}

void FileDialogsWindowsTest::saveSuffixFollowsTheFileType() {
  QFETCH(QString, preset);
  QFETCH(QString, typed);
  QFETCH(int, type);
  QFETCH(QString, saved);
  DeclarationDialog& dialog = Make(QFileDialog::AcceptSave);
  dialog.PresetFile(Local("") + preset);
  WhenSystemDialogShown(kSaveTitle, [&](HWND shown) {
    SelectFileType(shown, type);
    if (typed.isEmpty()) {
      PostMessageW(shown, WM_COMMAND, IDOK, 0);
    } else {
      TypeAndConfirm(shown, Native("") + typed);
    }
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList{Local("") + saved});
}

void FileDialogsWindowsTest::saveAsksBeforeReplacingAFile_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Yes") << true;
  QTest::newRow("Enter") << false;
}

// The program's own question, as on Linux: Enter answers No, and the dialog
// stays open for another name.
void FileDialogsWindowsTest::saveAsksBeforeReplacingAFile() {
  QFETCH(bool, yes);
  dir_->Write("old_JK.XML", "old");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptSave);
  dialog.PresetFile(Local("old_JK.XML"));
  QStringList asked;
  bool keptOpen = false;
  WhenSystemDialogShown(kSaveTitle, [&](HWND shown) {
    WhenQtBoxShown([&](QMessageBox* box) {
      asked << box->windowTitle() + u' ' + box->text();
      if (yes) {
        box->button(QMessageBox::Yes)->click();
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    SendMessageW(shown, WM_COMMAND, IDOK, 0);
    keptOpen = IsWindowVisible(shown);
    if (keptOpen) CancelDialog(shown);  // as a person would then
  });
  dialog.Execute();
  QCOMPARE(asked, QStringList{kSaveTitle + u' ' +
                              QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg("old_JK.XML")});
  QCOMPARE(keptOpen, !yes);
  QCOMPARE(handled_.files, yes ? QStringList{Local("old_JK.XML")} : QStringList{});
}

// Past 260 characters the shell has no item for a folder, and the dialog
// would start at the desktop without a word.
void FileDialogsWindowsTest::aFolderTheDialogCannotShowIsSaid() {
  QString folder = Local("");
  while (folder.size() <= 270) folder += QString(60, u'd') + u'/';
  QVERIFY(QDir().mkpath(folder));
  DeclarationDialog& dialog = Make(QFileDialog::AcceptSave);
  dialog.PresetFile(folder + QStringLiteral("x_JK.XML"));
  QString said;
  WhenQtBoxShown([&said](QMessageBox* box) {
    said = box->windowTitle() + u' ' + box->text();
    box->accept();
  });
  WhenSystemDialogShown(kSaveTitle, [](HWND shown) { CancelDialog(shown); });
  dialog.Execute();
  QVERIFY2(said.startsWith(QString::fromUtf8("Tessarine 文件对话框无法打开文件夹 ") +
                           QDir::toNativeSeparators(QDir::cleanPath(folder)) + QString::fromUtf8("：")),
           qPrintable(said));
}

void FileDialogsWindowsTest::cancelRunsNothing() {
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen);
  bool taken = false;
  connect(&dialog, &DeclarationDialog::FilesTaken, [&taken] { taken = true; });
  WhenSystemDialogShown(kOpenTitle, [](HWND shown) { CancelDialog(shown); });
  dialog.Execute();
  QVERIFY(handled_.files.isEmpty());
  QVERIFY(!taken);
}

void FileDialogsWindowsTest::nextRunStartsWithTheConfirmedFileAndType() {
  dir_->Write("a.sql", "a");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen);
  WhenSystemDialogShown(kOpenTitle, [&](HWND shown) {
    SelectFileType(shown, 2);
    TypeAndConfirm(shown, Native("a.sql"));
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList{Local("a.sql")});

  QString name;
  int type = -1;
  WhenSystemDialogShown(kOpenTitle, [&](HWND shown) {
    name = FileNameText(shown);
    type = SelectedFileType(shown);
    CancelDialog(shown);
  });
  dialog.Execute();
  QCOMPARE(name, QStringLiteral("a.sql"));
  QCOMPARE(type, 2);
}

}  // namespace
}  // namespace tessarine

QTEST_MAIN(tessarine::FileDialogsWindowsTest)
#include "file_dialogs_windows_test.moc"
