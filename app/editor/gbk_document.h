// The editor's text: the bytes themselves, an index of the rows they are
// shown in, and the typed characters that GBK cannot encode.
//
// A row is a line, or a piece of a line longer than kLongLineBytes: such a
// line is shown in pieces of about kPieceBytes so that no row is slow to draw.
// Those breaks exist only in the index, never in the bytes.
#pragma once

#include "app/editor/gbk_table.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class GbkDocument {
 public:
  static constexpr std::size_t kLongLineBytes = 20000;
  static constexpr std::size_t kPieceBytes = 512;

  struct Row {
    std::size_t start;
    std::uint32_t length;  // bytes shown; the line break after them is not
    bool continuation;     // the row goes on with the line of the row above
  };

  GbkDocument();

  void SetBytes(std::string_view bytes);
  // Replaces the bytes [from, to), both character boundaries, with `bytes`.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes);
  void Replace(std::size_t from, std::size_t to, const EncodedText& text);

  const std::string& Text() const { return text_; }
  // The first typed character that GBK cannot encode, if any.
  std::optional<ForeignChar> FirstForeign() const;

  // 1-based line and column (in characters) of the caret position `pos`.
  struct Place {
    std::size_t line;
    std::size_t column;
  };
  Place PlaceOf(std::size_t pos) const;
  // The caret position at `place`: a line past the last is the last, a
  // column past a line's end is that end.
  std::size_t PosOf(Place place) const;
  std::size_t LineCount() const;

  std::size_t RowCount() const { return rows_.size(); }
  const Row& RowAt(std::size_t row) const { return rows_[row]; }
  // The row a caret at `pos` is shown in.
  std::size_t RowOf(std::size_t pos) const;
  // The last caret position of `row`: a row that a piece follows ends
  // before its last byte boundary, which belongs to the next row.
  std::size_t RowEnd(std::size_t row) const;

  // What is drawn for the character at `pos`.
  ShownChar CharAt(std::size_t pos) const;

  // Caret steps. A line break, one or two bytes, is a single step.
  std::size_t Next(std::size_t pos) const;
  std::size_t Previous(std::size_t pos) const;
  // The nearest caret position at or before `pos`.
  std::size_t Snap(std::size_t pos) const;
  // Word steps, each within one row: a word is a run of ASCII letters,
  // digits and underscores and two-byte characters. The next word's start
  // (past the word and the separators after it), or the start of the word
  // before.
  std::size_t NextWord(std::size_t pos) const;
  std::size_t PreviousWord(std::size_t pos) const;
  std::size_t LineStart(std::size_t pos) const;
  std::size_t LineEnd(std::size_t pos) const;

  // Bytes [from, to).
  struct Span {
    std::size_t from;
    std::size_t to;
  };
  // What a double-click on the character at `pos` selects, within its row:
  // the run of letters and digits, or of Chinese characters, it belongs to;
  // any other character alone; nothing at the row's end.
  Span WordAround(std::size_t pos) const;
  // The line holding `pos` with the line break after it.
  Span LineAround(std::size_t pos) const;
  // The first occurrence of `needle` at or after `from` that starts at a
  // character boundary and holds the same typed characters GBK cannot
  // encode, if any.
  std::optional<std::size_t> Find(const EncodedText& needle, std::size_t from) const;
  // The last such occurrence that starts before `before`.
  std::optional<std::size_t> FindBefore(const EncodedText& needle, std::size_t before) const;

  // [from, to) as bytes with the typed characters GBK cannot encode.
  EncodedText Slice(std::size_t from, std::size_t to) const;

  // The text of [from, to) for the clipboard.
  QString TextOf(std::size_t from, std::size_t to) const;

 private:
  std::size_t LastBoundaryBefore(std::size_t row, std::size_t pos) const;
  bool IsBoundary(std::size_t pos) const;
  // Whether `needle` stands at `at` as Find takes it.
  bool MatchesAt(const EncodedText& needle, std::size_t at) const;
  std::optional<char32_t> ForeignAt(std::size_t pos) const;
  // Whether the character at `pos` (< the text's size) belongs to a word.
  bool InWord(std::size_t pos) const;
  void Recut(std::size_t firstRow, std::size_t lastRow);

  std::string text_;
  std::vector<Row> rows_;
  std::vector<ForeignChar> foreign_;  // sorted by position
};

}  // namespace tessarine
