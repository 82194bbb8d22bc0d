// How the editor's rows measure in its font, without the widget: each
// character's advance, the width of a run of a row, the caret position at
// an x, and the widest row measured since the text was set. Widths are
// summed in whole font units, so that any run measures the same however it
// is cut; advances are measured once per character and kept.
#pragma once

#include <QFont>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/editor/gbk_document.h"

namespace tessarine {

// Control bytes are shown as their hex value in a box: fonts rarely have
// glyphs for the control pictures.
bool IsControl(char32_t code);
QString ControlLabel(char32_t code);
inline constexpr qreal kLabelPadding = 4;  // around the hex label of a control byte
QString CodeText(char32_t code);

class RowLayout {
 public:
  // Measures rows of `document`, which must outlive it.
  explicit RowLayout(const GbkDocument& document);

  // Measures in `font` (without kerning) from now on: forgets every advance
  // and the widest row.
  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  int LineHeight() const { return lineHeight_; }
  int Ascent() const { return ascent_; }
  qreal AverageWidth() const { return averageWidth_; }

  qreal Advance(char32_t code) const;
  // The advance of `shown` drawn at `x` from its row's start: a tab reaches
  // the next tab stop.
  qreal AdvanceAt(const ShownChar& shown, qreal x) const;
  // The width of [rowStart, to) of one row.
  qreal WidthOf(std::size_t rowStart, std::size_t to) const;
  qreal XOf(std::size_t pos) const;
  // The caret position in `row` nearest to `x`; with `split` 1, the start of
  // the character under `x`.
  std::size_t PosAt(std::size_t row, qreal x, qreal split = 0.5) const;

  // Rows [firstRow, lastRow] count towards the widest row.
  void MeasureRows(std::size_t firstRow, std::size_t lastRow);
  qreal WidestRow() const { return widestRow_; }
  // Whether `x` (a caret's) widened the widest row.
  bool Widen(qreal x);
  // The text was set anew: no row is measured.
  void ForgetWidest() { widestRow_ = 0; }

 private:
  // Measures the character at `pos`, whose advance does not depend on where
  // it is drawn (no tab, no typed character), into byteAdvances_[index].
  std::int32_t MeasureAdvance(std::size_t pos, std::size_t index) const;

  const GbkDocument& document_;
  QFont font_;
  int lineHeight_ = 1;
  int ascent_ = 0;
  qreal averageWidth_ = 1;  // a selected line break's width, and a sideways scroll step
  qreal tabStop_ = 1;
  qreal widestRow_ = 0;
  mutable std::vector<qreal> advances_;  // per UTF-16 code; negative: not measured yet
  // In font units, per single byte, then per lead and trail byte pair;
  // negative: not measured yet. Measuring a whole text goes by bytes, not by
  // characters.
  mutable std::vector<std::int32_t> byteAdvances_;
};

}  // namespace tessarine
