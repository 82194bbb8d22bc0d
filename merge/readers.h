// The two ways a declaration file is read. The same file gives different
// texts: the editor load keeps every line, made CR LF; ReadFile joins them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace tessarine {

// The largest text the editor takes from a file.
inline constexpr std::uint64_t kEditorCapacity = std::uint64_t{1} << 31;

// CR LF, a lone CR and a lone LF all become CR LF. A GBK lead byte
// (0x81..0xFE) is copied together with the byte after it, which is then never
// taken for a line break.
std::string ConvertLineBreaks(std::string_view bytes);

// ConvertLineBreaks for bytes that arrive in pieces: feeding a file's bytes
// in any pieces appends to `out` what ConvertLineBreaks of the whole gives.
class LineBreakConverter {
 public:
  void Feed(std::string_view bytes, std::string& out);

 private:
  bool afterCr_ = false;      // the last byte fed was a line-break CR: an LF next is part of it
  bool trailPending_ = false;  // the last byte fed was a lead byte: the next is its trail byte
};

// The bytes before the first 0x1A, with every CR removed and every LF that
// directly follows a CR removed. A lone LF stays.
std::string JoinLines(std::string_view bytes);

// JoinLines for bytes that arrive in pieces: feeding a file's bytes in any
// pieces appends to `out` what JoinLines of the whole would give.
class LineJoiner {
 public:
  void Feed(std::string_view bytes, std::string& out);
  // Joins, in place, what `text` holds from `from` on as the next piece.
  void JoinInPlace(std::string& text, std::size_t from);

 private:
  // Hands `keep` the offset and length of each run of `piece` that the
  // joined read keeps, in order.
  template <typename Keep>
  void Join(std::string_view piece, Keep&& keep);

  bool ended_ = false;    // a 0x1A was met: nothing after it counts
  bool afterCr_ = false;  // the last byte fed was a CR, so an LF next is dropped
};

// The editor load: the file's bytes as ConvertLineBreaks makes them. Throws
// FileError when the file cannot be opened or read, or when the text exceeds
// `capacity`.
std::string LoadForEditor(const std::string& path, std::uint64_t capacity = kEditorCapacity);

// The joined read: JoinLines of the file's bytes, into `text` (its buffer is
// reused). Throws FileError when the file cannot be opened or read.
void ReadFile(const std::string& path, std::string& text);

}  // namespace tessarine
