/*
 * Turns characters and rows of a GbkDocument into pixel widths and back. Advance measures a
 * character through Qt and caches it in advances_; WidthOf adds up a row from a second cache keyed
 * by raw bytes, which MeasureAdvance fills from Advance on a miss. PosAt walks the row the other
 * way, from an x to a byte position. SetFont comes before measuring, since it sets the tab stop
 * and empties both caches.
 */
#include "app/editor/row_layout.h"

#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "app/editor/gbk_table.h"

namespace tessarine {

namespace {

constexpr int kTabStopChars = 8;  // average characters between tab stops
// Fonts measure in 64ths of a pixel.
constexpr qreal kFontUnits = 64;
constexpr std::size_t kByteSlots = 256;
// A pair's slot follows the 256 single-byte ones: lead 0x81 with trail 0x40 lands at 256 + 0 * 256
// + 64 = 320.
constexpr std::size_t kPairSlots = (0xFE - 0x81 + 1) * 256;  // lead byte by trail byte

}  // namespace

bool IsControl(char32_t code) { return code < 0x20 || code == 0x7F; }

QString ControlLabel(char32_t code) {
  return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString CodeText(char32_t code) { return QString::fromUcs4(&code, 1); }

RowLayout::RowLayout(const GbkDocument& document)
    : document_(document), advances_(0x10000, -1), byteAdvances_(kByteSlots + kPairSlots, -1) {}

void RowLayout::SetFont(const QFont& font) {
  font_ = font;
  // Without kerning a run of text is as wide as its characters added up,
  // which is how positions are measured here.
  font_.setKerning(false);
  std::fill(advances_.begin(), advances_.end(), -1);
  std::fill(byteAdvances_.begin(), byteAdvances_.end(), -1);
  const QFontMetricsF metrics(font_);
  lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
  ascent_ = qCeil(metrics.ascent());
  averageWidth_ = std::max<qreal>(1, metrics.averageCharWidth());
  tabStop_ = kTabStopChars * averageWidth_;
  widestRow_ = 0;
}

// A width of 7.3 becomes 467 / 64 = 7.296875. Codes from 0x10000 up lie beyond the cache and are
// measured on each call.
qreal RowLayout::Advance(char32_t code) const {
  // In whole font units, so that any sum of advances is exact whichever way
  // it is added up.
  const auto inFontUnits = [](qreal width) { return qRound64(width * kFontUnits) / kFontUnits; };
  if (code >= 0x10000) return inFontUnits(QFontMetricsF(font_).horizontalAdvance(CodeText(code)));
  qreal& advance = advances_[code];
  if (advance < 0) {
    const QFontMetricsF metrics(font_);
    advance = inFontUnits(IsControl(code) ? metrics.horizontalAdvance(ControlLabel(code)) + kLabelPadding
                                          : metrics.horizontalAdvance(QChar(static_cast<char16_t>(code))));
  }
  return advance;
}

qreal RowLayout::AdvanceAt(const ShownChar& shown, qreal x) const {
  if (shown.kind != ShownChar::Kind::kTab) return Advance(shown.code);
  // At an exact stop the tab still takes a full step: with stops every 56, x = 56 gives 112 - 56 =
  // 56, and x = 60 gives 52.
  return (std::floor(x / tabStop_) + 1) * tabStop_ - x;
}

std::int32_t RowLayout::MeasureAdvance(std::size_t pos, std::size_t index) const {
  std::int32_t& advance = byteAdvances_[index];
  advance = static_cast<std::int32_t>(qRound64(Advance(document_.CharAt(pos).code) * kFontUnits));
  return advance;
}

qreal RowLayout::WidthOf(std::size_t rowStart, std::size_t to) const {
  const std::string& text = document_.Text();
  const bool typedForeign = document_.FirstForeign().has_value();
  const std::int32_t* cached = byteAdvances_.data();
  std::int64_t width = 0;  // in font units: exact, and quick to add up
  for (std::size_t p = rowStart; p < to;) {
    const auto byte = static_cast<unsigned char>(text[p]);
    // These two have no fixed advance: a tab's depends on the width so far, and a '?' may stand
    // for a typed character GBK lacks, so the document is asked.
    if (byte == '\t' || (byte == '?' && typedForeign)) {
      const ShownChar shown = document_.CharAt(p);
      width += qRound64(AdvanceAt(shown, qreal(width) / kFontUnits) * kFontUnits);
      p += shown.length;
      continue;
    }
    // Must cut as GbkCharLength does: a lead byte that ends the text counts as a single byte.
    const bool pair = IsGbkLeadByte(byte) && p + 1 < text.size();
    const std::size_t index =
        pair ? kByteSlots + (byte - 0x81) * 256 + static_cast<unsigned char>(text[p + 1]) : byte;
    const std::int32_t advance = cached[index];
    width += advance >= 0 ? advance : MeasureAdvance(p, index);
    p += pair ? 2 : 1;
  }
  return qreal(width) / kFontUnits;
}

qreal RowLayout::XOf(std::size_t pos) const { return WidthOf(document_.RowAt(document_.RowOf(pos)).start, pos); }

std::size_t RowLayout::PosAt(std::size_t row, qreal x, qreal split) const {
  const std::size_t end = document_.RowEnd(row);
  qreal left = 0;
  for (std::size_t pos = document_.RowAt(row).start; pos < end;) {
    const ShownChar shown = document_.CharAt(pos);
    const qreal advance = AdvanceAt(shown, left);
    // With split 0.5, a character at left 10 and 8 wide yields its own start for x = 13, but x =
    // 14 moves on to the next.
    if (x < left + advance * split) return pos;
    left += advance;
    pos += shown.length;
  }
  return end;
}

void RowLayout::MeasureRows(std::size_t firstRow, std::size_t lastRow) {
  for (std::size_t row = firstRow; row <= lastRow; ++row) {
    const GbkDocument::Row& r = document_.RowAt(row);
    widestRow_ = std::max(widestRow_, WidthOf(r.start, r.start + r.length));
  }
}

bool RowLayout::Widen(qreal x) {
  if (x <= widestRow_) return false;
  widestRow_ = x;
  return true;
}

}  // namespace tessarine
