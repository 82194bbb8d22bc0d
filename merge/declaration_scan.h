// What the merge and the check need to know of a declaration's text: where
// its markers first occur, its keys, its "Record " markers and its records,
// found in one pass over the text as it arrives in pieces.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "merge/markers.h"
#include "merge/piece_carry.h"
#include "merge/reason.h"
#include "merge/records.h"

namespace tessarine {

// The number of "Record " markers (capital R, one space) in `text`.
std::uint64_t Countrecord(std::string_view text);

// Where a marker occurs. No "Record " marker overlaps any other marker, so
// the markers before it are all wholly before it.
struct MarkerAt {
  std::uint64_t at;             // 0-based offset of its first byte
  std::uint64_t recordsBefore;  // "Record " markers before it
};

// The bytes kept beside the splice points, enough to find a marker that a
// splice joins from the two sides (the longest is "RECORDCOUNT=").
inline constexpr std::size_t kSeamBytes = 11;
inline constexpr std::size_t kWindowBytes = 32;

// What a summary keeps of a text's start: enough for its XML declaration,
// and for a key whose start marker is missing, which the key rules then cut
// from the text's start.
inline constexpr std::size_t kStartBytes = kLongestKey + 64;

struct DeclarationSummary {
  std::uint64_t length = 0;
  std::uint64_t records = 0;  // "Record " markers in the whole text
  std::array<std::optional<MarkerAt>, kMarkerCount> first;
  // GetTaxpayerId, GetSchemaName and GetPeriod, untrimmed; right when every
  // key marker is present (without one, the text is no declaration). At most
  // kLongestKey + 1 bytes are kept of each.
  std::array<std::string, 3> keys;
  std::string countValue;  // up to kWindowBytes after the first "RECORDCOUNT="
  std::string start;       // the text's first kStartBytes

  // From the end of the first "<Records>" on, where a later file's records
  // begin: the first count attribute, the first "CJLX=", the first
  // "</Records>" from that "CJLX=" on, and bytes beside them.
  std::optional<MarkerAt> listCountAttribute;
  std::optional<MarkerAt> listCountFollower;
  std::optional<MarkerAt> closingAfterListFollower;
  std::string listStart;  // up to kSeamBytes from the end of the first "<Records>"
  std::string beforeClosing;  // up to kWindowBytes before the first "</Records>"
  std::string beforeClosingAfterListFollower;  // and before closingAfterListFollower

  const std::optional<MarkerAt>& First(Marker marker) const { return first[static_cast<std::size_t>(marker)]; }
};

// What keeps the text from being a declaration the merge can work on (a
// marker that is missing or out of order, a key without an end), or nothing.
std::optional<MarkerFault> DeclarationFault(const DeclarationSummary& summary);

class DeclarationScanner {
 public:
  // `found`, when given, is told each record of the text.
  explicit DeclarationScanner(std::function<void(const FoundRecord&)> found = {});

  void Feed(std::string_view piece);
  // Whether the keys are known for good: every key marker's first
  // occurrence has been fed, and the bytes of each key. Nothing fed later
  // changes them.
  bool KeysSettled() const;
  // What is known so far: a marker's first occurrence once every byte of
  // it has been fed and a few more (kLongestMarker - 1 at most).
  const DeclarationSummary& SoFar() const { return summary_; }
  DeclarationSummary Finish();

 private:
  // The bytes from one offset on that a summary field keeps.
  struct Capture {
    std::string* into;
    std::uint64_t from;
    std::uint64_t limit;  // bytes at most
  };

  std::size_t Take(std::string_view text, bool atEnd);
  // Where text[i] may begin "Record " or a splice marker.
  void AtMarkerStart(std::string_view text, std::size_t i);
  void Found(Marker marker, std::string_view text, std::size_t at);
  std::optional<MarkerAt> Search(Marker marker, std::string_view text, std::uint64_t from, std::size_t settled) const;
  std::string BytesBefore(std::string_view text, std::size_t at) const;
  void StartKeyCaptures();

  DeclarationSummary summary_;
  PieceCarry carry_;
  std::optional<RecordScanner> recordScanner_;
  std::uint64_t consumed_ = 0;    // the offset of the text given to Take
  std::uint64_t recordsBefore_ = 0;  // "Record " markers found so far
  std::string history_;           // the last kWindowBytes before it
  std::vector<Capture> captures_;
  std::array<bool, 3> keyCaptured_ = {};
};

// The summary of a whole text.
DeclarationSummary Summarize(std::string_view text, std::function<void(const FoundRecord&)> found = {});
// The encoding that the XML declaration at the start of a text names, from
// the text's first bytes (DeclarationSummary::start); empty when it names
// none. A UTF-8 byte order mark before the declaration is passed over.
std::string DeclaredEncoding(std::string_view start);
// Whether two declared encodings are the same: letter case does not count.
bool SameEncoding(std::string_view a, std::string_view b);

// DeclarationFault of a whole text.
std::optional<MarkerFault> DeclarationFault(std::string_view text);

}  // namespace tessarine
