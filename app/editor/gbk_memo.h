// The multi-line editor for declaration text. It holds GBK bytes and gives
// back exactly the bytes it was given, whatever they are, until the user
// edits them, and copies and pastes bytes as they are; long lines stay fast
// to show and edit. Ctrl+F, F3 and Shift+F3 find, Ctrl+G goes to a line.
#pragma once

#include "app/editor/edit_history.h"
#include "app/editor/gbk_document.h"
#include "app/editor/row_layout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace tessarine {

class GbkMemo : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit GbkMemo(QWidget* parent = nullptr);
  ~GbkMemo() override;

  // Replaces the whole text with a copy of `bytes`.
  void SetBytes(std::string_view bytes);
  // A text made ready to be shown, on any thread while the editor's font
  // stays: its copy of the bytes, its rows and their widths are the long
  // part of SetBytes.
  struct PreparedText {
    GbkDocument document;
    qreal widestRow = 0;
  };
  PreparedText Prepare(std::string_view bytes) const;
  // Replaces the whole text with `prepared`, and gives back the text it
  // replaces: letting go of hundreds of MB takes a while, which a caller on
  // another thread spends there, not on the window's.
  GbkDocument SetPrepared(PreparedText prepared);
  // Appends `bytes` at the end of the text.
  void AppendBytes(std::string_view bytes);
  // The whole text as bytes, valid until the next change. Throws
  // ReasonError with an UnencodableCharacter when the user typed a character
  // that GBK cannot encode.
  const std::string& Bytes() const;

  // Puts the caret at `place` (1-based line, and column in characters), or
  // as near as the text allows, and scrolls it into view.
  void GoTo(GbkDocument::Place place);
  // Selects the next occurrence of `text` after the caret or selection,
  // from the start again past the end. Returns whether there is one.
  bool FindNext(const QString& text);
  // Selects the occurrence of `text` before the caret or selection, from the
  // end again past the start. Returns whether there is one.
  bool FindPrevious(const QString& text);
  // Where the caret is.
  GbkDocument::Place CaretPlace() const { return document_.PlaceOf(caret_); }

  // The commands of the editor's keys and menu, for the window's keys: ask
  // what to find and find it; find it again forwards or backwards (asking
  // first when nothing was asked yet); ask for a line and go there.
  void AskAndFind();
  void FindAgain(bool backwards = false);
  void AskLine();
  // Adds `action` to the editor's context menu, after its own commands.
  void AddMenuAction(QAction* action) { menuActions_.push_back(action); }

 signals:
  // The user changed the text (typing, pasting, undo and the like).
  void Edited();
  // The caret moved, or the text was set.
  void CaretMoved();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct KeyAction;
  void Perform(const KeyAction& action);
  std::size_t Destination(const KeyAction& action);
  void Insert(const EncodedText& text, bool typed);
  void RemoveSelectionOr(std::size_t from, std::size_t to);
  void Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed);
  // Puts the caret after what an undo or redo put in place, if anything.
  void AfterStep(std::optional<GbkDocument::Span> placed);
  void SetCaret(std::size_t pos, bool keepAnchor);
  // What a double or triple click selects, and a drag after it extends.
  enum class ClickUnit { kCharacter, kWord, kLine };
  GbkDocument::Span UnitAround(ClickUnit unit, QPoint viewportPoint) const;
  void SelectUnit(ClickUnit unit, QPoint viewportPoint);
  void Copy() const;
  bool Find(const QString& text, bool backwards);
  void AfterDialog();
  // After bytes from `from` were replaced by new ones ending at `end`.
  void AfterEdit(std::size_t from, std::size_t end);
  void ApplyFont();
  void UpdateScrollBars();
  void EnsureCaretVisible();
  void RestartBlink();
  void PaintRow(QPainter& painter, std::size_t row, int y) const;

  std::size_t PosAt(QPoint viewportPoint, qreal split = 0.5) const;
  std::size_t FirstShownRow() const;
  std::size_t ShownRowCount() const;
  QRect CaretRect() const;

  GbkDocument document_;
  EditHistory history_{document_};
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  qreal preferredX_ = -1;  // where Up and Down aim; negative: at the caret
  QString preedit_;
  bool caretShown_ = true;
  QBasicTimer blink_;
  ClickUnit clickUnit_ = ClickUnit::kCharacter;
  GbkDocument::Span clicked_{0, 0};        // what the last double or triple click selected
  std::optional<quint64> doubleClickTime_;  // while a third click makes a triple click
  QPoint doubleClickPoint_;
  QString searchText_;
  std::vector<QAction*> menuActions_;

  RowLayout layout_{document_};
  int gutter_ = 0;  // left margin, marks rows that continue a line
};

}  // namespace tessarine
