#include "merge/readers.h"

#include <algorithm>
#include <cstring>

#include "merge/byte_buffer.h"
#include "merge/file_io.h"
#include "merge/local_path.h"
#include "merge/messages.h"

namespace tessarine {

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Whether `at` begins a character when `from` does: the bytes in between are
// cut into characters by the lead-byte rule. Only the run of lead-valued bytes
// just before `at` decides, since any other byte ends a character.
bool StartsCharacter(const unsigned char* from, const unsigned char* at) {
  std::size_t run = 0;
  while (at - run > from && IsLeadByte(at[-1 - static_cast<std::ptrdiff_t>(run)])) ++run;
  return run % 2 == 0;
}

// Finds CR and LF bytes in order. Each byte is searched for with memchr and
// its next position kept, so the text is scanned once for each.
class LineBreakScanner {
 public:
  LineBreakScanner(const unsigned char* begin, const unsigned char* end)
      : end_(end), nextCr_(Search('\r', begin)), nextLf_(Search('\n', begin)) {}

  // The first CR or LF at or after `from`, or the end.
  const unsigned char* Next(const unsigned char* from) {
    if (nextCr_ < from) nextCr_ = Search('\r', from);
    if (nextLf_ < from) nextLf_ = Search('\n', from);
    return std::min(nextCr_, nextLf_);
  }

 private:
  const unsigned char* Search(unsigned char byte, const unsigned char* from) const {
    const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end_ - from));
    return hit ? static_cast<const unsigned char*>(hit) : end_;
  }

  const unsigned char* end_;
  const unsigned char* nextCr_;
  const unsigned char* nextLf_;
};

}  // namespace

void LineBreakConverter::Feed(std::string_view bytes, std::string& out) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  if (at == end) return;
  if (afterCr_ && *at == '\n') ++at;
  afterCr_ = false;
  if (trailPending_) {
    trailPending_ = false;
    if (at != end) out += static_cast<char>(*at++);
  }
  const unsigned char* copied = at;     // everything before this is in `out`
  const unsigned char* charStart = at;  // a known character boundary
  LineBreakScanner scanner(at, end);
  while ((at = scanner.Next(at)) != end) {
    if (!StartsCharacter(charStart, at)) {  // the trail byte of a GBK pair
      charStart = ++at;
      continue;
    }
    out.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(at - copied));
    out += "\r\n";
    if (at[0] == '\r' && at + 1 == end) afterCr_ = true;
    at += (at[0] == '\r' && at + 1 != end && at[1] == '\n') ? 2 : 1;
    copied = charStart = at;
  }
  out.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(end - copied));
  trailPending_ = charStart < end && IsLeadByte(end[-1]) && StartsCharacter(charStart, end - 1);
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
  std::string text = ConvertLineBreaks(ReadWholeFile(path));
  if (text.size() > capacity) {
    throw FileError("Text exceeds memo capacity: " + ShownPath(path));
  }
  return text;
}

bool ReadFile(const std::string& path, MessageSink& messages, std::string& text) {
  try {
    ReadWholeFile(path, text);
    LineJoiner().JoinInPlace(text, 0);
    return true;
  } catch (const std::exception& e) {
    messages.ShowInformation(kNoFileOpened, path, e.what());
    return false;
  }
}

}  // namespace tessarine
