#include "app/form1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <string>
#include <vector>

#include "app/chinese.h"
#include "app/editor/gbk_memo.h"
#include "app/editor/gbk_table.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "app/save_suggestion.h"
#include "app/window_settings.h"
#include "crc/companion.h"
#include "crc/inspection.h"
#include "crc/save.h"
#include "files/save_steps.h"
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

// The editor's text for the logic: Memo1's bytes. Where they cannot be had,
// the caret waits at the character that the error names.
class MemoEditor final : public EditorText {
 public:
  explicit MemoEditor(GbkMemo& memo) : memo_(memo) {}
  std::string_view GetText() const override {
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
  void SetText(std::string_view text) override { memo_.SetBytes(text); }
  void Clear() override { memo_.ClearBytes(); }
  void AddLine(std::string_view line) override {
    std::string bytes(line);
    bytes += "\r\n";
    memo_.AppendBytes(bytes);
  }

 private:
  GbkMemo& memo_;
};

std::string UsageText() {
  std::string text;
  for (const char* line : kUsage) {
    text += EncodeGbk(QString::fromUtf8(line)).bytes;
    text += "\r\n";
  }
  return text;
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
  setGeometry(QRect(QPoint(192, 107), kDesignedSize));
  // Below the designed size the controls would not fit.
  setMinimumSize(kDesignedSize);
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

  editor_ = std::make_unique<MemoEditor>(*Memo1);
  messages_ = std::make_unique<BoxMessages>();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { job_ = std::make_unique<MergeJob>(*editor_, *messages_); }

void TForm1::OPenFileClick() { OpenDialog1->Execute(); }

bool TForm1::OpenDialog1CanClose(const QStringList& files) {
  return OpenNames(static_cast<std::size_t>(files.size()),
                   [&](std::size_t at) { return LocalPath(files.at(static_cast<qsizetype>(at))); });
}

void TForm1::OpenGivenNames(const std::vector<std::string>& given) {
  OpenNames(given.size(), [&](std::size_t at) { return LocalPathOfGivenName(given[at]); });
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
  try {
    if (!paths.empty()) refused += static_cast<std::size_t>(job_->OpenAll(paths));
  } catch (...) {
    messages_->ShowReport(CaughtReason());
    refused = count;
  }
  messages_->EndBatch();
  return refused < count;
}

void TForm1::SaveFileClick() {
  bool mayChooseName = false;
  ReportingErrors([&] { mayChooseName = MaySave(); });
  if (!mayChooseName) return;
  SaveDialog1->PresetFile(SaveSuggestion());
  SaveDialog1->Execute();
}

bool TForm1::MaySave() {
  const std::string_view text = editor_->GetText();
  const Inspection found = InspectDeclaration([text](const auto& consume) { consume(text); });
  if (found.fault) {
    messages_->ShowError(Message{Notice::kEditorNotADeclaration, {}, *found.fault});
    return false;
  }
  return found.Passed() || AskToSaveAnyway(ChineseFindings(found));
}

QString TForm1::SaveSuggestion() const {
  const QString current = QFile::decodeName(QByteArray::fromStdString(job_->CurrentPath()));
  if (saved_ || current.isEmpty()) return current;
  try {
    return FirstSaveSuggestion(current, Memo1->Bytes());
  } catch (const ReasonError&) {
    return current;  // the save will say what is wrong
  }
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
  return !companionOnly || AskToReplaceCompanion(shown(companion));
}

void TForm1::changCRCClick() {
  ReportingErrors([&] {
    // The declaration saved is what the next merge goes on from; one that
    // is none changes nothing, and the save says why.
    if (job_->OpenCount() > 0) job_->ContinueFrom(editor_->GetText());
    if (!SaveDeclaration(savePath_, *editor_, *messages_)) return;
    job_->ShowsCompanion(editor_->GetText());
    job_->SetCurrentPath(savePath_);
    saveDone_ = saved_ = true;
  });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The editor takes the room the window gains over its design. The frame
  // stays below it, as wide; the buttons in it keep their size and their
  // share of its width.
  const QSize gained = size() - kDesignedSize;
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
