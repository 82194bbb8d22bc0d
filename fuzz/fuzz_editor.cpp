// The editor's text model: whatever bytes it is given and whatever edits
// follow, it holds exactly the bytes a plain string would, its rows cut the
// text into lines at the line breaks only, and every row starts on a
// character boundary. A character shown as text encodes back to its bytes,
// so what the editor shows is what it saves.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/editor/gbk_document.h"
#include "fuzz/check.h"

using namespace tessarine;

namespace {

// The lines of `text` as the character cut gives them, one character at a
// time: [start, end) of each line, line breaks excluded.
std::vector<std::pair<std::size_t, std::size_t>> Lines(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> lines{{0, 0}};
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\r' || text[pos] == '\n') {
      lines.back().second = pos;
      pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
      lines.push_back({pos, 0});
    } else {
      pos += GbkCharLength(text, pos);
    }
  }
  lines.back().second = text.size();
  return lines;
}

void CheckRows(const GbkDocument& document, const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  for (std::size_t row = 0; row < document.RowCount(); ++row) {
    const GbkDocument::Row& r = document.RowAt(row);
    fuzz::ExpectTrue(document.Snap(r.start) == r.start, "a row starts on a character boundary", text);
    if (r.continuation && !lines.empty()) {
      fuzz::ExpectTrue(lines.back().second == r.start, "a piece follows on from the row before", text);
      lines.back().second = r.start + r.length;
    } else {
      lines.push_back({r.start, r.start + r.length});
    }
  }
  fuzz::ExpectTrue(lines == Lines(text), "rows cut the text into its lines", text);
  GbkDocument fresh;
  fresh.SetBytes(text);
  bool sameRows = fresh.RowCount() == document.RowCount();
  for (std::size_t row = 0; sameRows && row < document.RowCount(); ++row) {
    const GbkDocument::Row& a = document.RowAt(row);
    const GbkDocument::Row& b = fresh.RowAt(row);
    sameRows = a.start == b.start && a.length == b.length && a.continuation == b.continuation;
  }
  fuzz::ExpectTrue(sameRows, "rows are what a fresh load of the same bytes shows", text);
}

void CheckShownCharsEncodeBack(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const ShownChar shown = ShowGbkChar(text, pos);
    if (shown.kind == ShownChar::Kind::kText && text[pos] != '\r' && text[pos] != '\n') {
      char32_t code = shown.code;
      const EncodedText encoded = EncodeGbk(QString::fromUcs4(&code, 1));
      fuzz::ExpectSame("a shown character encodes back to its bytes", encoded.bytes, text.substr(pos, shown.length));
    }
    pos += shown.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string text = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
  GbkDocument document;
  document.SetBytes(text);
  fuzz::ExpectSame("bytes set", document.Text(), text);
  CheckRows(document, text);
  CheckShownCharsEncodeBack(text);

  // Edits as typing and pasting make them: whole characters replaced by the
  // bytes of whole characters.
  while (input.remaining_bytes() > 0) {
    const std::size_t from = document.Snap(input.ConsumeIntegralInRange<std::size_t>(0, text.size()));
    std::size_t to = from;
    for (int steps = input.ConsumeIntegralInRange(0, 3); steps > 0; --steps) to = document.Next(to);
    std::string inserted = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    std::size_t whole = 0;  // a lone lead byte at the end would take the next character's first byte
    while (whole < inserted.size() && whole + GbkCharLength(inserted, whole) <= inserted.size() &&
           !(whole + 1 == inserted.size() && IsGbkLeadByte(static_cast<unsigned char>(inserted[whole])))) {
      whole += GbkCharLength(inserted, whole);
    }
    inserted.resize(whole);
    if (input.ConsumeBool()) inserted = std::string(GbkDocument::kLongLineBytes, 'x');
    document.Replace(from, to, inserted);
    text.replace(from, to - from, inserted);
    fuzz::ExpectSame("bytes after an edit", document.Text(), text);
    CheckRows(document, text);
    // The edit's start need not be a boundary any more: a lone lead byte at
    // the end of the text takes the first inserted byte as its trail.
    const std::size_t at = document.Snap(from);
    const std::size_t next = document.NextWord(at);
    const std::size_t previous = document.PreviousWord(at);
    fuzz::ExpectTrue(next >= at && document.Snap(next) == next, "a word step forward lands on a boundary", text);
    fuzz::ExpectTrue(previous <= at && document.Snap(previous) == previous,
                     "a word step back lands on a boundary", text);
  }
  return 0;
}
