// Feeding a text that arrives in pieces to a scanner that looks for markers:
// a marker may begin at the end of one piece and end in the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarine {

// Keeps the end of the last piece that the scanner could not settle yet. The
// scanner's `take(text, atEnd)` settles a prefix of `text` and returns its
// length; unless `atEnd`, it may leave at most `longestMarker` - 1 bytes,
// which it is given again, followed by more text, on the next call.
class PieceCarry {
 public:
  template <typename Take>
  void Feed(std::string_view piece, std::size_t longestMarker, Take&& take) {
    if (piece.empty()) return;
    if (!carry_.empty()) {
      // The carried bytes and enough of the piece to settle every marker that
      // starts among them.
      const std::size_t carried = carry_.size();
      carry_.append(piece.substr(0, longestMarker));
      const std::size_t used = take(std::string_view(carry_), false);
      if (used < carried) {  // the piece was too short to settle them
        carry_.erase(0, used);
        return;
      }
      piece.remove_prefix(used - carried);
      carry_.clear();
    }
    carry_.assign(piece.substr(take(piece, false)));
  }

  template <typename Take>
  void Finish(Take&& take) {
    take(std::string_view(carry_), true);
    carry_.clear();
  }

 private:
  std::string carry_;
};

}  // namespace tessarine
