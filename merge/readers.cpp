/*
 * Both reads load the whole file and then settle its line breaks: the editor load builds a second
 * string, since breaks can grow, while the joined read only drops bytes and works in its own
 * buffer. The converter and the joiner carry flags from one piece to the next. One object
 * therefore serves one file, its pieces fed in order.
 */
#include "merge/readers.h"

#include <algorithm>
#include <cstring>

#include "merge/byte_buffer.h"
#include "merge/byte_rules.h"
#include "files/read.h"
#include "files/replace.h"

namespace tessarine {

void LineBreakConverter::Feed(std::string_view bytes, std::string& out) {
  std::size_t at = 0;
  const std::size_t end = bytes.size();
  if (at == end) return;
  // The CR that ended the last piece already gave a CR LF: "a\r" and then "\nb" append "a\r\n" and
  // then "b".
  if (afterCr_ && bytes[at] == '\n') ++at;
  afterCr_ = false;
  if (trailPending_) {
    trailPending_ = false;
    if (at != end) out += bytes[at++];
  }
  std::size_t copied = at;     // everything before this is in `out`
  std::size_t charStart = at;  // a known character boundary
  LineBreakScanner scanner(bytes);
  while ((at = scanner.Next(at)) != end) {
    // In 0x81 0x0A the 0x0A is a trail byte: it stays in the run that starts at `copied`, and the
    // next character begins after it.
    if (!StartsGbkCharacter(bytes, charStart, at)) {  // the trail byte of a GBK pair
      charStart = ++at;
      continue;
    }
    out.append(bytes.substr(copied, at - copied));
    out += "\r\n";
    if (bytes[at] == '\r' && at + 1 == end) afterCr_ = true;
    at += (bytes[at] == '\r' && at + 1 != end && bytes[at + 1] == '\n') ? 2 : 1;
    copied = charStart = at;
  }
  out.append(bytes.substr(copied));
  // A piece ending in 0x81 0x81 ends with a whole pair, so the last byte must itself start a
  // character to leave a trail byte pending.
  trailPending_ = charStart < end && IsGbkLeadByte(bytes[end - 1]) && StartsGbkCharacter(bytes, charStart, end - 1);
}

std::string ConvertLineBreaks(std::string_view bytes) {
  std::string out;
  ReserveBytes(out, bytes.size() + bytes.size() / 16);
  LineBreakConverter().Feed(bytes, out);
  return out;
}

template <typename Keep>
void LineJoiner::Join(std::string_view piece, Keep&& keep) {
  if (ended_ || piece.empty()) return;
  if (const std::size_t stop = piece.find('\x1A'); stop != std::string_view::npos) {
    ended_ = true;
    piece = piece.substr(0, stop);
  }
  std::size_t at = 0;
  if (afterCr_ && !piece.empty() && piece[0] == '\n') ++at;
  afterCr_ = false;
  for (std::size_t cr; (cr = piece.find('\r', at)) != std::string_view::npos;) {
    keep(at, cr - at);
    at = cr + 1;
    // Whether an LF follows is known only when the next piece comes.
    if (at == piece.size()) {
      afterCr_ = true;
      return;
    }
    if (piece[at] == '\n') ++at;
  }
  keep(at, piece.size() - at);
}

void LineJoiner::Feed(std::string_view bytes, std::string& out) {
  Join(bytes, [&](std::size_t at, std::size_t length) { out.append(bytes.data() + at, length); });
}

void LineJoiner::JoinInPlace(std::string& text, std::size_t from) {
  // Copies the kept runs down over the dropped bytes.
  std::size_t kept = from;
  // Writes never pass reads, so only bytes already handled are overwritten; the resize waits
  // because Join still views `text`.
  Join(std::string_view(text).substr(from), [&](std::size_t at, std::size_t length) {
    std::memmove(&text[kept], &text[from + at], length);
    kept += length;
  });
  text.resize(kept);
}

std::string JoinLines(std::string_view bytes) {
  std::string text = CopyBytes(bytes);
  LineJoiner().JoinInPlace(text, 0);
  return text;
}

std::string LoadForEditor(const std::string& path, std::uint64_t capacity) {
  std::string bytes;
  // The load makes a text at least as long as the file.
  ReadWholeFile(path, bytes, capacity);
  std::string text = ConvertLineBreaks(bytes);
  // A lone break grows by one byte: `capacity` bytes with one lone LF come out one over.
  if (text.size() > capacity) {
    throw FileError(FileFault{.operation = FileOperation::kRead, .path = path, .problem = FileProblem::kTooLarge, .limit = capacity});
  }
  return text;
}

void ReadFile(const std::string& path, std::string& text) {
  ReadWholeFile(path, text);
  LineJoiner().JoinInPlace(text, 0);
}

}  // namespace tessarine
