#include "app/editor/gbk_document.h"

#include <QChar>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "merge/byte_buffer.h"

namespace tessarine {
namespace {

using Row = GbkDocument::Row;

constexpr std::size_t kRoomToType = 4096;

// Cuts text[from, end) into rows. `from` starts a line; `end` is either the end of the text or, when
// `rowKeptAtEnd`, the start of a line that is kept, so that a line break
// ending exactly there opens no row of its own.
//
// A line longer than kLongLineBytes is cut into pieces, each starting at the
// first character boundary kPieceBytes or more after the start of the piece
// before. Boundaries are found by looking back over the run of lead-valued
// bytes before a position, so a long line costs time in proportion to its
// pieces, not to its bytes, and cutting it again after an edit stays fast.
class RowCutter {
 public:
  RowCutter(std::string_view text, std::size_t end, bool rowKeptAtEnd, std::vector<Row>& out)
      : text_(text), end_(end), rowKeptAtEnd_(rowKeptAtEnd), out_(out) {}

  void Cut(std::size_t from) {
    for (std::size_t pos = from;;) {
      const std::size_t lineEnd = NextBreak(pos);
      CutLine(pos, lineEnd);
      if (lineEnd == end_) return;
      const bool crLf = text_[lineEnd] == '\r' && lineEnd + 1 < text_.size() && text_[lineEnd + 1] == '\n';
      pos = lineEnd + (crLf ? 2 : 1);
      if (pos >= end_ && rowKeptAtEnd_) return;
    }
  }

 private:
  // Rows for the line text_[from, to), which holds no line break.
  void CutLine(std::size_t from, std::size_t to) {
    if (to - from <= GbkDocument::kLongLineBytes) {
      out_.push_back({from, static_cast<std::uint32_t>(to - from), false});
      return;
    }
    for (std::size_t piece = from; piece < to;) {
      const std::size_t next = std::min(BoundaryAtOrAfter(piece, piece + GbkDocument::kPieceBytes), to);
      out_.push_back({piece, static_cast<std::uint32_t>(next - piece), piece != from});
      piece = next;
    }
  }

  // The first character boundary at or after `pos`, given the boundary
  // `known` <= pos: an odd run of lead-valued bytes just before `pos` means a
  // character starts before it and takes it.
  std::size_t BoundaryAtOrAfter(std::size_t known, std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    return StartsGbkCharacter(text_, known, pos) ? pos : pos + 1;
  }

  // The first CR or LF in [from, end_) that starts a character (a trail
  // byte of a two-byte character never breaks a line), or end_.
  std::size_t NextBreak(std::size_t from) {
    for (std::size_t pos = from;;) {
      const std::size_t hit = breaks_.Next(pos);
      if (hit == end_ || BoundaryAtOrAfter(from, hit) == hit) return hit;
      pos = hit + 1;
    }
  }

  std::string_view text_;
  std::size_t end_;
  bool rowKeptAtEnd_;
  std::vector<Row>& out_;
  LineBreakScanner breaks_{text_.substr(0, end_)};
};

// What a double-click takes together: a run of one class, or for kNone one
// character alone.
enum class WordClass { kNone, kLettersAndDigits, kChinese };

WordClass ClassOf(const ShownChar& shown) {
  if (shown.kind != ShownChar::Kind::kText) return WordClass::kNone;
  if (QChar::script(shown.code) == QChar::Script_Han) return WordClass::kChinese;
  return QChar::isLetterOrNumber(shown.code) ? WordClass::kLettersAndDigits : WordClass::kNone;
}

}  // namespace

GbkDocument::GbkDocument() { SetBytes({}); }

void GbkDocument::SetBytes(std::string_view bytes) {
  // The one copy of the bytes goes straight into a buffer with room to type
  // in, so that the first keystroke in a large text does not move all of it,
  // or all rows, to a new block.
  std::string text;
  ReserveBytes(text, bytes.size() + bytes.size() / 16 + kRoomToType);
  text.append(bytes);
  text_.swap(text);
  foreign_.clear();
  rows_.clear();
  RowCutter(text_, text_.size(), false, rows_).Cut(0);
  rows_.reserve(rows_.size() + rows_.size() / 16 + kRoomToType);
}

void GbkDocument::Replace(std::size_t from, std::size_t to, std::string_view bytes) {
  // The lines holding the edit are cut again whole, so that the rows are what
  // a fresh load of the same bytes shows (an edit in a long line moves every
  // piece after it), and so is the line before an edit at a line start, since
  // its CR may now meet an LF. The cut ends where the next line starts: the
  // bytes from `to` up to there are whole characters, so the rows after them
  // stay as they are.
  std::size_t firstRow = RowOf(from);
  if (firstRow > 0 && rows_[firstRow].start == from) --firstRow;
  while (rows_[firstRow].continuation) --firstRow;
  std::size_t lastRow = RowOf(to);
  while (lastRow + 1 < rows_.size() && rows_[lastRow + 1].continuation) ++lastRow;

  text_.replace(from, to - from, bytes);
  const std::size_t added = bytes.size();
  const std::size_t removed = to - from;
  for (auto row = rows_.begin() + static_cast<std::ptrdiff_t>(lastRow) + 1; row != rows_.end(); ++row) {
    row->start = row->start + added - removed;
  }
  const auto firstGone = std::lower_bound(foreign_.begin(), foreign_.end(), from,
                                          [](const ForeignChar& c, std::size_t pos) { return c.pos < pos; });
  const auto lastGone = std::find_if(firstGone, foreign_.end(), [to](const ForeignChar& c) { return c.pos >= to; });
  for (auto c = foreign_.erase(firstGone, lastGone); c != foreign_.end(); ++c) c->pos = c->pos + added - removed;

  Recut(firstRow, lastRow);
}

void GbkDocument::Replace(std::size_t from, std::size_t to, const EncodedText& text) {
  Replace(from, to, text.bytes);
  auto at = std::lower_bound(foreign_.begin(), foreign_.end(), from,
                             [](const ForeignChar& c, std::size_t pos) { return c.pos < pos; });
  for (const ForeignChar& c : text.foreign) at = foreign_.insert(at, {from + c.pos, c.code}) + 1;
}

void GbkDocument::Recut(std::size_t firstRow, std::size_t lastRow) {
  const bool rowKeptAfter = lastRow + 1 < rows_.size();
  const std::size_t end = rowKeptAfter ? rows_[lastRow + 1].start : text_.size();
  std::vector<Row> cut;
  RowCutter(text_, end, rowKeptAfter, cut).Cut(rows_[firstRow].start);

  const auto first = rows_.begin() + static_cast<std::ptrdiff_t>(firstRow);
  const std::size_t replaced = lastRow - firstRow + 1;
  const std::size_t common = std::min(replaced, cut.size());
  std::copy(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(common), first);
  if (cut.size() < replaced) {
    rows_.erase(first + static_cast<std::ptrdiff_t>(common), first + static_cast<std::ptrdiff_t>(replaced));
  } else {
    rows_.insert(first + static_cast<std::ptrdiff_t>(replaced), cut.begin() + static_cast<std::ptrdiff_t>(common),
                 cut.end());
  }
}

std::size_t GbkDocument::RowOf(std::size_t pos) const {
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), pos,
                                      [](std::size_t p, const Row& row) { return p < row.start; });
  return static_cast<std::size_t>(after - rows_.begin()) - 1;
}

std::size_t GbkDocument::RowEnd(std::size_t row) const {
  const Row& r = rows_[row];
  const bool pieceFollows = row + 1 < rows_.size() && rows_[row + 1].continuation;
  return pieceFollows ? LastBoundaryBefore(row, r.start + r.length) : r.start + r.length;
}

std::size_t GbkDocument::LastBoundaryBefore(std::size_t row, std::size_t pos) const {
  std::size_t boundary = rows_[row].start;
  for (std::size_t p = boundary; p < pos; p += GbkCharLength(text_, p)) boundary = p;
  return boundary;
}

std::optional<char32_t> GbkDocument::ForeignAt(std::size_t pos) const {
  const auto at = std::lower_bound(foreign_.begin(), foreign_.end(), pos,
                                   [](const ForeignChar& c, std::size_t p) { return c.pos < p; });
  if (at == foreign_.end() || at->pos != pos) return std::nullopt;
  return at->code;
}

ShownChar GbkDocument::CharAt(std::size_t pos) const {
  ShownChar shown = ShowGbkChar(text_, pos);
  if (text_[pos] == '?' && !foreign_.empty()) {
    if (const auto code = ForeignAt(pos)) shown.code = *code;
  }
  return shown;
}

std::size_t GbkDocument::Next(std::size_t pos) const {
  const std::size_t row = RowOf(pos);
  const Row& r = rows_[row];
  if (pos < r.start + r.length) return pos + GbkCharLength(text_, pos);
  return row + 1 < rows_.size() ? rows_[row + 1].start : pos;
}

std::size_t GbkDocument::Previous(std::size_t pos) const {
  if (pos == 0) return 0;
  const std::size_t row = RowOf(pos);
  const Row& r = rows_[row];
  if (pos > r.start) return LastBoundaryBefore(row, pos);
  if (r.continuation) return LastBoundaryBefore(row - 1, pos);
  return rows_[row - 1].start + rows_[row - 1].length;
}

std::size_t GbkDocument::Snap(std::size_t pos) const {
  const std::size_t row = RowOf(pos);
  const Row& r = rows_[row];
  if (pos >= r.start + r.length) return r.start + r.length;
  std::size_t boundary = r.start;
  for (std::size_t next; (next = boundary + GbkCharLength(text_, boundary)) <= pos;) boundary = next;
  return boundary;
}

std::size_t GbkDocument::LineStart(std::size_t pos) const {
  std::size_t row = RowOf(pos);
  while (rows_[row].continuation) --row;
  return rows_[row].start;
}

bool GbkDocument::InWord(std::size_t pos) const {
  const auto byte = static_cast<unsigned char>(text_[pos]);
  return GbkCharLength(text_, pos) == 2 || std::isalnum(byte) || byte == '_';
}

std::size_t GbkDocument::NextWord(std::size_t pos) const {
  const Row& r = rows_[RowOf(pos)];
  const std::size_t end = r.start + r.length;
  if (pos >= end) return Next(pos);  // at the row's end: on to the next row
  // Within the row, so that no step walks a whole long line.
  while (pos < end && InWord(pos)) pos += GbkCharLength(text_, pos);
  while (pos < end && !InWord(pos)) pos += GbkCharLength(text_, pos);
  return pos;
}

std::size_t GbkDocument::PreviousWord(std::size_t pos) const {
  if (pos == 0) return 0;
  std::size_t row = RowOf(pos);
  if (pos == rows_[row].start) {  // the step back crosses into the row before
    pos = Previous(pos);
    row = RowOf(pos);
  }
  // Stepping back one character at a time would decode the row again for
  // each step; one forward walk finds all the character starts before `pos`.
  std::vector<std::size_t> starts;
  for (std::size_t at = rows_[row].start; at < pos; at += GbkCharLength(text_, at)) starts.push_back(at);
  std::size_t i = starts.size();
  while (i > 0 && !InWord(starts[i - 1])) --i;
  while (i > 0 && InWord(starts[i - 1])) --i;
  return i < starts.size() ? starts[i] : pos;
}

std::size_t GbkDocument::LineEnd(std::size_t pos) const {
  std::size_t row = RowOf(pos);
  while (row + 1 < rows_.size() && rows_[row + 1].continuation) ++row;
  return rows_[row].start + rows_[row].length;
}

GbkDocument::Span GbkDocument::WordAround(std::size_t pos) const {
  const Row& r = rows_[RowOf(pos)];
  const std::size_t end = r.start + r.length;
  if (pos >= end) return {pos, pos};
  // One forward walk from the row start, since characters cannot be told
  // apart walking back.
  std::size_t runStart = r.start;
  WordClass runClass = WordClass::kNone;
  bool holdsPos = false;
  for (std::size_t at = r.start; at < end;) {
    const ShownChar shown = CharAt(at);
    const WordClass cls = ClassOf(shown);
    if (cls != runClass || cls == WordClass::kNone) {
      if (holdsPos) return {runStart, at};
      runStart = at;
      runClass = cls;
    }
    at += shown.length;
    holdsPos = at > pos;
  }
  return {runStart, end};
}

GbkDocument::Span GbkDocument::LineAround(std::size_t pos) const {
  return {LineStart(pos), Next(LineEnd(pos))};
}

bool GbkDocument::IsBoundary(std::size_t pos) const {
  // A row starts at a boundary, and so does the byte after any byte that
  // leads no pair: the lead-valued bytes after it pair up.
  const std::size_t rowStart = rows_[RowOf(pos)].start;
  std::size_t run = 0;
  while (pos - run > rowStart && IsGbkLeadByte(static_cast<unsigned char>(text_[pos - run - 1]))) ++run;
  return run % 2 == 0;
}

bool GbkDocument::MatchesAt(const EncodedText& needle, std::size_t at) const {
  const EncodedText found = Slice(at, at + needle.bytes.size());
  return IsBoundary(at) &&
         std::equal(found.foreign.begin(), found.foreign.end(), needle.foreign.begin(), needle.foreign.end(),
                    [](const ForeignChar& a, const ForeignChar& b) { return a.pos == b.pos && a.code == b.code; });
}

std::optional<std::size_t> GbkDocument::Find(const EncodedText& needle, std::size_t from) const {
  if (needle.bytes.empty()) return std::nullopt;
  for (std::size_t at = text_.find(needle.bytes, from); at != std::string::npos;
       at = text_.find(needle.bytes, at + 1)) {
    if (MatchesAt(needle, at)) return at;
  }
  return std::nullopt;
}

std::optional<std::size_t> GbkDocument::FindBefore(const EncodedText& needle, std::size_t before) const {
  if (needle.bytes.empty() || before == 0) return std::nullopt;
  for (std::size_t at = text_.rfind(needle.bytes, before - 1); at != std::string::npos;
       at = at == 0 ? std::string::npos : text_.rfind(needle.bytes, at - 1)) {
    if (MatchesAt(needle, at)) return at;
  }
  return std::nullopt;
}

std::optional<ForeignChar> GbkDocument::FirstForeign() const {
  if (foreign_.empty()) return std::nullopt;
  return foreign_.front();
}

GbkDocument::Place GbkDocument::PlaceOf(std::size_t pos) const {
  const std::size_t row = RowOf(pos);
  const auto lineStarts = std::count_if(rows_.begin() + 1, rows_.begin() + static_cast<std::ptrdiff_t>(row) + 1,
                                        [](const Row& r) { return !r.continuation; });
  std::size_t column = 1;
  for (std::size_t p = LineStart(pos); p < pos; p += GbkCharLength(text_, p)) ++column;
  return {static_cast<std::size_t>(lineStarts) + 1, column};
}

std::size_t GbkDocument::LineCount() const {
  return static_cast<std::size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.continuation; }));
}

std::size_t GbkDocument::PosOf(Place place) const {
  std::size_t lineStart = 0;
  std::size_t line = 0;
  for (const Row& r : rows_) {
    if (r.continuation) continue;
    lineStart = r.start;
    if (++line >= place.line) break;
  }
  const std::size_t end = LineEnd(lineStart);
  std::size_t pos = lineStart;
  for (std::size_t column = 1; column < place.column && pos < end; ++column) pos += GbkCharLength(text_, pos);
  return pos;
}

EncodedText GbkDocument::Slice(std::size_t from, std::size_t to) const {
  EncodedText slice{text_.substr(from, to - from), {}};
  for (auto c = std::lower_bound(foreign_.begin(), foreign_.end(), from,
                                 [](const ForeignChar& c, std::size_t pos) { return c.pos < pos; });
       c != foreign_.end() && c->pos < to; ++c) {
    slice.foreign.push_back({c->pos - from, c->code});
  }
  return slice;
}

QString GbkDocument::TextOf(std::size_t from, std::size_t to) const {
  QString text;
  for (std::size_t pos = from; pos < to;) {
    const ShownChar shown = CharAt(pos);
    text.append(QString::fromUcs4(&shown.code, 1));
    pos += shown.length;
  }
  return text;
}

}  // namespace tessarine
