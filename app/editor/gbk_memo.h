// The multi-line editor for declaration text. It holds GBK bytes and gives
// back exactly the bytes it was given, whatever they are, until the user
// edits them; long lines stay fast to show and edit.
#pragma once

#include "app/editor/gbk_document.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class GbkMemo : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit GbkMemo(QWidget* parent = nullptr);
  ~GbkMemo() override;

  // Replaces the whole text with a copy of `bytes`.
  void SetBytes(std::string_view bytes);
  // Appends `bytes` at the end of the text.
  void AppendBytes(std::string_view bytes);
  // Makes the text empty.
  void ClearBytes();
  // The whole text as bytes, valid until the next change. Throws
  // ReasonError with an UnencodableCharacter when the user typed a character
  // that GBK cannot encode.
  const std::string& Bytes() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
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
  // One change of the text, kept for undo and redo.
  struct Edit {
    std::size_t from;
    EncodedText removed;
    EncodedText inserted;
  };
  void Insert(const EncodedText& text, bool typed);
  void RemoveSelectionOr(std::size_t from, std::size_t to);
  void Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed);
  void Apply(const Edit& edit, bool undo);
  void SetCaret(std::size_t pos, bool keepAnchor);
  void Copy() const;
  void AfterEdit();
  void ApplyFont();
  void UpdateScrollBars();
  void EnsureCaretVisible();
  void RestartBlink();
  void PaintRow(QPainter& painter, std::size_t row, int y) const;

  qreal Advance(char32_t code) const;
  qreal XOf(std::size_t pos) const;
  std::size_t PosAt(std::size_t row, qreal x) const;
  std::size_t PosAt(QPoint viewportPoint) const;
  std::size_t FirstShownRow() const;
  std::size_t ShownRowCount() const;
  QRect CaretRect() const;

  GbkDocument document_;
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  bool typing_ = false;  // the last edit was typed at the caret: more typing joins it
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  qreal preferredX_ = -1;  // where Up and Down aim; negative: at the caret
  QString preedit_;
  bool caretShown_ = true;
  QBasicTimer blink_;

  QFont shownFont_;
  int lineHeight_ = 1;
  int ascent_ = 0;
  int gutter_ = 0;          // left margin, marks rows that continue a line
  qreal widthPerByte_ = 1;  // for the horizontal scroll range
  mutable std::vector<qreal> advances_;  // per UTF-16 code; negative: not measured yet
};

}  // namespace tessarine
