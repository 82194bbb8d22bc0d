#include "app/editor/gbk_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <optional>

#include "merge/reason.h"

namespace tessarine {
namespace {

constexpr char32_t kContinuationMark = 0x21AA;  // ↪
const QColor kMarkerColor(0xB0, 0x30, 0x30);     // control bytes and bytes with no character
constexpr int kCaretWidth = 2;
constexpr qreal kLabelPadding = 4;  // around the hex label of a control byte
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
};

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
  const auto codes = text.toUcs4();
  return std::all_of(codes.begin(), codes.end(), [](char32_t code) { return QChar::isPrint(code); });
}

QString CodeText(char32_t code) { return QString::fromUcs4(&code, 1); }

// Control bytes are shown as their hex value in a box: fonts rarely have
// glyphs for the control pictures.
bool IsControl(char32_t code) { return code < 0x20 || code == 0x7F; }
QString ControlLabel(char32_t code) {
  return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

}  // namespace

struct GbkMemo::KeyAction {
  Action action;
  bool select;

  static std::optional<KeyAction> For(const QKeyEvent* event) {
    for (const KeyBinding& binding : kBindings) {
      if (event->matches(binding.key)) return KeyAction{binding.action, binding.select};
    }
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return KeyAction{Action::kNewLine, false};
      case Qt::Key_Backspace:
        if (!control) return KeyAction{Action::kBackspace, false};
        break;
      default:
        break;
    }
    return std::nullopt;
  }
};

GbkMemo::GbkMemo(QWidget* parent) : QAbstractScrollArea(parent), advances_(0x10000, -1) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  ApplyFont();
}

GbkMemo::~GbkMemo() = default;

void GbkMemo::SetBytes(std::string_view bytes) {
  document_.SetBytes(bytes);
  undo_.clear();
  redo_.clear();
  caret_ = anchor_ = 0;
  preferredX_ = -1;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

void GbkMemo::AppendBytes(std::string_view bytes) {
  const std::size_t end = document_.Text().size();
  document_.Replace(end, end, bytes);
  // A lone lead byte at the old end takes the first appended byte with it.
  caret_ = document_.Snap(caret_);
  anchor_ = document_.Snap(anchor_);
  UpdateScrollBars();
  viewport()->update();
}

void GbkMemo::ClearBytes() { SetBytes({}); }

const std::string& GbkMemo::Bytes() const {
  if (const auto foreign = document_.FirstForeign()) {
    const GbkDocument::Place place = document_.PlaceOf(foreign->pos);
    throw ReasonError(UnencodableCharacter{foreign->code, static_cast<std::uint64_t>(place.line),
                                           static_cast<std::uint64_t>(place.column)});
  }
  return document_.Text();
}

bool GbkMemo::event(QEvent* event) {
  // Keys this editor acts on are not taken by the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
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
      RemoveSelectionOr(caret_, caret_);
      return;
    case Action::kPaste:
      Insert(EncodeGbk(QGuiApplication::clipboard()->text()), false);
      return;
    case Action::kBackspace:
      RemoveSelectionOr(document_.Previous(caret_), caret_);
      return;
    case Action::kDelete:
      RemoveSelectionOr(caret_, document_.Next(caret_));
      return;
    case Action::kNewLine:
      Insert({"\r\n", {}}, true);
      return;
    case Action::kUndo:
    case Action::kRedo: {
      std::vector<Edit>& from = action.action == Action::kUndo ? undo_ : redo_;
      std::vector<Edit>& to = action.action == Action::kUndo ? redo_ : undo_;
      if (from.empty()) return;
      Apply(from.back(), action.action == Action::kUndo);
      to.push_back(std::move(from.back()));
      from.pop_back();
      return;
    }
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
      targetRow = row > page ? row - page : 0;
      break;
    default:
      return caret_;
  }
  if (preferredX_ < 0) preferredX_ = XOf(caret_);
  return PosAt(targetRow, preferredX_);
}

void GbkMemo::Insert(const EncodedText& text, bool typed) {
  Change(std::min(caret_, anchor_), std::max(caret_, anchor_), text, typed);
}

void GbkMemo::RemoveSelectionOr(std::size_t from, std::size_t to) {
  if (caret_ != anchor_) {
    from = std::min(caret_, anchor_);
    to = std::max(caret_, anchor_);
  }
  if (from != to) Change(from, to, {}, false);
}

void GbkMemo::Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed) {
  Edit* last = undo_.empty() ? nullptr : &undo_.back();
  if (typed && typing_ && last != nullptr && from == to && last->from + last->inserted.bytes.size() == from) {
    for (const ForeignChar& c : text.foreign) last->inserted.foreign.push_back({c.pos + (from - last->from), c.code});
    last->inserted.bytes += text.bytes;
  } else {
    undo_.push_back({from, document_.Slice(from, to), text});
  }
  redo_.clear();
  document_.Replace(from, to, text);
  caret_ = anchor_ = document_.Snap(from + text.bytes.size());
  AfterEdit();
  typing_ = typed;
}

void GbkMemo::Apply(const Edit& edit, bool undo) {
  const EncodedText& gone = undo ? edit.inserted : edit.removed;
  const EncodedText& back = undo ? edit.removed : edit.inserted;
  document_.Replace(edit.from, edit.from + gone.bytes.size(), back);
  caret_ = anchor_ = document_.Snap(edit.from + back.bytes.size());
  AfterEdit();
}

void GbkMemo::AfterEdit() {
  typing_ = false;
  preferredX_ = -1;
  UpdateScrollBars();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
}

void GbkMemo::SetCaret(std::size_t pos, bool keepAnchor) {
  typing_ = false;
  caret_ = pos;
  if (!keepAnchor) anchor_ = pos;
  preferredX_ = -1;
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
}

void GbkMemo::Copy() const {
  if (caret_ == anchor_) return;
  QGuiApplication::clipboard()->setText(document_.TextOf(std::min(caret_, anchor_), std::max(caret_, anchor_)));
}

void GbkMemo::inputMethodEvent(QInputMethodEvent* event) {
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
      return CaretRect().translated(viewport()->pos());
    case Qt::ImFont:
      return shownFont_;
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
  SetCaret(PosAt(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
}

void GbkMemo::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons().testFlag(Qt::LeftButton)) SetCaret(PosAt(event->position().toPoint()), true);
}

void GbkMemo::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool selected = caret_ != anchor_;
  const auto add = [this, &menu](const QString& text, Action action, bool enabled) {
    menu.addAction(text, this, [this, action] { Perform({action, false}); })->setEnabled(enabled);
  };
  add(tr("&Undo"), Action::kUndo, !undo_.empty());
  add(tr("&Redo"), Action::kRedo, !redo_.empty());
  menu.addSeparator();
  add(tr("Cu&t"), Action::kCut, selected);
  add(tr("&Copy"), Action::kCopy, selected);
  add(tr("&Paste"), Action::kPaste, !QGuiApplication::clipboard()->text().isEmpty());
  menu.addSeparator();
  add(tr("Select &All"), Action::kSelectAll, true);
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
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretShown_ = !caretShown_;
  viewport()->update(CaretRect());
}

void GbkMemo::RestartBlink() {
  caretShown_ = true;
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
  shownFont_ = font();
  // Without kerning a run of text is as wide as its characters added up,
  // which is how positions are measured here.
  shownFont_.setKerning(false);
  std::fill(advances_.begin(), advances_.end(), -1);
  const QFontMetricsF metrics(shownFont_);
  lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
  ascent_ = qCeil(metrics.ascent());
  gutter_ = qCeil(Advance(kContinuationMark)) + 2;
  widthPerByte_ = std::max(metrics.averageCharWidth(), Advance(U'中') / 2);
  UpdateScrollBars();
  viewport()->update();
}

void GbkMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void GbkMemo::scrollContentsBy(int, int) { viewport()->update(); }

void GbkMemo::UpdateScrollBars() {
  const std::size_t shown = ShownRowCount();
  const std::size_t rows = document_.RowCount();
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(rows > shown ? rows - shown : 0, INT_MAX)));
  verticalScrollBar()->setPageStep(static_cast<int>(shown));
  verticalScrollBar()->setSingleStep(1);
  const qreal contentWidth = gutter_ + document_.WidestRowBytes() * widthPerByte_ + kScrollAhead;
  const int width = viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::min<qreal>(contentWidth, INT_MAX)) - width));
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, qRound(widthPerByte_ * 2)));
}

void GbkMemo::EnsureCaretVisible() {
  const std::size_t row = document_.RowOf(caret_);
  const std::size_t first = FirstShownRow();
  const std::size_t shown = ShownRowCount();
  if (row < first) {
    verticalScrollBar()->setValue(static_cast<int>(row));
  } else if (row >= first + shown) {
    verticalScrollBar()->setValue(static_cast<int>(row - shown + 1));
  }
  QScrollBar* bar = horizontalScrollBar();
  const int x = qRound(XOf(caret_));
  const int textWidth = viewport()->width() - gutter_;
  if (x < bar->value()) {
    bar->setValue(std::max(0, x - kScrollAhead));
  } else if (x + kCaretWidth > bar->value() + textWidth) {
    const int wanted = x + kScrollAhead - textWidth;
    // The range is estimated from byte counts; a wide row may need more.
    if (wanted > bar->maximum()) bar->setMaximum(wanted);
    bar->setValue(wanted);
  }
}

qreal GbkMemo::Advance(char32_t code) const {
  if (code >= 0x10000) return QFontMetricsF(shownFont_).horizontalAdvance(CodeText(code));
  qreal& advance = advances_[code];
  if (advance < 0) {
    const QFontMetricsF metrics(shownFont_);
    advance = IsControl(code) ? metrics.horizontalAdvance(ControlLabel(code)) + kLabelPadding
                              : metrics.horizontalAdvance(QChar(static_cast<char16_t>(code)));
  }
  return advance;
}

qreal GbkMemo::XOf(std::size_t pos) const {
  qreal x = 0;
  for (std::size_t p = document_.RowAt(document_.RowOf(pos)).start; p < pos;) {
    const ShownChar shown = document_.CharAt(p);
    x += Advance(shown.code);
    p += shown.length;
  }
  return x;
}

std::size_t GbkMemo::PosAt(std::size_t row, qreal x) const {
  const std::size_t end = document_.RowEnd(row);
  qreal left = 0;
  for (std::size_t pos = document_.RowAt(row).start; pos < end;) {
    const ShownChar shown = document_.CharAt(pos);
    const qreal advance = Advance(shown.code);
    if (x < left + advance / 2) return pos;
    left += advance;
    pos += shown.length;
  }
  return end;
}

std::size_t GbkMemo::PosAt(QPoint viewportPoint) const {
  const qint64 row = static_cast<qint64>(FirstShownRow()) + qFloor(qreal(viewportPoint.y()) / lineHeight_);
  const auto lastRow = static_cast<qint64>(document_.RowCount()) - 1;
  const qreal x = viewportPoint.x() - gutter_ + horizontalScrollBar()->value();
  return PosAt(static_cast<std::size_t>(std::clamp<qint64>(row, 0, lastRow)), x);
}

std::size_t GbkMemo::FirstShownRow() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

std::size_t GbkMemo::ShownRowCount() const {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / lineHeight_));
}

QRect GbkMemo::CaretRect() const {
  const std::size_t row = document_.RowOf(caret_);
  const auto y = (static_cast<qint64>(row) - static_cast<qint64>(FirstShownRow())) * lineHeight_;
  const int x = gutter_ + qRound(XOf(caret_)) - horizontalScrollBar()->value();
  return QRect(x, static_cast<int>(std::clamp<qint64>(y, -lineHeight_, INT_MAX / 2)), kCaretWidth, lineHeight_);
}

void GbkMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(shownFont_);
  const std::size_t first = FirstShownRow();
  const std::size_t last = std::min(document_.RowCount(), first + ShownRowCount() + 1);
  for (std::size_t row = first; row < last; ++row) {
    PaintRow(painter, row, static_cast<int>(row - first) * lineHeight_);
  }
  if (!hasFocus()) return;
  const QRect caret = CaretRect();
  if (!preedit_.isEmpty()) {
    QFont underlined = shownFont_;
    underlined.setUnderline(true);
    painter.setFont(underlined);
    const QRectF area(caret.left(), caret.top(), QFontMetricsF(underlined).horizontalAdvance(preedit_), lineHeight_);
    painter.fillRect(area, palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(QPointF(area.left(), area.top() + ascent_), preedit_);
  } else if (caretShown_) {
    painter.fillRect(caret, palette().text());
  }
}

void GbkMemo::PaintRow(QPainter& painter, std::size_t row, int y) const {
  const GbkDocument::Row& r = document_.RowAt(row);
  if (r.continuation) {
    painter.setPen(kMarkerColor);
    painter.drawText(QPointF(1, y + ascent_), CodeText(kContinuationMark));
  }
  painter.save();
  painter.setClipRect(QRect(gutter_, y, viewport()->width() - gutter_, lineHeight_));
  const qreal origin = gutter_ - horizontalScrollBar()->value();
  const qreal right = viewport()->width() - origin;
  const std::size_t selectionFrom = std::min(caret_, anchor_);
  const std::size_t selectionTo = std::max(caret_, anchor_);
  const std::size_t end = r.start + r.length;

  // Characters alike in kind and selection are drawn as one run; a control
  // byte is a run of its own.
  using Kind = ShownChar::Kind;
  QString run;
  qreal runX = 0;
  Kind runKind = Kind::kText;
  bool runSelected = false;
  const auto flush = [&](qreal runEnd) {
    if (run.isEmpty()) return;
    const QRectF area(origin + runX, y, runEnd - runX, lineHeight_);
    if (runSelected) painter.fillRect(area, palette().highlight());
    painter.setPen(runKind != Kind::kText ? kMarkerColor
                   : runSelected          ? palette().highlightedText().color()
                                          : palette().text().color());
    if (runKind == Kind::kControl) {
      painter.drawRect(area.adjusted(1, 1, -1, -1));
      painter.drawText(area, Qt::AlignCenter, run);
    } else {
      painter.drawText(QPointF(area.left(), y + ascent_), run);
    }
    run.clear();
  };
  qreal x = 0;
  std::size_t pos = r.start;
  for (; pos < end && x < right; ) {
    const ShownChar shown = document_.CharAt(pos);
    const qreal advance = Advance(shown.code);
    if (x + advance > -origin) {
      const bool selected = pos >= selectionFrom && pos < selectionTo;
      if (!run.isEmpty() && (selected != runSelected || shown.kind != runKind || runKind == Kind::kControl)) {
        flush(x);
      }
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
  if (pos == end && breakFollows && selectionFrom <= end && selectionTo > end) {
    painter.fillRect(QRectF(origin + x, y, widthPerByte_, lineHeight_), palette().highlight());
  }
  painter.restore();
}

}  // namespace tessarine
