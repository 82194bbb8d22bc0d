/*
 * Checks the document's rows, caret steps, word and line spans, search and line-and-column places
 * on GBK bytes. The row tests rebuild lines from the document's rows and compare them with a plain
 * scan of the same text. The random test makes each edit both in the document and in a string,
 * then holds the document against the string, the scan and a freshly loaded document. The other
 * tests mostly run tables of small texts whose offsets can be counted by hand.
 */
#include "app/editor/gbk_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <tuple>
#include <utility>

namespace tessarine {
namespace {

// A line as its first byte's offset and its length in bytes, without the line break.
struct Line {
  std::size_t start;
  std::size_t length;
  bool operator==(const Line& other) const { return start == other.start && length == other.length; }
};

// Lines as the cut rule gives them, one character at a time.
std::vector<Line> ReferenceLines(const std::string& text) {
  // Starts with one line, so an empty text has a single empty line, and a text ending in a break
  // has an empty last line.
  std::vector<Line> lines{{0, 0}};
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\r' || text[pos] == '\n') {
      lines.back().length = pos - lines.back().start;
      // CR LF is one break of two bytes, while a lone CR or LF is a break of one. "\n\r" is
      // therefore two breaks with an empty line between. At the last byte compare sees only that
      // byte, so nothing past the end is read.
      pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
      lines.push_back({pos, 0});
    } else {
      // Steps a whole character, so a CR or LF that is the second byte of a character is not taken
      // for a break.
      pos += GbkCharLength(text, pos);
    }
  }
  lines.back().length = text.size() - lines.back().start;
  return lines;
}

// The rows as (start, length, continuation), for comparing two documents.
std::vector<std::tuple<std::size_t, std::uint32_t, bool>> Rows(const GbkDocument& document) {
  std::vector<std::tuple<std::size_t, std::uint32_t, bool>> rows;
  for (std::size_t row = 0; row < document.RowCount(); ++row) {
    const GbkDocument::Row& r = document.RowAt(row);
    rows.emplace_back(r.start, r.length, r.continuation);
  }
  return rows;
}

// Puts a long line's pieces together again by adding each continuation row's length to the line
// before it. The first row must not be a continuation, as there would be no line to add it to.
std::vector<Line> DocumentLines(const GbkDocument& document) {
  std::vector<Line> lines;
  for (std::size_t row = 0; row < document.RowCount(); ++row) {
    const GbkDocument::Row& r = document.RowAt(row);
    if (r.continuation) {
      lines.back().length += r.length;
    } else {
      lines.push_back({r.start, r.length});
    }
  }
  return lines;
}

TEST(GbkTable, EncodesTypedText) {
  struct Case {
    const char* name;
    QString text;
    std::string bytes;
    std::size_t foreignAt;  // npos: every character encodes
  };
  constexpr auto kNone = std::string::npos;
  const Case cases[] = {
      {"ASCII", "<a>1</a>", "<a>1</a>", kNone},
      {"Chinese", QString::fromUtf8("中文"), "\xD6\xD0\xCE\xC4", kNone},
      {"LF becomes CR LF", "a\nb", "a\r\nb", kNone},
      {"lone CR becomes CR LF", "a\rb", "a\r\nb", kNone},
      {"CR LF stays", "a\r\nb", "a\r\nb", kNone},
      {"euro sign", QString::fromUtf8("€"), "\x80", kNone},
      {"emoji", QString::fromUtf8("x😀"), "x?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodedText encoded = EncodeGbk(c.text);
    EXPECT_EQ(encoded.bytes, c.bytes);
    if (c.foreignAt == kNone) {
      EXPECT_TRUE(encoded.foreign.empty());
    } else {
      // The emoji in "x😀" becomes the '?' at 1, and its entry in `foreign` is what tells it from a
      // typed '?'.
      ASSERT_EQ(encoded.foreign.size(), 1u);
      EXPECT_EQ(encoded.foreign[0].pos, c.foreignAt);
    }
  }
}

TEST(GbkDocument, OnlyLongLinesAreShownInPieces) {
  struct Case {
    const char* name;
    std::string line;
    bool pieces;
  };
  const Case cases[] = {
      {"short", std::string(100, 'a'), false},
      {"at the limit", std::string(GbkDocument::kLongLineBytes, 'a'), false},
      {"long ASCII", std::string(GbkDocument::kLongLineBytes + 1, 'a'), true},
      {"long Chinese", std::string(GbkDocument::kLongLineBytes * 2, '\xD6'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GbkDocument document;
    document.SetBytes(c.line + "\r\nend");
    // The text has two lines, so it has exactly two rows unless the first line is split.
    EXPECT_EQ(document.RowCount() > 2, c.pieces);
    EXPECT_EQ(DocumentLines(document), ReferenceLines(document.Text()));
    // Row 0 is left out because an unsplit line may be as long as kLongLineBytes. The one byte
    // over a piece's size leaves room for a two-byte character at its end.
    for (std::size_t row = 1; row < document.RowCount(); ++row) {
      EXPECT_LE(document.RowAt(row).length, GbkDocument::kPieceBytes + 1) << "row " << row;
    }
  }
}

TEST(GbkDocument, RandomEditsKeepRowsOnLines) {
  // Whole characters only, as typing and pasting insert them.
  const std::string units[] = {"a", "<", "\xD6\xD0", "\x81\x30", "\x80", "\xFF", std::string(1, '\0'), "\r\n", "\r", "\n"};
  // Counts the units before "\r\n", so a new unit without a break goes ahead of that one and
  // raises this number.
  constexpr std::size_t kUnitsWithoutBreaks = 7;
  struct Case {
    const char* name;
    std::size_t units;
    std::size_t unitsWithoutBreaks;  // at the start
  };
  // The second text opens with 20000 units free of breaks, so its first line is at least 20000
  // bytes long.
  const Case cases[] = {{"short lines", 3000, 0}, {"a long line", 22000, 20000}};
  std::mt19937 random(20240611);
  // Gives an index from 0 to count - 1, so count must not be 0. The fixed seed above lets a
  // failing step be met again.
  const auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.units; ++i) text += units[pick(i < c.unitsWithoutBreaks ? kUnitsWithoutBreaks : std::size(units))];
    GbkDocument document;
    document.SetBytes(text);
    for (int step = 0; step < 1500; ++step) {
      SCOPED_TRACE(testing::Message() << c.name << ", step " << step);
      // A random offset may fall inside a character or a CR LF, so it is snapped to a place where
      // an edit may start. The + 1 lets the end of the text be picked too.
      const std::size_t a = document.Snap(pick(text.size() + 1));
      std::size_t b = a;
      for (std::size_t n = pick(4); n > 0; --n) b = document.Next(b);
      std::string inserted;
      for (std::size_t n = pick(4); n > 0; --n) inserted += units[pick(std::size(units))];
      // Every hundredth step inserts a run as long as the limit, so lines also grow past it by
      // editing and not only by loading.
      if (step % 100 == 99) inserted = std::string(GbkDocument::kLongLineBytes, 'x');
      document.Replace(a, b, inserted);
      text.replace(a, b - a, inserted);
      ASSERT_EQ(document.Text(), text);
      ASSERT_EQ(DocumentLines(document), ReferenceLines(text));
      GbkDocument fresh;
      fresh.SetBytes(text);
      // Rows must depend on the text alone: splitting or joining lines by edits has to leave the
      // same pieces as loading the result.
      ASSERT_EQ(Rows(document), Rows(fresh)) << "rows as a fresh load shows them";
      for (std::size_t row = 0; row < document.RowCount(); ++row) {
        const GbkDocument::Row& r = document.RowAt(row);
        ASSERT_EQ(document.Snap(r.start), r.start) << "row " << row;
        ASSERT_LE(r.length, GbkDocument::kLongLineBytes + 1) << "row " << row;
        // Only a row that begins a line may be empty; an empty continuation would be a piece of
        // nothing.
        ASSERT_TRUE(r.length > 0 || !r.continuation) << "row " << row;
      }
    }
  }
}

TEST(GbkDocument, CaretStepsOverWholeCharactersAndBreaks) {
  GbkDocument document;
  document.SetBytes("a\xD6\xD0\r\n\x81\r\nb\x81");
  // The bytes are a, a pair at 1, CR LF at 3, 0x81 at 5, CR at 6, LF at 7, b at 8 and 0x81 at 9.
  // The step from 5 to 7 takes the CR as the second byte after 0x81, which leaves the LF a break
  // of its own. The last 0x81 has nothing after it and is a step of one byte.
  const std::vector<std::size_t> stops = {0, 1, 3, 5, 7, 8, 9, 10};
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    EXPECT_EQ(document.Next(stops[i]), stops[i + 1]) << "from " << stops[i];
    EXPECT_EQ(document.Previous(stops[i + 1]), stops[i]) << "from " << stops[i + 1];
  }
}

TEST(GbkDocument, WordAroundIsARunOfOneKind) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t at;
    std::string word;
  };
  // `at` is a byte offset: in the first case 15 is the "1", and the word reaches back to the "A"
  // at 14. Where `at` is on a line break the span is empty.
  const Case cases[] = {
      {"letters and digits", "<Record FPDM=\"A1b2\"/>", 15, "A1b2"},
      {"at its first letter", "<Record FPDM=\"A1b2\"/>", 1, "Record"},
      {"Chinese apart from letters", "ab\xC3\xFB\xB3\xC6" "cd", 4, "\xC3\xFB\xB3\xC6"},
      {"letters apart from Chinese", "ab\xC3\xFB\xB3\xC6" "cd", 1, "ab"},
      {"Chinese punctuation stands alone", "\xC3\xFB\xA3\xAC\xB3\xC6", 2, "\xA3\xAC"},
      {"full-width letters are letters", "\xA3\xC1\xA3\xC2=", 0, "\xA3\xC1\xA3\xC2"},
      {"an underscore stands alone", "ab_cd", 2, "_"},
      {"a blank stands alone", "ab  cd", 2, " "},
      {"bytes with no character stand alone", "a\x81\x30" "b", 1, "\x81\x30"},
      {"within its line", "ab\r\ncd", 4, "cd"},
      {"nothing at the line's end", "ab\r\ncd", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GbkDocument document;
    document.SetBytes(c.text);
    const GbkDocument::Span span = document.WordAround(c.at);
    EXPECT_EQ(c.text.substr(span.from, span.to - span.from), c.word);
  }
}

TEST(GbkDocument, LineAroundHoldsItsLineBreak) {
  GbkDocument document;
  document.SetBytes("one\r\ntwo\n\r\nlast");
  // Line "one" holds 0 to 4 and "two" 5 to 8 with its LF. The CR LF at 9 is then an empty line
  // that consists of its break, and the last line has none.
  const std::pair<std::size_t, std::string> cases[] = {{1, "one\r\n"}, {5, "two\n"}, {9, "\r\n"}, {13, "last"}};
  for (const auto& [at, line] : cases) {
    const GbkDocument::Span span = document.LineAround(at);
    EXPECT_EQ(document.Text().substr(span.from, span.to - span.from), line) << "at " << at;
  }
}

// Forwards, the first at or after `from`; backwards, the last that starts
// before it.
TEST(GbkDocument, FindStartsAtCharactersEitherWay) {
  struct Case {
    const char* name;
    std::string text;
    QString needle;
    std::size_t from;
    bool backwards;
    std::optional<std::size_t> found;
  };
  // In B0 41 20 41 the byte at 1 equals "A" but belongs to a pair, so the match is the one at 3.
  // In the case "a pair", 2 lies inside the first pair, and the search goes on to the one at 3.
  const Case cases[] = {
      {"first at or after", "ab ab ab", "ab", 1, false, 3},
      {"none after", "ab ab", "ab", 4, false, std::nullopt},
      {"not in a pair's trail byte", "\xB0\x41" " A", "A", 0, false, 3},
      {"after a run of pairs", "\xB0\xB0\xB0\xB0" "A", "A", 0, false, 4},
      {"a pair", "x\xD6\xD0\xD6\xD0", QString::fromUtf8("中"), 2, false, 3},
      {"across a line break", "a\r\nb", "a\r\nb", 0, false, 0},
      {"a typed '?' is no character GBK cannot hold", "?x", QString::fromUtf8("😀"), 0, false, std::nullopt},
      {"empty", "ab", "", 0, false, std::nullopt},
      {"last before", "ab ab ab", "ab", 6, true, 3},
      {"one starting just before", "ab ab", "ab", 4, true, 3},
      {"none before", "ab ab", "ab", 0, true, std::nullopt},
      {"backwards to the start", "ab", "ab", 1, true, 0},
      {"backwards, not in a pair's trail byte", "A \xB0\x41", "A", 4, true, 0},
      {"backwards, empty", "ab", "", 2, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GbkDocument document;
    document.SetBytes(c.text);
    const EncodedText needle = EncodeGbk(c.needle);
    EXPECT_EQ(c.backwards ? document.FindBefore(needle, c.from) : document.Find(needle, c.from), c.found);
  }
}

TEST(GbkDocument, FindMatchesTypedCharactersGbkCannotHold) {
  GbkDocument document;
  document.SetBytes("a?b");
  document.Replace(3, 3, EncodeGbk(QString::fromUtf8("😀")));
  // The bytes are now "a?b?", but only the '?' at 3 stands for the emoji. A search must compare
  // the characters behind the '?' too: the emoji skips 1, and a plain '?' sought from 2 finds
  // nothing.
  EXPECT_EQ(document.Find(EncodeGbk(QString::fromUtf8("😀")), 0), std::optional<std::size_t>(3));
  EXPECT_EQ(document.Find(EncodeGbk("?"), 0), std::optional<std::size_t>(1));
  EXPECT_EQ(document.Find(EncodeGbk("?"), 2), std::nullopt);
}

TEST(GbkDocument, PlacesAndPositionsAgree) {
  GbkDocument document;
  const std::string longLine(GbkDocument::kLongLineBytes * 2, 'x');
  document.SetBytes("ab\r\n\xD6\xD0z\r\n" + longLine + "\r\n");
  EXPECT_EQ(document.LineCount(), 4u);
  // Every position of the short lines, and some of the long one.
  for (std::size_t pos = 0; pos <= document.Text().size(); pos += pos < 12 ? 1 : 997) {
    // Offset 5 is inside the pair at 4, so positions are snapped before the round trip, which is
    // asked only of places the caret can stand.
    const std::size_t snapped = document.Snap(pos);
    ASSERT_EQ(document.PosOf(document.PlaceOf(snapped)), snapped) << "at " << snapped;
  }
  const std::pair<GbkDocument::Place, std::size_t> clamped[] = {
      {{2, 9}, 7}, {{9, 1}, document.Text().size()}, {{0, 0}, 0}};
  for (const auto& [place, pos] : clamped) {
    EXPECT_EQ(document.PosOf(place), pos) << place.line << ":" << place.column;
  }
}

}  // namespace
}  // namespace tessarine
