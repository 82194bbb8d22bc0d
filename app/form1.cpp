#include "app/form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "app/background_work.h"
#include "app/chinese.h"
#include "app/editor/gbk_memo.h"
#include "app/editor/gbk_table.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "app/save_suggestion.h"
#include "app/status/declaration_totals.h"
#include "app/window_place.h"
#include "app/window_settings.h"
#include "crc/companion.h"
#include "crc/review.h"
#include "crc/save.h"
#include "files/file_error.h"
#include "files/save_steps.h"
#include "files/stop.h"
#include "files/staged_file.h"
#include "app/local_path.h"
#include "merge/merge_job.h"

namespace tessarine {

namespace {

constexpr const char* kUsage[] = {
    "操作步骤：",
    "1、点击'打开XML文件'，选择需要合并的XML文件",
    "2、加载完成后，点击'保存XML文件'",
    "",
    "说明：",
    "1、如果不点击'保存XML文件'则所有修改不会保存",
    "2、在保存XML文件的同时一起保存对应的CRC文件。",
    "",
};

// The designed places, at the designed size of the client area.
constexpr QSize kDesignedSize(536, 348);
constexpr QRect kMemoPlace(8, 0, 521, 289);
constexpr QRect kBevelPlace(8, 296, 520, 44);
constexpr QRect kOpenPlace(49, 308, 84, 25);
constexpr QRect kSavePlace(234, 308, 84, 25);
constexpr QRect kClosePlace(400, 308, 84, 25);
// What the status bar keeps of its width around a message or its counters.
constexpr int kStatusBarMargins = 20;

// The editor's text for the logic: Memo1's bytes, reached on the window's
// thread from whichever thread the logic runs on. Where they cannot be had,
// the caret waits at the character that the error names.
class MemoEditor final : public EditorText {
 public:
  explicit MemoEditor(GbkMemo& memo) : memo_(memo) {}
  std::string_view GetText() const override {
    std::string_view text;
    OnThreadOf(memo_, [&] { text = BytesOrCaretAtFault(); });
    return text;
  }
  void SetText(std::string_view text) override {
    GbkMemo::PreparedText prepared = memo_.Prepare(text);
    // Once the editor shows it, a merge can no more be undone: a 取消 that
    // came while it was prepared is heeded, and none is offered after.
    // Let go of here, on the worker: a big text takes a while to free.
    GbkDocument replaced;
    CommitOnThreadOf(memo_, [&] { replaced = memo_.SetPrepared(std::move(prepared)); });
  }
  void Clear() override { SetText({}); }
  void AddLine(std::string_view line) override {
    OnThreadOf(memo_, [&] {
      std::string bytes(line);
      bytes += "\r\n";
      memo_.AppendBytes(bytes);
    });
  }

 private:
  std::string_view BytesOrCaretAtFault() const {
    try {
      return memo_.Bytes();
    } catch (const ReasonError& error) {
      if (const auto* unencodable = std::get_if<UnencodableCharacter>(&error.GetReason())) {
        memo_.GoTo({static_cast<std::size_t>(unencodable->line), static_cast<std::size_t>(unencodable->column)});
        memo_.setFocus();
      }
      throw;
    }
  }

  GbkMemo& memo_;
};

// The message boxes for the logic, shown on the window's thread whichever
// thread the logic runs on.
class WindowThreadMessages final : public MessageSink {
 public:
  WindowThreadMessages(QObject& window, MessageSink& boxes) : window_(window), boxes_(boxes) {}
  void ShowError(const Message& message) override {
    OnThreadOf(window_, [&] { boxes_.ShowError(message); });
  }
  void ShowInformation(const Message& message) override {
    OnThreadOf(window_, [&] { boxes_.ShowInformation(message); });
  }

 private:
  QObject& window_;
  MessageSink& boxes_;
};

std::string UsageText() {
  std::string text;
  for (const char* line : kUsage) {
    text += EncodeGbk(QString::fromUtf8(line)).bytes;
    text += "\r\n";
  }
  return text;
}

QString UsageNotes() {
  QStringList lines;
  for (const char* line : kUsage) lines << QString::fromUtf8(line);
  return lines.join(u'\n').trimmed();
}

// A file's name without its folder, as the title shows it.
QString NameOnly(const std::string& path) {
  const QString shown = ShownFileName(path);
  return shown.mid(shown.lastIndexOf(QDir::separator()) + 1);
}

QFont FormFont() {
  QFont font;
  // The first family is what the layout was drawn with; where it has no
  // glyph for a character, the next ones have every Chinese character: the
  // system's Chinese UI fonts on Windows.
#ifdef Q_OS_WIN
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft YaHei UI"),
                    QStringLiteral("SimSun")});
#else
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
#endif
  font.setPixelSize(11);
  return font;
}

// A push button that Enter presses as well as Space, as buttons do on the
// platform the window was designed for.
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
      QPushButton::keyPressEvent(event);
      return;
    }
    if (!event->isAutoRepeat()) click();
  }
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const QRect& geometry) {
  auto* button = new PushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}

// The local files among dropped URLs, in their order, as given names.
std::vector<std::string> DroppedFiles(const QMimeData* mime) {
  std::vector<std::string> files;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) files.push_back(GivenNameOfUrl(url));
  }
  return files;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tessarine"));
  setWindowIcon(QIcon(QStringLiteral(":/tessarine.png")));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFont(FormFont());
  setAcceptDrops(true);

  Memo1 = new GbkMemo(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(kMemoPlace);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->SetBytes(UsageText());

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(kBevelPlace);

  OPenFile = MakeButton(this, "OPenFile", "选择XML文件", kOpenPlace);
  SaveFile = MakeButton(this, "SaveFile", "保存XML文件", kSavePlace);
  Close = MakeButton(this, "Close", "关闭", kClosePlace);
  Close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  changCRC = MakeButton(this, "changCRC", "修改CRC文件", {240, 212, 75, 25});
  changCRC->setVisible(false);

  // Below the frame: the designed controls keep their places, and the
  // window is taller by the bar.
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  // What a save wrote is too long to share the bar with the counters: while
  // a message shows, it has the bar to itself.
  auto* counters = new QWidget(StatusBar1);
  auto* countersRow = new QHBoxLayout(counters);
  countersRow->setContentsMargins(0, 0, 0, 0);
  StatusBar1->addPermanentWidget(counters);
  connect(StatusBar1, &QStatusBar::messageChanged, counters,
          [counters](const QString& message) { counters->setVisible(message.isEmpty()); });
  const auto addPart = [counters, countersRow](const char* name) {
    auto* part = new QLabel(counters);
    part->setObjectName(QString::fromLatin1(name));
    countersRow->addWidget(part);
    return part;
  };
  caretPlace_ = addPart("CaretPlace");
  records_ = addPart("Records");
  filesMerged_ = addPart("FilesMerged");
  amount_ = addPart("Amount");
  tax_ = addPart("Tax");
  setGeometry(QRect(QPoint(192, 107), DesignedSize()));
  // Below the designed size the controls would not fit.
  setMinimumSize(DesignedSize());

  setTabOrder(OPenFile, Memo1);
  setTabOrder(Memo1, SaveFile);
  setTabOrder(SaveFile, Close);
  setTabOrder(Close, changCRC);
  OPenFile->setFocus();

  OpenDialog1 = new DeclarationDialog(
      this, QStringLiteral("OpenDialog1"), QString::fromUtf8("打开文件"), QFileDialog::AcceptOpen,
      QStringLiteral("xml"), [this](const QStringList& files) { return OpenDialog1CanClose(files); });
  SaveDialog1 = new DeclarationDialog(
      this, QStringLiteral("SaveDialog1"), QString::fromUtf8("保存文件"), QFileDialog::AcceptSave,
      QStringLiteral("TXT"), [this](const QStringList& files) { return SaveDialog1CanClose(files); });
  OpenDialog1->PresetFolder(StoredOpenFolder());
  connect(OpenDialog1, &DeclarationDialog::FilesTaken, this,
          [](const QStringList& files) { StoreOpenFolder(QFileInfo(files.constFirst()).absolutePath()); });

  connect(OPenFile, &QPushButton::clicked, this, &TForm1::OPenFileClick);
  connect(SaveFile, &QPushButton::clicked, this, &TForm1::SaveFileClick);
  connect(Close, &QPushButton::clicked, this, &TForm1::close);
  connect(changCRC, &QPushButton::clicked, this, &TForm1::changCRCClick);

  totalsAfterTyping_ = new QTimer(this);
  totalsAfterTyping_->setSingleShot(true);
  totalsAfterTyping_->setInterval(400);
  connect(totalsAfterTyping_, &QTimer::timeout, this, &TForm1::UpdateTotals);
  connect(Memo1, &GbkMemo::CaretMoved, this, &TForm1::UpdateCaretPlace);
  connect(Memo1, &GbkMemo::Edited, this, [this] {
    StatusBar1->clearMessage();
    SetUnsaved(true);
    totalsAfterTyping_->start();
  });

  editor_ = std::make_unique<MemoEditor>(*Memo1);
  messages_ = std::make_unique<BoxMessages>();
  workerMessages_ = std::make_unique<WindowThreadMessages>(*this, *messages_);
  AddWindowKeys();
  FormCreate();
  UpdateTitle();
  UpdateCaretPlace();
  UpdateTotals();
}

void TForm1::AddWindowKeys() {
  const auto add = [this](const char* text, const QKeySequence& keys, auto work) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, work);
    addAction(action);
    return action;
  };
  add("打开", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OPenFile->click(); });
  add("保存", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveFile->click(); });
  newFile_ = add("新建", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::NewFileClick);
  // The editor takes these itself while it has the focus.
  add("查找", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Memo1->AskAndFind(); });
  add("查找下一个", QKeySequence(Qt::Key_F3), [this] { Memo1->FindAgain(); });
  add("查找上一个", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { Memo1->FindAgain(true); });
  add("转到行", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { Memo1->AskLine(); });
  add("帮助", QKeySequence(Qt::Key_F1), [] { ShowUsageNotes(UsageNotes()); });
  Memo1->AddMenuAction(newFile_);
}

QSize TForm1::DesignedSize() const { return kDesignedSize + QSize(0, StatusBar1->sizeHint().height()); }

void TForm1::NewFileClick() {
  if (isWindowModified() && !AskToDiscardUnsaved()) return;
  // The old merge and text are let go of on the worker: hundreds of MB take
  // a visible while to free.
  const bool renewed = RunWithProgress(this, QString::fromUtf8("正在新建…"), [this] {
    GbkMemo::PreparedText usage = Memo1->Prepare(UsageText());
    std::unique_ptr<MergeJob> merged;
    GbkDocument replaced;
    CommitOnThreadOf(*this, [&] {
      merged = std::move(job_);
      // The next file is a new reference.
      FormCreate();
      replaced = Memo1->SetPrepared(std::move(usage));
    });
  });
  if (!renewed) return;
  savePath_.clear();
  saved_ = false;
  mergedFileCount_ = 0;
  SetUnsaved(false);
  StatusBar1->clearMessage();
  UpdateTotals();
  Memo1->setFocus();
}

void TForm1::SetUnsaved(bool unsaved) {
  setWindowModified(unsaved);
  UpdateTitle();
}

void TForm1::UpdateTitle() {
  const std::string& path = job_->CurrentPath();
  const QString tessarine = QStringLiteral("Tessarine");
  setWindowTitle(QStringLiteral("[*]") + (path.empty() ? tessarine : NameOnly(path) + QStringLiteral(" — ") + tessarine));
}

void TForm1::UpdateCaretPlace() {
  const GbkDocument::Place place = Memo1->CaretPlace();
  caretPlace_->setText(QStringLiteral("行 %1，列 %2").arg(place.line).arg(place.column));
  FitCounters();
}

void TForm1::UpdateTotals() {
  try {
    ShowTotals(TotalsOf(Memo1->Bytes()));
  } catch (const ReasonError&) {
    ShowTotals(std::nullopt);  // a character GBK cannot hold: the save will say where
  }
}

std::optional<DeclarationTotals> TForm1::TotalsOnWorker() {
  const std::string* bytes = nullptr;
  try {
    OnThreadOf(*this, [&] { bytes = &Memo1->Bytes(); });
  } catch (const ReasonError&) {
    return std::nullopt;
  }
  return TotalsOf(*bytes);
}

void TForm1::ShowTotals(const std::optional<DeclarationTotals>& totals) {
  totalsAfterTyping_->stop();
  filesMerged_->setText(QStringLiteral("已合并 %1 个文件").arg(mergedFileCount_));
  if (totals) {
    records_->setText(QStringLiteral("记录 %1").arg(totals->records));
    const auto sum = [](const char* name, const std::optional<std::string>& value) {
      return value ? QString::fromUtf8(name) + u' ' + QString::fromStdString(*value) : QString();
    };
    amount_->setText(sum("金额", totals->amount));
    tax_->setText(sum("税额", totals->tax));
  }
  FitCounters();
}

void TForm1::FitCounters() {
  // Where the bar is too narrow for all (big totals, wide fonts), parts give
  // up their room whole, the least needed first: a figure cut short would
  // mislead. The totals and records are what a merge is checked by.
  QLabel* const byNeed[] = {amount_, tax_, records_, caretPlace_, filesMerged_};
  const int spacing = records_->parentWidget()->layout()->spacing();
  int room = StatusBar1->width() - kStatusBarMargins;
  for (QLabel* part : byNeed) {
    const int needed = part->sizeHint().width() + spacing;
    const bool shown = !part->text().isEmpty() && needed <= room;
    if (shown) room -= needed;
    part->setVisible(shown);
  }
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { job_ = std::make_unique<MergeJob>(*editor_, *workerMessages_); }

void TForm1::OPenFileClick() { OpenDialog1->Execute(); }

bool TForm1::OpenDialog1CanClose(const QStringList& files) {
  return OpenNames(static_cast<std::size_t>(files.size()),
                   [&](std::size_t at) { return LocalPath(files.at(static_cast<qsizetype>(at))); });
}

void TForm1::OpenGivenNames(const std::vector<std::string>& given) {
  OpenNames(given.size(), [&](std::size_t at) { return LocalPathOfGivenName(given[at]); });
  // The open dialog goes on where they are, as after a choice in it: by the
  // last one that is a file whose name the dialog can show.
  for (auto name = given.rbegin(); name != given.rend(); ++name) {
    std::string local;
    try {
      local = LocalPathOfGivenName(*name);
    } catch (const FileError&) {
      continue;
    }
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(local)));
    if (QFile::encodeName(file.filePath()).toStdString() != local || !file.isFile()) continue;
    OpenDialog1->PresetFile(file.absoluteFilePath());
    StoreOpenFolder(file.absolutePath());
    return;
  }
}

bool TForm1::OpenNames(std::size_t count, const std::function<std::string(std::size_t)>& localPath) {
  messages_->BeginBatch();
  std::vector<std::string> paths;
  paths.reserve(count);
  for (std::size_t at = 0; at < count; ++at) {
    try {
      paths.push_back(localPath(at));
    } catch (...) {
      messages_->ShowReport(CaughtReason());
    }
  }
  std::size_t refused = count - paths.size();
  std::optional<DeclarationTotals> totals;
  try {
    int refusedByJob = 0;
    const bool finished = paths.empty() || RunWithProgress(this, QString::fromUtf8("正在合并…"), [&] {
      refusedByJob = job_->OpenAll(paths);
      // Counted here, off the window's thread: the text stays until the work ends.
      totals = TotalsOnWorker();
    });
    if (!finished) {
      // Nothing was merged: what was said of the files no longer holds.
      messages_->DiscardBatch();
      return false;
    }
    refused += static_cast<std::size_t>(refusedByJob);
  } catch (...) {
    messages_->ShowReport(CaughtReason());
    refused = count;
  }
  if (refused < count) {
    mergedFileCount_ += static_cast<int>(count - refused);
    StatusBar1->clearMessage();
    SetUnsaved(true);
    ShowTotals(totals);
  }
  // Held until now, so that the editor shows the result under them.
  messages_->EndBatch();
  return refused < count;
}

void TForm1::SaveFileClick() {
  bool mayChooseName = false;
  std::string recordedName;
  ReportingErrors([&] { mayChooseName = MaySave(recordedName); });
  if (!mayChooseName) return;
  SaveDialog1->PresetFile(SaveSuggestion(recordedName));
  SaveDialog1->Execute();
}

bool TForm1::MaySave(std::string& recordedName) {
  const std::string_view text = editor_->GetText();
  DeclarationReview found;
  const bool reviewed = RunWithProgress(this, QString::fromUtf8("正在检查…"), [&] {
    found = ReviewDeclaration([text](const auto& consume) { ConsumeInPieces(text, consume); });
  });
  if (!reviewed) return false;
  recordedName = found.entry.fileName;
  if (found.fault) {
    messages_->ShowError(Message{Notice::kEditorNotADeclaration, {}, *found.fault});
    return false;
  }
  return found.Passed() || AskToSaveAnyway(ChineseFindings(found));
}

QString TForm1::SaveSuggestion(const std::string& recordedName) const {
  // The name last confirmed, saved or not: after a failed save, the folder
  // and name just tried.
  if (!savePath_.empty()) return QFile::decodeName(QByteArray::fromStdString(savePath_));
  const QString current = QFile::decodeName(QByteArray::fromStdString(job_->CurrentPath()));
  if (saved_ || current.isEmpty()) return current;
  return FirstSaveSuggestion(current, recordedName);
}

bool TForm1::SaveDialog1CanClose(const QStringList& files) {
  bool saved = false;
  ReportingErrors([&] {
    savePath_ = LocalPath(files.constFirst());
    saveDone_ = false;
    if (!MayWriteCompanionOf(savePath_)) return;
    // The companion step writes the declaration and its companion together.
    changCRC->click();
    saved = saveDone_;
  });
  return saved;
}

bool TForm1::MayWriteCompanionOf(const std::string& path) const {
  const std::string companion = CompanionPath(path);
  const auto shown = [](const std::string& name) { return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(name))); };
  if (!GivesItsOwnCompanion(path) && !AskToSaveUnderName(shown(path), shown(companion))) return false;
  // The dialog asks before the declaration is replaced; the companion of a
  // new one is asked about here.
  SaveSteps& names = platform::SystemSteps();
  const bool companionOnly = !names.Exists(path) && names.Exists(companion);
  return !companionOnly || AskToReplace(shown(companion), QStringLiteral("Confirm"));
}

void TForm1::changCRCClick() {
  ReportingErrors([&] {
    bool written = false;
    const bool finished = RunWithProgress(this, QString::fromUtf8("正在保存…"), [&] {
      // The declaration saved is what the next merge goes on from; one that
      // is none changes nothing, and the save says why.
      if (job_->OpenCount() > 0) job_->ContinueFrom(editor_->GetText());
      written = SaveDeclaration(savePath_, *editor_, *workerMessages_);
      if (written) job_->ShowsCompanion(editor_->GetText());
    });
    if (!finished || !written) return;
    job_->SetCurrentPath(savePath_);
    saveDone_ = saved_ = true;
    SetUnsaved(false);
    UpdateTotals();
    // Both names where the bar holds them (fonts differ from system to
    // system); else the declaration's, and its companion by what it is.
    const QString both = QStringLiteral("已保存 %1 和 %2").arg(NameOnly(savePath_), NameOnly(CompanionPath(savePath_)));
    const bool fits = StatusBar1->fontMetrics().horizontalAdvance(both) < StatusBar1->width() - kStatusBarMargins;
    StatusBar1->showMessage(fits ? both : QStringLiteral("已保存 %1 和它的CRC文件").arg(NameOnly(savePath_)));
  });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The worker's work ends first: its files and the editor are the window's.
  if (WorkInProgress()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The editor takes the room the window gains over its design. The frame
  // stays below it, as wide; the buttons in it keep their size and their
  // share of its width.
  const QSize gained = size() - DesignedSize();
  StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(), StatusBar1->sizeHint().height());
  Memo1->setGeometry(kMemoPlace.adjusted(0, 0, gained.width(), gained.height()));
  Bevel1->setGeometry(kBevelPlace.translated(0, gained.height()).adjusted(0, 0, gained.width(), 0));
  const auto place = [&](QPushButton* button, const QRect& designed) {
    const int designedMiddle = designed.left() + designed.width() / 2 - kBevelPlace.left();
    const int middle = Bevel1->x() + designedMiddle * Bevel1->width() / kBevelPlace.width();
    button->move(middle - designed.width() / 2, designed.top() + gained.height());
  };
  place(OPenFile, kOpenPlace);
  place(SaveFile, kSavePlace);
  place(Close, kClosePlace);
  FitCounters();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_) return;
  placed_ = true;
  // At a large scale (QT_SCALE_FACTOR=2 on a small screen) the designed
  // place would put the buttons off the screen. The frame is known once the
  // window is shown; a window manager that has not framed it yet gives the
  // client area.
  const QRect frame = frameGeometry();
  const QPoint place = PlaceInside(frame, screen()->availableGeometry());
  if (place != frame.topLeft()) move(place);
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt draws the focus only once the keyboard has moved it, and forgets that
  // whenever the window is activated; the focused control shows its focus
  // whenever the window is active.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget()) focused->update();
  }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  // Messages about the files must not appear while the drag is still
  // being finished.
  QMetaObject::invokeMethod(
      this, [this, files = std::move(files)] { OpenGivenNames(files); }, Qt::QueuedConnection);
}

}  // namespace tessarine
