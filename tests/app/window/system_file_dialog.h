// Drives the system's own file dialog of the Windows build through its
// controls, as a person does: the dialog as Wine makes it, which the tests
// run under, has the controls of the classic common dialog.
#pragma once

#include <windows.h>

#include <QString>
#include <QStringList>
#include <functional>

namespace tessarine::testing {

// The visible window of this thread titled `title`; null if there is none.
HWND WindowTitled(const QString& title);

// Runs `drive` on the dialog titled `title` once it is shown. Qt's timers
// run in the dialog's own message loop; it is looked for a few seconds, and
// a message box shown instead is closed.
void WhenSystemDialogShown(const QString& title, std::function<void(HWND)> drive);

// The file types the dialog lists, and the one selected.
QStringList FileTypes(HWND dialog);
void SelectFileType(HWND dialog, int index);
int SelectedFileType(HWND dialog);

// The text of the file name box.
QString FileNameText(HWND dialog);

// Types `text` into the file name box and presses the OK button.
void TypeAndConfirm(HWND dialog, const QString& text);
// Confirms `files`: one by its whole path; several by going to the folder
// of the first and naming them there, each in quotes.
void ConfirmFiles(HWND dialog, const QStringList& files);
void CancelDialog(HWND dialog);

}  // namespace tessarine::testing
