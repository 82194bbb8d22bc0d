/*
 * Finds a native dialog of the calling thread by its title and works its controls with Win32
 * messages. The wait has to be armed before the dialog is opened, since a modal dialog holds up
 * the code that opened it; the timers then fire in the dialog's own loop and pass the window
 * handle to the callback. The remaining functions take that handle and reach the file name box and
 * the type list by control id.
 */
#include "tests/app/window/system_file_dialog.h"

// After windows.h, which it needs.
#include <dlgs.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <string>

namespace tessarine::testing {

namespace {

constexpr int kFileName = edt1;
constexpr int kFileType = cmb1;

// Looks once per 50 ms, each miss arming the next single shot. Starting with 100 tries left gives
// 101 looks, about five seconds. The lambda captures copies, because the caller's arguments may be
// gone when it runs.
void WhenShown(const QString& title, std::function<void(HWND)> drive, int triesLeft) {
  QTimer::singleShot(50, [=] {
    if (HWND dialog = WindowTitled(title)) {
      drive(dialog);
    } else if (triesLeft > 0) {
      WhenShown(title, drive, triesLeft - 1);
    } else if (QWidget* box = QApplication::activeModalWidget()) {
      // Most likely the report that the dialog could not be shown (Wine
      // needs a display for it): the test goes on, to fail.
      qWarning("No dialog titled %s was shown", qPrintable(title));
      box->close();
    }
  });
}

}  // namespace

HWND WindowTitled(const QString& title) {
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
        // TRUE goes on to the next window; FALSE ends the enumeration at the first match.
        if (!IsWindowVisible(window) || search->title != text) return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void WhenSystemDialogShown(const QString& title, std::function<void(HWND)> drive) {
  WhenShown(title, std::move(drive), 100);
}

QStringList FileTypes(HWND dialog) {
  QStringList types;
  const HWND combo = GetDlgItem(dialog, kFileType);
  // CB_GETCOUNT gives -1 on an error, which the signed comparison below turns into an empty list.
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    types << QString::fromWCharArray(text);
  }
  return types;
}

void SelectFileType(HWND dialog, int index) {
  const HWND combo = GetDlgItem(dialog, kFileType);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no notification, so the dialog is told of the change as if a person had
  // made it.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileType, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int SelectedFileType(HWND dialog) {
  // CB_ERR, which is -1, when no entry is selected.
  return static_cast<int>(SendDlgItemMessageW(dialog, kFileType, CB_GETCURSEL, 0, 0));
}

QString FileNameText(HWND dialog) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, kFileName, text, 1024);
  return QString::fromWCharArray(text);
}

void TypeAndConfirm(HWND dialog, const QString& text) {
  SetDlgItemTextW(dialog, kFileName, text.toStdWString().c_str());
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// `files` must not be empty, and several files must share the first one's folder, as their folders
// are dropped.
void ConfirmFiles(HWND dialog, const QStringList& files) {
  if (files.size() == 1) {
    TypeAndConfirm(dialog, QDir::toNativeSeparators(files.constFirst()));
    return;
  }
  TypeAndConfirm(dialog, QDir::toNativeSeparators(QFileInfo(files.constFirst()).absolutePath()));
  QStringList names;
  for (const QString& file : files) names << u'"' + QFileInfo(file).fileName() + u'"';
  TypeAndConfirm(dialog, names.join(u' '));
}

// Posted, not sent: the call returns before the dialog has acted on it.
void CancelDialog(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

}  // namespace tessarine::testing
