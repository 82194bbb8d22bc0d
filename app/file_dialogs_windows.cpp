// The system's own file dialogs on Windows: Explorer's, with its places,
// search, views and recent folders, in the system's language. The open and
// save work runs in the dialog's OnFileOk, before the dialog closes, and
// the messages of that work are windows of the dialog.
#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>
#include <wrl/client.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/file_filters.h"
#include "app/message_boxes.h"

namespace tessarine {

namespace {

using Microsoft::WRL::ComPtr;

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// COM for this thread, for as long as the dialog is shown; Qt's Windows
// platform has it already, its headless one does not.
class ComForThisThread {
 public:
  ComForThisThread() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComForThisThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComForThisThread(const ComForThisThread&) = delete;
  ComForThisThread& operator=(const ComForThisThread&) = delete;

 private:
  HRESULT result_;
};

// An item's path in the file system, with the '/' of Qt's file names.
QString PathOf(IShellItem* item) {
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  const QString result = QDir::fromNativeSeparators(QString::fromWCharArray(path));
  CoTaskMemFree(path);
  return result;
}

// The file a save dialog was confirmed with, named as typed: the dialog's
// result may carry an extension of the dialog's own (Wine's adds the file
// type's first one to a name whose extension differs even in letter case
// only, default extension or none), and the name written is the program's
// to decide.
QString TypedSaveFile(IFileDialog* dialog, const QString& result) {
  wchar_t* text = nullptr;
  if (FAILED(dialog->GetFileName(&text))) return result;
  const QString typed = QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(text))).fileName();
  CoTaskMemFree(text);
  const QFileInfo given(result);
  if (typed.isEmpty() || !given.fileName().startsWith(typed, Qt::CaseInsensitive)) return result;
  return given.dir().filePath(typed);
}

// The files confirmed in `dialog`, in the order it gives them.
QStringList ConfirmedFiles(IFileDialog* dialog, bool save) {
  QStringList files;
  ComPtr<IFileOpenDialog> open;
  if (save || FAILED(dialog->QueryInterface(IID_PPV_ARGS(&open)))) {
    ComPtr<IShellItem> item;
    if (SUCCEEDED(dialog->GetResult(&item))) files << (save ? TypedSaveFile(dialog, PathOf(item.Get())) : PathOf(item.Get()));
    return files;
  }
  ComPtr<IShellItemArray> items;
  DWORD count = 0;
  if (FAILED(open->GetResults(&items)) || FAILED(items->GetCount(&count))) return files;
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IShellItem> item;
    if (SUCCEEDED(items->GetItemAt(i, &item))) files << PathOf(item.Get());
  }
  return files;
}

HWND WindowOf(IFileDialog* dialog) {
  ComPtr<IOleWindow> window;
  HWND handle = nullptr;
  if (SUCCEEDED(dialog->QueryInterface(IID_PPV_ARGS(&window)))) window->GetWindow(&handle);
  return handle;
}

// While it lives, the top-level windows this thread makes (the message
// boxes of the work run in OnFileOk) belong to `owner`: they stay above it,
// and it is active again when they close. Qt gives a box without a parent
// no owner, and sets that again as it shows the box, so the owner is set
// when the box is first activated.
class NewWindowsOwnedBy {
 public:
  explicit NewWindowsOwnedBy(HWND owner)
      : owner_(owner), outer_(current_), hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) {
    current_ = this;
  }
  ~NewWindowsOwnedBy() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    current_ = outer_;
  }
  NewWindowsOwnedBy(const NewWindowsOwnedBy&) = delete;
  NewWindowsOwnedBy& operator=(const NewWindowsOwnedBy&) = delete;

  bool MadeAny() const { return !made_.empty(); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (current_ != nullptr && code == HCBT_CREATEWND) {
      const CREATESTRUCTW* created = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
      if ((created->style & WS_CHILD) == 0) current_->made_.push_back(window);
    } else if (current_ != nullptr && code == HCBT_ACTIVATE &&
               std::ranges::find(current_->made_, window) != current_->made_.end() &&
               GetWindow(window, GW_OWNER) != current_->owner_) {
      SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(current_->owner_));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline thread_local NewWindowsOwnedBy* current_ = nullptr;
  HWND owner_;
  NewWindowsOwnedBy* outer_;
  HHOOK hook_;
  std::vector<HWND> made_;
};

// Under Wine, when a box over the dialog closes, the window manager hands
// the X input focus back to the dialog through a message that Wine reads
// only while this thread takes its messages. A dialog that closes before it
// is read never gets that focus, and nor does the main window after it:
// openbox keeps the closed box as its active window, and keys go nowhere.
// So the messages are taken until Wine has given the dialog the focus (it
// asks the dialog with WM_MOUSEACTIVATE first), for half a second at most
// where no window manager answers. Windows gives the focus back itself as
// the box closes.
class FocusHandedBack {
 public:
  static void Await(HWND dialog) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) return;
    awaited_ = dialog;
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    const ULONGLONG deadline = GetTickCount64() + 500;
    while (awaited_ != nullptr && GetTickCount64() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    awaited_ = nullptr;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_MOUSEACTIVATE && sent->hwnd == awaited_) awaited_ = nullptr;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline thread_local HWND awaited_ = nullptr;
};

// The dialog's events: OnFileOk hands the confirmed dialog over before it
// closes, and keeps it open when the handover says so. It lives on the
// stack of Execute, beyond the dialog's use of it.
class DialogEvents final : public IFileDialogEvents {
 public:
  explicit DialogEvents(std::function<bool(IFileDialog*)> fileOk) : fileOk_(std::move(fileOk)) {}

  IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IFileDialogEvents) {
      *object = static_cast<IFileDialogEvents*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
  IFACEMETHODIMP_(ULONG) Release() override { return 1; }

  IFACEMETHODIMP OnFileOk(IFileDialog* dialog) override {
    // A second confirmation while the first one's messages are shown.
    if (running_) return S_FALSE;
    running_ = true;
    const bool close = fileOk_(dialog);
    running_ = false;
    return close ? S_OK : S_FALSE;
  }
  IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
  IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }

 private:
  std::function<bool(IFileDialog*)> fileOk_;
  bool running_ = false;
};

// The file types as the dialog takes them; `names` keeps their texts.
std::vector<COMDLG_FILTERSPEC> FileTypes(std::vector<std::wstring>& names) {
  const std::vector<FileFilter>& filters = DeclarationFilters();
  names.clear();
  for (const FileFilter& filter : filters) {
    names.push_back(Wide(filter.description));
    names.push_back(Wide(filter.masks.join(u';')));
  }
  std::vector<COMDLG_FILTERSPEC> types;
  for (std::size_t i = 0; i + 1 < names.size(); i += 2) types.push_back({names[i].c_str(), names[i + 1].c_str()});
  return types;
}

// The system's dialog could not be shown; says so, with the system's reason.
void ReportDialogFailure(HRESULT result) {
  ShowErrorReport(QString::fromUtf8("无法显示文件对话框：") + qt_error_string(static_cast<int>(result)));
}

// Has `dialog` start in `folder`. The shell cannot show every folder that
// exists (one whose path is longer than 260 characters, say); the dialog
// would then start elsewhere, at the desktop, and a save confirmed at once
// would land there unseen. Such a folder is said.
void StartIn(IFileDialog* dialog, const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;  // nothing to suggest, or gone since
  ComPtr<IShellItem> item;
  HRESULT result =
      SHCreateItemFromParsingName(Wide(QDir::toNativeSeparators(folder)).c_str(), nullptr, IID_PPV_ARGS(&item));
  if (SUCCEEDED(result)) result = dialog->SetFolder(item.Get());
  if (FAILED(result)) {
    ShowErrorReport(QString::fromUtf8("文件对话框无法打开文件夹 %1：%2\n对话框将从其他文件夹开始，请确认文件的位置。")
                        .arg(QDir::toNativeSeparators(folder), qt_error_string(static_cast<int>(result))));
  }
}

}  // namespace

void DeclarationDialog::Execute() {
  const ComForThisThread com;
  const bool save = mode_ == QFileDialog::AcceptSave;
  ComPtr<IFileDialog> dialog;
  HRESULT result = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                    CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
  if (FAILED(result)) {
    ReportDialogFailure(result);
    return;
  }

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // No default extension and no question of the system's: the program
  // decides the name a save writes and asks before it replaces a file, as
  // on Linux (Confirm). An open takes several files, also one that is gone
  // by the time it is confirmed, which the open then names.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (!save) options |= FOS_ALLOWMULTISELECT;
  options &= ~(FOS_OVERWRITEPROMPT | FOS_FILEMUSTEXIST);
  dialog->SetOptions(options);
  dialog->SetTitle(Wide(caption_).c_str());
  std::vector<std::wstring> typeNames;
  const std::vector<COMDLG_FILTERSPEC> types = FileTypes(typeNames);
  dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  dialog->SetFileTypeIndex(static_cast<UINT>(confirmedFilter_ + 1));
  // Where there is nothing to suggest, the system's choice: the folder this
  // program's dialog showed last.
  StartIn(dialog.Get(), confirmedFile_.isEmpty() ? presetFolder_ : QFileInfo(confirmedFile_).absolutePath());
  if (!confirmedFile_.isEmpty()) dialog->SetFileName(Wide(QFileInfo(confirmedFile_).fileName()).c_str());

  DialogEvents events([this, save](IFileDialog* shown) {
    UINT type = 1;
    shown->GetFileTypeIndex(&type);
    const QStringList files = ConfirmedFiles(shown, save);
    if (files.isEmpty()) return true;
    const HWND dialogWindow = WindowOf(shown);
    const NewWindowsOwnedBy messagesOwnedByTheDialog(dialogWindow);
    const bool close = Confirm(files, static_cast<int>(type) - 1);
    if (messagesOwnedByTheDialog.MadeAny()) FocusHandedBack::Await(dialogWindow);
    return close;
  });
  DWORD cookie = 0;
  dialog->Advise(&events, &cookie);
  // Qt's headless platform, which the tests use, has no window of the
  // system's to own the dialog.
  const bool systemWindows = QGuiApplication::platformName() == QLatin1String("windows");
  result = dialog->Show(systemWindows ? reinterpret_cast<HWND>(owner_->window()->winId()) : nullptr);
  dialog->Unadvise(cookie);
  if (FAILED(result) && result != HRESULT_FROM_WIN32(ERROR_CANCELLED)) ReportDialogFailure(result);
  // The system gives the activation back to the owner; Qt's idea of the
  // active window follows it.
  owner_->window()->activateWindow();
}

}  // namespace tessarine
