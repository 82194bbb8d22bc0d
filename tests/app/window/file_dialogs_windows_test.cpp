// The system's own file dialogs of the Windows build, driven through their
// controls as a person drives them, on a display: the handler runs while
// the dialog is shown and its messages belong to the dialog, the default
// extension follows the file type, a cancel runs nothing, and the next run
// starts with what was confirmed.
#include <windows.h>
// After windows.h, which they need.
#include <dlgs.h>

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
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

// The controls of the dialog as Wine makes it, which the tests run under:
// those of the classic common dialog.
constexpr int kFileName = edt1;
constexpr int kFileType = cmb1;

HWND DialogTitled(const QString& title) {
  struct Search {
    std::wstring title;
    HWND found = nullptr;
  } search{title.toStdWString()};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (!IsWindowVisible(window) || search->title != text) return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

QString ControlText(HWND dialog, int control) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, control, text, 1024);
  return QString::fromWCharArray(text);
}

// Runs `drive` on the dialog titled `title` once it is shown; Qt's timers
// run in the dialog's own message loop.
void WhenShown(const QString& title, std::function<void(HWND)> drive, int triesLeft = 100) {
  QTimer::singleShot(50, [=] {
    if (HWND dialog = DialogTitled(title)) {
      drive(dialog);
    } else if (triesLeft > 0) {
      WhenShown(title, drive, triesLeft - 1);
    }
  });
}

void SelectType(HWND dialog, int index) {
  const HWND types = GetDlgItem(dialog, kFileType);
  SendMessageW(types, CB_SETCURSEL, index, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileType, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
}

void Confirm(HWND dialog, const QString& typed) {
  SetDlgItemTextW(dialog, kFileName, typed.toStdWString().c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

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
        const HWND shown = DialogTitled(save ? kSaveTitle : kOpenTitle);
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
  WhenShown(kOpenTitle, [&types](HWND shown) {
    const HWND combo = GetDlgItem(shown, kFileType);
    for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      types << QString::fromWCharArray(text);
    }
    Confirm(shown, QStringLiteral("\"a.xml\" \"b.xml\""));
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList({Local("a.xml"), Local("b.xml")}));
  QVERIFY2(handled_.dialogShown, "the handler ran while the dialog was shown");
  QCOMPARE(DialogTitled(kOpenTitle), nullptr);
  QStringList expected;
  for (const FileFilter& filter : DeclarationFilters()) expected << filter.description;
  QCOMPARE(types, expected);
}

void FileDialogsWindowsTest::messagesOfTheWorkBelongToTheDialog() {
  dir_->Write("a.xml", "a");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen, false);
  showBox_ = true;
  HWND shownDialog = nullptr;
  WhenShown(kOpenTitle, [&](HWND shown) {
    shownDialog = shown;
    Confirm(shown, Native("a.xml"));
  });
  dialog.Execute();
  QVERIFY(shownDialog != nullptr);
  QCOMPARE(handled_.boxOwner, shownDialog);
  QCOMPARE(DialogTitled(kOpenTitle), nullptr);  // closed all the same
}

void FileDialogsWindowsTest::saveSuffixFollowsTheFileType_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("saved");
  QTest::newRow("XML") << 0 << "merged.XML";
  QTest::newRow("txt") << 1 << "merged.txt";
  QTest::newRow("SQL") << 2 << "merged.sql";
  QTest::newRow("all files") << 3 << "merged.TXT";
}

void FileDialogsWindowsTest::saveSuffixFollowsTheFileType() {
  QFETCH(int, type);
  QFETCH(QString, saved);
  DeclarationDialog& dialog = Make(QFileDialog::AcceptSave);
  dialog.PresetFolder(Local(""));
  dialog.PresetFile(Local("x_JK.XML"));
  WhenShown(kSaveTitle, [&](HWND shown) {
    SelectType(shown, type);
    Confirm(shown, Native("merged"));
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList{Local(saved.toUtf8().constData())});
}

void FileDialogsWindowsTest::saveAsksBeforeReplacingAFile_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("Yes") << IDYES;
  QTest::newRow("No") << IDNO;
}

void FileDialogsWindowsTest::saveAsksBeforeReplacingAFile() {
  QFETCH(int, answer);
  dir_->Write("old_JK.XML", "old");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptSave);
  dialog.PresetFile(Local("old_JK.XML"));
  HWND question = nullptr;
  WhenShown(kSaveTitle, [&](HWND shown) {
    PostMessageW(shown, WM_COMMAND, IDOK, 0);
    // The system's question, a window of the dialog.
    QTimer::singleShot(500, [&, shown] {
      question = GetWindow(shown, GW_ENABLEDPOPUP);
      if (question != nullptr) PostMessageW(question, WM_COMMAND, answer, 0);
      if (answer == IDNO || question == nullptr) QTimer::singleShot(500, [shown] { Cancel(shown); });
    });
  });
  dialog.Execute();
  QVERIFY2(question != nullptr, "the system asked");
  QCOMPARE(handled_.files, answer == IDYES ? QStringList{Local("old_JK.XML")} : QStringList{});
}

void FileDialogsWindowsTest::cancelRunsNothing() {
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen);
  bool taken = false;
  connect(&dialog, &DeclarationDialog::FilesTaken, [&taken] { taken = true; });
  WhenShown(kOpenTitle, [](HWND shown) { Cancel(shown); });
  dialog.Execute();
  QVERIFY(handled_.files.isEmpty());
  QVERIFY(!taken);
}

void FileDialogsWindowsTest::nextRunStartsWithTheConfirmedFileAndType() {
  dir_->Write("a.sql", "a");
  DeclarationDialog& dialog = Make(QFileDialog::AcceptOpen);
  WhenShown(kOpenTitle, [&](HWND shown) {
    SelectType(shown, 2);
    Confirm(shown, Native("a.sql"));
  });
  dialog.Execute();
  QCOMPARE(handled_.files, QStringList{Local("a.sql")});

  QString name;
  DWORD selectionStart = 1;
  DWORD selectionEnd = 0;
  int type = -1;
  WhenShown(kOpenTitle, [&](HWND shown) {
    name = ControlText(shown, kFileName);
    SendDlgItemMessageW(shown, kFileName, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                        reinterpret_cast<LPARAM>(&selectionEnd));
    type = static_cast<int>(SendDlgItemMessageW(shown, kFileType, CB_GETCURSEL, 0, 0));
    Cancel(shown);
  });
  dialog.Execute();
  QCOMPARE(name, QStringLiteral("a.sql"));
  QCOMPARE(type, 2);
  QCOMPARE(selectionStart, DWORD{0});
  QCOMPARE(selectionEnd, DWORD(name.size()));
}

}  // namespace
}  // namespace tessarine

QTEST_MAIN(tessarine::FileDialogsWindowsTest)
#include "file_dialogs_windows_test.moc"
