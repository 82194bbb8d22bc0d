/*
 * Turns keys, input-method text, mouse and menu commands into edits and caret moves on GBK bytes,
 * and draws the rows in view. Keys and menu entries meet in Perform. Typed and pasted text goes
 * through Insert to Change, undo and redo through AfterStep, and both paths end in AfterEdit,
 * which remeasures, scrolls and signals. Caret moves from keys, mouse and search end in SetCaret.
 * Positions are byte offsets into document_; caret_ and anchor_ bound the selection, empty when
 * they are equal. Both must be caret positions of the current text, so a change of the bytes is
 * followed by Snap or a reset to 0.
 */
#include "app/editor/gbk_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "merge/reason.h"
#include "app/editor/gbk_clipboard.h"
#include "app/editor/text_search.h"

namespace tessarine {
namespace {

constexpr char32_t kContinuationMark = 0x21AA;  // ↪
const QColor kMarkerColor(0xB0, 0x30, 0x30);     // control bytes and bytes with no character
constexpr int kCaretWidth = 2;
constexpr int kScrollAhead = 24;     // pixels shown beyond the caret when scrolling sideways

enum class Action {
  kNextChar,
  kPreviousChar,
  kNextWord,
  kPreviousWord,
  kNextLine,
  kPreviousLine,
  kNextPage,
  kPreviousPage,
  kLineStart,
  kLineEnd,
  kDocumentStart,
  kDocumentEnd,
  kSelectAll,
  kCopy,
  kCut,
  kPaste,
  kBackspace,
  kDelete,
  kNewLine,
  kUndo,
  kRedo,
  kFind,
  kFindNext,
  kFindPrevious,
  kGoToLine,
};

// `select` keeps the anchor where it is, so the move extends the selection instead of dropping it.
struct KeyBinding {
  QKeySequence::StandardKey key;
  Action action;
  bool select;
};

constexpr KeyBinding kBindings[] = {
    {QKeySequence::MoveToNextChar, Action::kNextChar, false},
    {QKeySequence::SelectNextChar, Action::kNextChar, true},
    {QKeySequence::MoveToPreviousChar, Action::kPreviousChar, false},
    {QKeySequence::SelectPreviousChar, Action::kPreviousChar, true},
    {QKeySequence::MoveToNextWord, Action::kNextWord, false},
    {QKeySequence::SelectNextWord, Action::kNextWord, true},
    {QKeySequence::MoveToPreviousWord, Action::kPreviousWord, false},
    {QKeySequence::SelectPreviousWord, Action::kPreviousWord, true},
    {QKeySequence::MoveToNextLine, Action::kNextLine, false},
    {QKeySequence::SelectNextLine, Action::kNextLine, true},
    {QKeySequence::MoveToPreviousLine, Action::kPreviousLine, false},
    {QKeySequence::SelectPreviousLine, Action::kPreviousLine, true},
    {QKeySequence::MoveToNextPage, Action::kNextPage, false},
    {QKeySequence::SelectNextPage, Action::kNextPage, true},
    {QKeySequence::MoveToPreviousPage, Action::kPreviousPage, false},
    {QKeySequence::SelectPreviousPage, Action::kPreviousPage, true},
    {QKeySequence::MoveToStartOfLine, Action::kLineStart, false},
    {QKeySequence::SelectStartOfLine, Action::kLineStart, true},
    {QKeySequence::MoveToEndOfLine, Action::kLineEnd, false},
    {QKeySequence::SelectEndOfLine, Action::kLineEnd, true},
    {QKeySequence::MoveToStartOfDocument, Action::kDocumentStart, false},
    {QKeySequence::SelectStartOfDocument, Action::kDocumentStart, true},
    {QKeySequence::MoveToEndOfDocument, Action::kDocumentEnd, false},
    {QKeySequence::SelectEndOfDocument, Action::kDocumentEnd, true},
    {QKeySequence::SelectAll, Action::kSelectAll, false},
    {QKeySequence::Copy, Action::kCopy, false},
    {QKeySequence::Cut, Action::kCut, false},
    {QKeySequence::Paste, Action::kPaste, false},
    {QKeySequence::Delete, Action::kDelete, false},
    {QKeySequence::Undo, Action::kUndo, false},
    {QKeySequence::Redo, Action::kRedo, false},
};

// Keys bound whatever the platform's conventions say: Ctrl+Y redoes as on
// the platform the window was designed for, and there Ctrl+G goes to a line
// (Linux's conventions would make it find the next).
struct Shortcut {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Action action;
};

// Modifiers are compared exactly, which keeps F3 and Shift+F3 apart and leaves Ctrl+Shift+F
// unmatched here.
constexpr Shortcut kShortcuts[] = {
    {Qt::Key_Y, Qt::ControlModifier, Action::kRedo},
    {Qt::Key_F, Qt::ControlModifier, Action::kFind},
    {Qt::Key_F3, Qt::NoModifier, Action::kFindNext},
    {Qt::Key_F3, Qt::ShiftModifier, Action::kFindPrevious},
    {Qt::Key_G, Qt::ControlModifier, Action::kGoToLine},
};

bool IsVertical(Action action) {
  return action == Action::kNextLine || action == Action::kPreviousLine || action == Action::kNextPage ||
         action == Action::kPreviousPage;
}

// Text a key press types: printable, and not a Ctrl shortcut (AltGr, which
// some systems report as Ctrl+Alt, still types).
bool IsTypedText(const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)) return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;
  // Tested by code point, so a character outside the BMP counts as one code and not as two
  // surrogates. Control characters are not printable, which keeps the text of Tab and Escape out
  // of the document.
  const auto codes = text.toUcs4();
  return std::all_of(codes.begin(), codes.end(), [](char32_t code) { return QChar::isPrint(code); });
}

}  // namespace

// What a key press means. event() and keyPressEvent both ask For, so a key claimed from the
// window's shortcuts is one that is then acted on.
struct GbkMemo::KeyAction {
  Action action;
  bool select;

  static std::optional<KeyAction> For(const QKeyEvent* event) {
    // The keypad flag would spoil the exact comparison with the modifiers in kShortcuts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Looked up before the platform's bindings, so these keys keep their action even where the
    // platform gives them another.
    for (const Shortcut& shortcut : kShortcuts) {
      if (event->key() == shortcut.key && modifiers == shortcut.modifiers) return KeyAction{shortcut.action, false};
    }
    for (const KeyBinding& binding : kBindings) {
      if (event->matches(binding.key)) return KeyAction{binding.action, binding.select};
    }
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return KeyAction{Action::kNewLine, false};
      case Qt::Key_Backspace:
        // Ctrl+Backspace finds no action here, and with Ctrl held it is not typed text either, so
        // keyPressEvent leaves it to the parent.
        if (!control) return KeyAction{Action::kBackspace, false};
        break;
      default:
        break;
    }
    return std::nullopt;
  }
};

GbkMemo::GbkMemo(QWidget* parent)
    : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute Qt sends the widget no input-method events, and Chinese could not be
  // composed in it.
  setAttribute(Qt::WA_InputMethodEnabled);
  // With both bars permanently shown, a change of their ranges does not resize the viewport, so
  // UpdateScrollBars can compute the ranges from the viewport's size in one pass.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  ApplyFont();
}

GbkMemo::~GbkMemo() = default;

void GbkMemo::SetBytes(std::string_view bytes) { SetPrepared(Prepare(bytes)); }

GbkMemo::PreparedText GbkMemo::Prepare(std::string_view bytes) const {
  PreparedText prepared;
  prepared.document.SetBytes(bytes);
  // A layout of its own: the editor's caches are its thread's.
  RowLayout measuring(prepared.document);
  measuring.SetFont(layout_.Font());
  measuring.MeasureRows(0, prepared.document.RowCount() - 1);
  prepared.widestRow = measuring.WidestRow();
  return prepared;
}

// The new document is moved into document_ itself, because history_ and layout_ were built on that
// object and go on working with it. CaretMoved is emitted but not Edited, since this is not a
// change by the user.
GbkDocument GbkMemo::SetPrepared(PreparedText prepared) {
  GbkDocument replaced = std::exchange(document_, std::move(prepared.document));
  // The recorded steps belong to the text just replaced and would not fit the new one.
  history_.Clear();
  caret_ = anchor_ = 0;
  preferredX_ = -1;
  // The old maximum has to go first: Widen only raises the width, so a wider row of the former
  // text would otherwise keep the horizontal range too long.
  layout_.ForgetWidest();
  layout_.Widen(prepared.widestRow);
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  emit CaretMoved();
  return replaced;
}

// Goes to document_ directly and not through history_, and emits neither Edited nor CaretMoved.
// The view is not scrolled to the new end.
void GbkMemo::AppendBytes(std::string_view bytes) {
  const std::size_t end = document_.Text().size();
  document_.Replace(end, end, bytes);
  // A lone lead byte at the old end takes the first appended byte with it.
  caret_ = document_.Snap(caret_);
  anchor_ = document_.Snap(anchor_);
  // The old end may now lie inside a character. If the text was "A" and the byte 0xB0, its end was
  // 2; appending 0xA1 makes one character of bytes 1 and 2, and Snap(2) gives 1, the start of the
  // row range to measure.
  layout_.MeasureRows(document_.RowOf(document_.Snap(end)), document_.RowCount() - 1);
  UpdateScrollBars();
  viewport()->update();
}

const std::string& GbkMemo::Bytes() const {
  if (const auto foreign = document_.FirstForeign()) {
    const GbkDocument::Place place = document_.PlaceOf(foreign->pos);
    throw ReasonError(UnencodableCharacter{foreign->code, static_cast<std::uint64_t>(place.line),
                                           static_cast<std::uint64_t>(place.column)});
  }
  return document_.Text();
}

void GbkMemo::GoTo(GbkDocument::Place place) { SetCaret(document_.PosOf(place), false); }

bool GbkMemo::FindNext(const QString& text) { return Find(text, false); }

bool GbkMemo::FindPrevious(const QString& text) { return Find(text, true); }

bool GbkMemo::Find(const QString& text, bool backwards) {
  // The search gets the selection in text order, whichever end the caret is at.
  const GbkDocument::Span selection{std::min(caret_, anchor_), std::max(caret_, anchor_)};
  const std::optional<GbkDocument::Span> found = FindRound(document_, EncodeGbk(text), selection, backwards);
  if (!found) return false;
  // The anchor is set before SetCaret, which emits CaretMoved: whoever listens then sees the
  // complete selection. When nothing is found, caret and selection stay as they were.
  anchor_ = found->from;
  SetCaret(found->to, true);
  return true;
}

bool GbkMemo::event(QEvent* event) {
  // Keys this editor acts on are not taken by the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting the override makes Qt deliver the key as an ordinary press, which reaches
    // keyPressEvent, instead of triggering a window shortcut with the same key.
    if (KeyAction::For(key) || IsTypedText(key)) {
      key->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void GbkMemo::keyPressEvent(QKeyEvent* event) {
  if (const auto action = KeyAction::For(event)) {
    Perform(*action);
  } else if (IsTypedText(event)) {
    Insert(EncodeGbk(event->text()), true);
  } else {
    // Tab among them: the window moves the focus.
    event->ignore();
    return;
  }
  event->accept();
}

void GbkMemo::Perform(const KeyAction& action) {
  switch (action.action) {
    case Action::kSelectAll:
      anchor_ = 0;
      SetCaret(document_.Text().size(), true);
      return;
    case Action::kCopy:
      Copy();
      return;
    case Action::kCut:
      Copy();
      // The fallback range is empty, so Cut without a selection changes nothing; Copy has then
      // left the clipboard alone too.
      RemoveSelectionOr(caret_, caret_);
      return;
    case Action::kPaste:
      if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) Insert(PastedText(*data), false);
      return;
    case Action::kBackspace:
      // Previous steps over a two-byte character or a CR LF pair as a whole, so Backspace never
      // leaves half of one behind. If there is nowhere to step, the range is empty and nothing
      // happens.
      RemoveSelectionOr(document_.Previous(caret_), caret_);
      return;
    case Action::kDelete:
      RemoveSelectionOr(caret_, document_.Next(caret_));
      return;
    case Action::kNewLine:
      // A new line is CR LF whatever line breaks the rest of the text uses.
      Insert({"\r\n", {}}, true);
      return;
    case Action::kUndo:
      AfterStep(history_.Undo());
      return;
    case Action::kRedo:
      AfterStep(history_.Redo());
      return;
    case Action::kFind:
      AskAndFind();
      return;
    case Action::kFindNext:
      FindAgain();
      return;
    case Action::kFindPrevious:
      FindAgain(true);
      return;
    case Action::kGoToLine:
      AskLine();
      return;
    default: {
      const qreal keptX = IsVertical(action.action) ? preferredX_ : -1;
      SetCaret(Destination(action), action.select);
      preferredX_ = keptX;
      return;
    }
  }
}

std::size_t GbkMemo::Destination(const KeyAction& action) {
  const std::size_t lastRow = document_.RowCount() - 1;
  const std::size_t row = document_.RowOf(caret_);
  // A page is one row less than what fits, so one row stays in view as a landmark: with 30 rows
  // shown it moves by 29. Where a single row fits, the maximum keeps the step at 1 instead of 0.
  const std::size_t page = std::max<std::size_t>(1, ShownRowCount() - 1);
  std::size_t targetRow = row;
  switch (action.action) {
    case Action::kNextChar:
      return document_.Next(caret_);
    case Action::kPreviousChar:
      return document_.Previous(caret_);
    case Action::kNextWord:
      return document_.NextWord(caret_);
    case Action::kPreviousWord:
      return document_.PreviousWord(caret_);
    case Action::kLineStart:
      return document_.LineStart(caret_);
    case Action::kLineEnd:
      return document_.LineEnd(caret_);
    case Action::kDocumentStart:
      return 0;
    case Action::kDocumentEnd:
      return document_.Text().size();
    case Action::kNextLine:
      targetRow = std::min(row + 1, lastRow);
      break;
    case Action::kPreviousLine:
      targetRow = row > 0 ? row - 1 : 0;
      break;
    case Action::kNextPage:
      targetRow = std::min(row + page, lastRow);
      break;
    case Action::kPreviousPage:
      // Row numbers are unsigned, so the comparison comes before the subtraction: from row 10 a
      // page of 29 goes to row 0 instead of wrapping round.
      targetRow = row > page ? row - page : 0;
      break;
    default:
      return caret_;
  }
  if (preferredX_ < 0) preferredX_ = layout_.XOf(caret_);
  return layout_.PosAt(targetRow, preferredX_);
}

// Replaces the selection; without one the range is empty and the text goes in at the caret.
void GbkMemo::Insert(const EncodedText& text, bool typed) {
  Change(std::min(caret_, anchor_), std::max(caret_, anchor_), text, typed);
}

// A selection takes precedence over the range given. An empty range makes no change, so no undo
// step is recorded and Edited is not emitted.
void GbkMemo::RemoveSelectionOr(std::size_t from, std::size_t to) {
  if (caret_ != anchor_) {
    from = std::min(caret_, anchor_);
    to = std::max(caret_, anchor_);
  }
  if (from != to) Change(from, to, {}, false);
}

void GbkMemo::Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed) {
  history_.Change(from, to, text, typed);
  // Snap has to see the changed text, so it comes after history_ has made the change. The end of
  // the new bytes need not be a caret position: a CR put at 10 in front of an LF joins it into one
  // line break, and the caret goes to 10, not 11.
  caret_ = anchor_ = document_.Snap(from + text.bytes.size());
  AfterEdit(from, from + text.bytes.size());
}

void GbkMemo::AfterStep(std::optional<GbkDocument::Span> placed) {
  if (!placed) return;
  caret_ = anchor_ = document_.Snap(placed->to);
  AfterEdit(placed->from, placed->to);
}

// Does the caret's work itself instead of calling SetCaret, which would call history_.EndTyping()
// after each typed character. `from` and `end` may lie inside a character; they are snapped here.
void GbkMemo::AfterEdit(std::size_t from, std::size_t end) {
  preferredX_ = -1;
  // Only the rows holding the edit: the pieces after it in a long line
  // shift by its bytes but keep about their widths, and the caret's row is
  // measured whenever the caret is brought into view.
  layout_.MeasureRows(document_.RowOf(document_.Snap(from)), document_.RowOf(document_.Snap(end)));
  // The ranges are renewed before the caret is brought into view, because a scroll bar cuts a
  // value down to its range: a line added at the bottom could not be scrolled to otherwise. The
  // signals come last, when the editor's state is complete.
  UpdateScrollBars();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  emit Edited();
  emit CaretMoved();
}

// `pos` has to be a caret position already; it is stored without a Snap. With keepAnchor the
// selection runs from the old anchor to `pos`, otherwise it collapses there.
void GbkMemo::SetCaret(std::size_t pos, bool keepAnchor) {
  history_.EndTyping();
  caret_ = pos;
  if (!keepAnchor) anchor_ = pos;
  preferredX_ = -1;
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  emit CaretMoved();
}

void GbkMemo::Copy() const {
  if (caret_ == anchor_) return;
  const std::size_t from = std::min(caret_, anchor_);
  const std::size_t to = std::max(caret_, anchor_);
  // The clipboard takes ownership of the data, hence release(). It is given the selection both as
  // bytes with their typed foreign characters and as text.
  QGuiApplication::clipboard()->setMimeData(
      ClipboardData(document_.Slice(from, to), document_.TextOf(from, to)).release());
}

void GbkMemo::AskAndFind() {
  bool confirmed = false;
  const QString text = QInputDialog::getText(this, QString::fromUtf8("查找"), QString::fromUtf8("查找内容："),
                                             QLineEdit::Normal, searchText_, &confirmed);
  // Called before the result is looked at, so that the focus returns after a cancelled dialog too.
  // Cancelling or confirming an empty text keeps the former searchText_.
  AfterDialog();
  if (!confirmed || text.isEmpty()) return;
  searchText_ = text;
  // searchText_ is not empty here, so FindAgain searches and does not come back to ask.
  FindAgain();
}

void GbkMemo::FindAgain(bool backwards) {
  if (searchText_.isEmpty()) {
    AskAndFind();
  } else if (!(backwards ? FindPrevious(searchText_) : FindNext(searchText_))) {
    const QString notFound = QString::fromUtf8("未找到“%1”。").arg(searchText_);
    QMessageBox::information(this, QString::fromUtf8("查找"), notFound);
    AfterDialog();
  }
}

void GbkMemo::AskLine() {
  // The dialog works with int, so the count and the current line are capped at INT_MAX. The dialog
  // keeps the answer between 1 and `lines`.
  const int lines = static_cast<int>(std::min<std::size_t>(document_.LineCount(), INT_MAX));
  const int current = static_cast<int>(std::min<std::size_t>(document_.PlaceOf(caret_).line, INT_MAX));
  bool confirmed = false;
  const QString label = QString::fromUtf8("行号（1 - %1）：").arg(lines);
  const int line =
      QInputDialog::getInt(this, QString::fromUtf8("转到行"), label, current, 1, lines, 1, &confirmed);
  AfterDialog();
  if (confirmed) GoTo({static_cast<std::size_t>(line), 1});
}

void GbkMemo::AfterDialog() {
  // The window manager may leave no window active once a dialog is gone.
  window()->activateWindow();
  setFocus();
}

void GbkMemo::inputMethodEvent(QInputMethodEvent* event) {
  // Text still being composed is kept out of document_ and history_; paintEvent draws it at the
  // caret. Only the committed string is inserted, and AfterEdit then asks for the repaint that the
  // other branch requests itself.
  preedit_ = event->preeditString();
  if (event->commitString().isEmpty()) {
    viewport()->update();
  } else {
    Insert(EncodeGbk(event->commitString()), true);
  }
  event->accept();
}

QVariant GbkMemo::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      // CaretRect is in viewport coordinates, while Qt expects the widget's own. Without the shift
      // the candidate window would be placed off by the viewport's offset.
      return CaretRect().translated(viewport()->pos());
    case Qt::ImFont:
      return layout_.Font();
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void GbkMemo::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  // Qt has no triple-click event: the third press arrives as a plain one, recognised by its
  // closeness in time and place to the last double click. With an interval of 400 ms and a double
  // click at 1000, a press at 1300 counts and one at 1400 does not.
  const bool tripleClick = doubleClickTime_ && event->timestamp() - *doubleClickTime_ < interval &&
                           (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
  // A left press uses up the mark whether or not it completes a triple click, so one double click
  // cannot lead to two of them.
  doubleClickTime_.reset();
  if (tripleClick) {
    SelectUnit(ClickUnit::kLine, point);
    return;
  }
  clickUnit_ = ClickUnit::kCharacter;
  SetCaret(PosAt(point), event->modifiers().testFlag(Qt::ShiftModifier));
}

void GbkMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  doubleClickTime_ = event->timestamp();
  doubleClickPoint_ = event->position().toPoint();
  SelectUnit(ClickUnit::kWord, doubleClickPoint_);
}

void GbkMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!event->buttons().testFlag(Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (clickUnit_ == ClickUnit::kCharacter) {
    SetCaret(PosAt(point), true);
    return;
  }
  // A drag after a double or triple click selects whole words or lines,
  // keeping the one clicked.
  const GbkDocument::Span reached = UnitAround(clickUnit_, point);
  // The anchor changes sides so that the clicked unit stays selected. With [10, 14) clicked,
  // reaching [3, 6) puts the anchor at 14 and the caret at 3; reaching [20, 25) puts them at 10
  // and 25.
  if (reached.from < clicked_.from) {
    anchor_ = clicked_.to;
    SetCaret(reached.from, true);
  } else {
    anchor_ = clicked_.from;
    SetCaret(std::max(reached.to, clicked_.to), true);
  }
}

GbkDocument::Span GbkMemo::UnitAround(ClickUnit unit, QPoint viewportPoint) const {
  // A word or line is wanted for the character under the pointer, not for the caret gap nearest to
  // it, hence a split of 1 in place of the default 0.5.
  const std::size_t pos = PosAt(viewportPoint, 1);
  return unit == ClickUnit::kLine ? document_.LineAround(pos) : document_.WordAround(pos);
}

void GbkMemo::SelectUnit(ClickUnit unit, QPoint viewportPoint) {
  clickUnit_ = unit;
  // Remembered for mouseMoveEvent, which extends the selection from this span for as long as the
  // button is held.
  clicked_ = UnitAround(unit, viewportPoint);
  anchor_ = clicked_.from;
  SetCaret(clicked_.to, true);
}

void GbkMemo::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool selected = caret_ != anchor_;
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  const auto add = [this, &menu](const char* text, const QKeySequence& keys, Action action, bool enabled) {
    // Entries run through Perform like the keys, so both behave alike. `action` is captured by
    // value because the lambda runs after `add` has returned.
    QAction* item = menu.addAction(QString::fromUtf8(text), this, [this, action] { Perform({action, false}); });
    item->setShortcut(keys);
    item->setEnabled(enabled);
  };
  add("撤销", QKeySequence::Undo, Action::kUndo, history_.CanUndo());
  add("重做", QKeySequence(Qt::CTRL | Qt::Key_Y), Action::kRedo, history_.CanRedo());
  menu.addSeparator();
  add("剪切", QKeySequence::Cut, Action::kCut, selected);
  add("复制", QKeySequence::Copy, Action::kCopy, selected);
  add("粘贴", QKeySequence::Paste, Action::kPaste, clipboard != nullptr && HoldsPastableText(*clipboard));
  // Offered with a selection only, although the Delete key also removes the character after the
  // caret.
  add("删除", QKeySequence::Delete, Action::kDelete, selected);
  menu.addSeparator();
  add("全选", QKeySequence::SelectAll, Action::kSelectAll, true);
  menu.addSeparator();
  add("查找...", QKeySequence(Qt::CTRL | Qt::Key_F), Action::kFind, true);
  add("查找下一个", QKeySequence(Qt::Key_F3), Action::kFindNext, true);
  add("查找上一个", QKeySequence(Qt::SHIFT | Qt::Key_F3), Action::kFindPrevious, true);
  add("转到行...", QKeySequence(Qt::CTRL | Qt::Key_G), Action::kGoToLine, true);
  if (!menuActions_.empty()) {
    menu.addSeparator();
    // The menu does not take over these actions, so they outlive it. The editor keeps plain
    // pointers, so an action added must exist for as long as the menu can be opened.
    for (QAction* action : menuActions_) menu.addAction(action);
  }
  menu.exec(event->globalPos());
}

void GbkMemo::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void GbkMemo::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  viewport()->update();
}

void GbkMemo::timerEvent(QTimerEvent* event) {
  // The base class may run timers of its own, which must still reach it.
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretShown_ = !caretShown_;
  viewport()->update(CaretRect());
}

void GbkMemo::RestartBlink() {
  caretShown_ = true;
  // The flash time covers a whole cycle, shown and hidden: 1000 ms gives a tick every 500. Where
  // the platform sets it to 0 or less the timer stays off and the caret remains visible.
  // Restarting at each move keeps the caret visible while it travels.
  const int flashTime = QApplication::cursorFlashTime();
  if (hasFocus() && flashTime > 0) {
    blink_.start(flashTime / 2, this);
  } else {
    blink_.stop();
  }
}

void GbkMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) ApplyFont();
}

void GbkMemo::ApplyFont() {
  layout_.SetFont(font());
  // PaintRow draws the mark one pixel from the left, so the two extra pixels leave a little room
  // on both sides: a mark 11.3 pixels wide gives a gutter of 14. The font has to be set first, as
  // the mark is measured in it.
  gutter_ = qCeil(layout_.Advance(kContinuationMark)) + 2;
  // A new font changes all widths, so the whole text is measured again, which takes time in
  // proportion to its length. The last row is found by subtraction, so the document must have at
  // least one.
  layout_.MeasureRows(0, document_.RowCount() - 1);
  UpdateScrollBars();
  viewport()->update();
}

void GbkMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Everything is redrawn because the gutter stays in place while the text beside it moves sideways.
void GbkMemo::scrollContentsBy(int, int) { viewport()->update(); }

void GbkMemo::UpdateScrollBars() {
  const std::size_t shown = ShownRowCount();
  const std::size_t rows = document_.RowCount();
  // The vertical bar counts rows, the horizontal one pixels. With 100 rows and 30 shown the top
  // row runs from 0 to 70; when all rows fit, the range is 0 and the unsigned subtraction is not
  // reached.
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(rows > shown ? rows - shown : 0, INT_MAX)));
  verticalScrollBar()->setPageStep(static_cast<int>(shown));
  verticalScrollBar()->setSingleStep(1);
  // The widest row ends at the right edge, with room for the caret after it.
  const qreal contentWidth = gutter_ + layout_.WidestRow() + kCaretWidth;
  const int width = viewport()->width();
  const int contentEnd = static_cast<int>(std::min<qreal>(qCeil(contentWidth), INT_MAX));
  horizontalScrollBar()->setRange(0, std::max(0, contentEnd - width));
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, qRound(layout_.AverageWidth() * 2)));
}

void GbkMemo::EnsureCaretVisible() {
  const std::size_t row = document_.RowOf(caret_);
  const std::size_t first = FirstShownRow();
  const std::size_t shown = ShownRowCount();
  if (row < first) {
    verticalScrollBar()->setValue(static_cast<int>(row));
  } else if (row >= first + shown) {
    // Scrolls just far enough to make the caret's row the last whole one: with rows 10 to 39 in
    // view, row 40 needs 40 - 30 + 1 = 11 on top.
    verticalScrollBar()->setValue(static_cast<int>(row - shown + 1));
  }
  const qreal caretX = layout_.XOf(caret_);
  // The caret may stand beyond the widest width known so far. The range must grow before the bar
  // is set below, or the value would stop short of the caret.
  if (layout_.Widen(caretX)) UpdateScrollBars();
  QScrollBar* bar = horizontalScrollBar();
  const int x = qRound(caretX);
  const int textWidth = viewport()->width() - gutter_;
  if (x < bar->value()) {
    // With the bar at 500 and the caret at 490, the new value is 466, which leaves 24 pixels of
    // text in view to the left of the caret.
    bar->setValue(std::max(0, x - kScrollAhead));
  } else if (x + kCaretWidth > bar->value() + textWidth) {
    bar->setValue(std::min(x + kScrollAhead - textWidth, bar->maximum()));
  }
}

std::size_t GbkMemo::PosAt(QPoint viewportPoint, qreal split) const {
  // Rounded down and signed, because a drag can leave the viewport: y = -1 with rows 20 high gives
  // the row above the first shown one, where truncation would give the first. SetCaret then
  // scrolls that row into view, so dragging past the edge scrolls.
  const qint64 row = static_cast<qint64>(FirstShownRow()) + qFloor(qreal(viewportPoint.y()) / layout_.LineHeight());
  const auto lastRow = static_cast<qint64>(document_.RowCount()) - 1;
  const qreal x = viewportPoint.x() - gutter_ + horizontalScrollBar()->value();
  return layout_.PosAt(static_cast<std::size_t>(std::clamp<qint64>(row, 0, lastRow)), x, split);
}

std::size_t GbkMemo::FirstShownRow() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

std::size_t GbkMemo::ShownRowCount() const {
  // Counts whole rows only: a height of 615 with rows of 20 gives 30. The minimum of 1 keeps page
  // steps and scroll ranges usable in a viewport lower than a row.
  return static_cast<std::size_t>(std::max(1, viewport()->height() / layout_.LineHeight()));
}

QRect GbkMemo::CaretRect() const {
  const std::size_t row = document_.RowOf(caret_);
  const auto y = (static_cast<qint64>(row) - static_cast<qint64>(FirstShownRow())) * layout_.LineHeight();
  const int x = gutter_ + qRound(layout_.XOf(caret_)) - horizontalScrollBar()->value();
  // The caret may be millions of rows out of view, so the distance is computed in 64 bits and
  // clamped before it becomes an int. Above the view it lands one row height up, just out of
  // sight; INT_MAX / 2 leaves room to add the height.
  return QRect(x, static_cast<int>(std::clamp<qint64>(y, -layout_.LineHeight(), INT_MAX / 2)), kCaretWidth, layout_.LineHeight());
}

void GbkMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(layout_.Font());
  const std::size_t first = FirstShownRow();
  // One row more than fits whole, for the one cut off at the bottom edge.
  const std::size_t last = std::min(document_.RowCount(), first + ShownRowCount() + 1);
  for (std::size_t row = first; row < last; ++row) {
    PaintRow(painter, row, static_cast<int>(row - first) * layout_.LineHeight());
  }
  if (!hasFocus()) return;
  const QRect caret = CaretRect();
  if (!preedit_.isEmpty()) {
    QFont underlined = layout_.Font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    const QRectF area(caret.left(), caret.top(), QFontMetricsF(underlined).horizontalAdvance(preedit_), layout_.LineHeight());
    // The composed text covers what follows the caret instead of pushing it aside, so its
    // background is filled first. It is drawn in place of the caret.
    painter.fillRect(area, palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(QPointF(area.left(), area.top() + layout_.Ascent()), preedit_);
  } else if (caretShown_) {
    painter.fillRect(caret, palette().text());
  }
}

void GbkMemo::PaintRow(QPainter& painter, std::size_t row, int y) const {
  const GbkDocument::Row& r = document_.RowAt(row);
  if (r.continuation) {
    painter.setPen(kMarkerColor);
    painter.drawText(QPointF(1, y + layout_.Ascent()), CodeText(kContinuationMark));
  }
  painter.save();
  // Keeps text scrolled to the left from being drawn over the continuation mark in the gutter.
  painter.setClipRect(QRect(gutter_, y, viewport()->width() - gutter_, layout_.LineHeight()));
  // The viewport x of the row's own x = 0. With a gutter of 14 and the bar at 100 it is -86, and
  // in a viewport 600 wide `right` is 686, the row x at which drawing can stop.
  const qreal origin = gutter_ - horizontalScrollBar()->value();
  const qreal right = viewport()->width() - origin;
  const std::size_t selectionFrom = std::min(caret_, anchor_);
  const std::size_t selectionTo = std::max(caret_, anchor_);
  const std::size_t end = r.start + r.length;

  // Characters alike in kind and selection are drawn as one run; a control
  // byte or a tab is a run of its own.
  using Kind = ShownChar::Kind;
  QString run;
  qreal runX = 0;
  Kind runKind = Kind::kText;
  bool runSelected = false;
  // Draws the pending run up to `runEnd` and empties it. A tab gets nothing but its selection
  // background; control bytes get a box with their label.
  const auto flush = [&](qreal runEnd) {
    if (run.isEmpty()) return;
    const QRectF area(origin + runX, y, runEnd - runX, layout_.LineHeight());
    if (runSelected) painter.fillRect(area, palette().highlight());
    painter.setPen(runKind != Kind::kText ? kMarkerColor
                   : runSelected          ? palette().highlightedText().color()
                                          : palette().text().color());
    if (runKind == Kind::kControl) {
      painter.drawRect(area.adjusted(1, 1, -1, -1));
      painter.drawText(area, Qt::AlignCenter, run);
    } else if (runKind != Kind::kTab) {
      painter.drawText(QPointF(area.left(), y + layout_.Ascent()), run);
    }
    run.clear();
  };
  qreal x = 0;
  std::size_t pos = r.start;
  for (; pos < end && x < right; ) {
    const ShownChar shown = document_.CharAt(pos);
    const qreal advance = layout_.AdvanceAt(shown, x);
    // Characters wholly left of the viewport are not drawn but still walked through, since each
    // one's x is the sum of the advances before it and AdvanceAt depends on x.
    if (x + advance > -origin) {
      const bool selected = pos >= selectionFrom && pos < selectionTo;
      const bool alone = runKind == Kind::kControl || runKind == Kind::kTab;
      if (!run.isEmpty() && (selected != runSelected || shown.kind != runKind || alone)) flush(x);
      if (run.isEmpty()) {
        runX = x;
        runSelected = selected;
        runKind = shown.kind;
      }
      run += shown.kind == Kind::kControl ? ControlLabel(shown.code) : CodeText(shown.code);
    }
    x += advance;
    pos += shown.length;
  }
  flush(x);
  // A selected line break shows as a little space after the row.
  const bool breakFollows = row + 1 < document_.RowCount() && !document_.RowAt(row + 1).continuation;
  // `pos` falls short of `end` when the row runs past the right edge, and no mark is drawn then.
  // For a row ending at 15 with CR LF after it, the selection [12, 17) takes in the break and is
  // marked, while [12, 15) is not.
  if (pos == end && breakFollows && selectionFrom <= end && selectionTo > end) {
    painter.fillRect(QRectF(origin + x, y, layout_.AverageWidth(), layout_.LineHeight()), palette().highlight());
  }
  painter.restore();
}

}  // namespace tessarine
