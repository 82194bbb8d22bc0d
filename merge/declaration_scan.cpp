/*
 * Gathers what a merge or check must know of a declaration from text that arrives in pieces. Each
 * piece goes to an optional record scanner and to a carry that calls Take, and Take reports how
 * many bytes it is done with. Marker offsets count from the start of the whole text, since
 * consumed_ is added to each position within the current text. Finding a marker may queue a
 * capture, which copies the bytes beside it over as many later calls as it needs. Finish must come
 * last, because it moves the summary out; DeclarationFault then judges the text from that summary
 * alone.
 */
#include "merge/declaration_scan.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>

#include "merge/text.h"

namespace tessarine {

namespace {

// The key markers stand in the header: each is sought until it is found.
constexpr std::array<Marker, 6> kKeyMarkerList = {Marker::kTaxpayerStart, Marker::kTaxpayerEnd,
                                                  Marker::kSchemaStart,   Marker::kSchemaEnd,
                                                  Marker::kPeriodStart,   Marker::kPeriodEnd};

std::size_t Index(Marker marker) { return static_cast<std::size_t>(marker); }

// Calls `visit(i)` for each i below `end` where text[i] is '<', 'C' or 'R',
// the first bytes of "Record " and of the markers a splice needs. They are
// a few bytes in a record, so sixteen bytes are tested at once where the
// processor can.
template <typename Visit>
void ForEachMarkerStart(std::string_view text, std::size_t end, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i lessThan = _mm_set1_epi8('<');
  const __m128i capitalC = _mm_set1_epi8('C');
  const __m128i capitalR = _mm_set1_epi8('R');
  // Stopping at the last full sixteen bytes keeps the load from reading past `end`; the plain loop
  // below takes the remainder.
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, lessThan), _mm_cmpeq_epi8(v, capitalC)), _mm_cmpeq_epi8(v, capitalR))));
    // Clearing the lowest set bit each time visits matches in ascending order, which the running
    // record count relies on: mask 1010 in binary gives i + 1, then i + 3.
    for (; mask != 0; mask &= mask - 1) visit(i + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; i < end; ++i) {
    if (bytes[i] == '<' || bytes[i] == 'C' || bytes[i] == 'R') visit(i);
  }
}

}  // namespace

std::uint64_t Countrecord(std::string_view text) {
  std::uint64_t n = 0;
  for (std::size_t at = text.find(kRecordMarker); at != std::string_view::npos;
       at = text.find(kRecordMarker, at + kRecordMarker.size())) {
    ++n;
  }
  return n;
}

// Reports the first fault only: missing key markers, then overlong keys, then the list markers,
// then the count markers.
std::optional<MarkerFault> DeclarationFault(const DeclarationSummary& summary) {
  using Kind = MarkerFault::Kind;
  // Must run first, since the length check below dereferences these markers without testing them.
  for (Marker marker : kKeyMarkerList) {
    if (!summary.First(marker)) return MarkerFault{Kind::kMissing, marker};
  }
  for (std::size_t key = 0; key < kKeyMarkers.size(); ++key) {
    const KeyMarkers& markers = kKeyMarkers[key];
    const std::uint64_t from = summary.First(markers.start)->at + static_cast<std::uint64_t>(markers.offset);
    const std::uint64_t end = summary.First(markers.end)->at;
    // An end marker at or before the key's first byte is no fault here; testing that first also
    // keeps the unsigned subtraction from wrapping.
    if (end > from && end - from > kLongestKey) return MarkerFault{Kind::kKeyTooLong, markers.start};
  }
  const auto inOrder = [&](Marker first, Marker second) -> std::optional<MarkerFault> {
    const std::optional<MarkerAt>& a = summary.First(first);
    const std::optional<MarkerAt>& b = summary.First(second);
    if (!a) return MarkerFault{Kind::kMissing, first};
    if (!b) return MarkerFault{Kind::kMissing, second};
    if (b->at < a->at) return MarkerFault{Kind::kOutOfOrder, second, first};
    return std::nullopt;
  };
  if (std::optional<MarkerFault> fault = inOrder(Marker::kListOpen, Marker::kListClose)) return fault;
  return inOrder(Marker::kCountAttribute, Marker::kCountFollower);
}

// Without a callback no record scanner is made, so records are not hashed but "Record " markers
// are still counted. Captures point into this object's own summary_, so the scanner has to stay in
// place while it is fed.
DeclarationScanner::DeclarationScanner(std::function<void(const FoundRecord&)> found) {
  if (found) recordScanner_.emplace(std::move(found));
  captures_.push_back({&summary_.start, 0, kStartBytes});
}

std::string DeclaredEncoding(std::string_view start) {
  start = start.substr(0, kXmlDeclarationBytes);
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  if (!start.starts_with(kXmlDeclarationOpen)) return {};
  // If the closing mark is not within the bytes looked at, find gives npos and the whole of
  // `start` is searched.
  const std::string_view declaration = start.substr(0, start.find(kXmlDeclarationClose));
  const std::size_t attribute = declaration.find(kEncodingAttribute);
  if (attribute == std::string_view::npos) return {};
  std::string_view value = declaration.substr(attribute + kEncodingAttribute.size());
  if (value.empty() || (value[0] != '"' && value[0] != '\'')) return {};
  // The value ends at the same kind of quote that opened it: for "GBK" in double quotes the close
  // is at 4, so three bytes from 1 are returned.
  const std::size_t close = value.find(value[0], 1);
  if (close == std::string_view::npos) return {};
  return std::string(value.substr(1, close - 1));
}

bool SameEncoding(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Given both ends, std::equal also compares lengths, so a name that is a mere prefix of the
  // other does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

void DeclarationScanner::Feed(std::string_view piece) {
  if (recordScanner_) recordScanner_->Feed(piece);
  carry_.Feed(piece, kLongestMarker, [this](std::string_view text, bool atEnd) { return Take(text, atEnd); });
}

bool DeclarationScanner::KeysSettled() const {
  for (Marker marker : kKeyMarkerList) {
    if (!summary_.First(marker)) return false;
  }
  // A capture leaves the list only once it has reached its limit, so one still aimed at a key
  // means bytes are outstanding.
  return std::none_of(captures_.begin(), captures_.end(), [this](const Capture& capture) {
    return capture.into >= summary_.keys.data() && capture.into < summary_.keys.data() + summary_.keys.size();
  });
}

DeclarationSummary DeclarationScanner::Finish() {
  carry_.Finish([this](std::string_view text, bool atEnd) { return Take(text, atEnd); });
  if (recordScanner_) recordScanner_->Finish();
  // Read only after the carry has handed over its held-back bytes, as that last Take still moves
  // both totals.
  summary_.length = consumed_;
  summary_.records = recordsBefore_;
  return std::move(summary_);
}

std::optional<MarkerAt> DeclarationScanner::Search(Marker marker, std::string_view text, std::uint64_t from,
                                                   std::size_t settled) const {
  const std::size_t start = from > consumed_ ? static_cast<std::size_t>(from - consumed_) : 0;
  if (start >= settled) return std::nullopt;
  const std::size_t at = text.find(MarkerText(marker), start);
  // A match at or beyond `settled` is left for the next call, which sees the same bytes again.
  if (at == std::string_view::npos || at >= settled) return std::nullopt;
  // recordsBefore_ must still be the count at the start of `text`, so this search has to run
  // before the pass that raises it.
  return MarkerAt{consumed_ + at, recordsBefore_ + Countrecord(text.substr(0, at))};
}

std::string DeclarationScanner::BytesBefore(std::string_view text, std::size_t at) const {
  if (at >= kWindowBytes) return std::string(text.substr(at - kWindowBytes, kWindowBytes));
  // Too few bytes lie in this text, so the earlier ones come from history_: with at = 5 and 32
  // bytes of history, the result is the last 27 of those and the 5 new ones.
  std::string bytes = history_ + std::string(text.substr(0, at));
  return bytes.substr(bytes.size() - std::min(bytes.size(), kWindowBytes));
}

void DeclarationScanner::Found(Marker marker, std::string_view text, std::size_t at) {
  const std::uint64_t offset = consumed_ + at;
  switch (marker) {
    case Marker::kListOpen:
      captures_.push_back({&summary_.listStart, offset + MarkerText(marker).size(), kSeamBytes});
      break;
    case Marker::kListClose:
      summary_.beforeClosing = BytesBefore(text, at);
      break;
    case Marker::kCountAttribute:
      captures_.push_back({&summary_.countValue, offset + MarkerText(marker).size(), kWindowBytes});
      break;
    default:
      break;
  }
}

// A key is the bytes from its start marker plus the key's offset up to its
// end marker; they are kept from the moment the start marker is seen, until
// the end marker says how many count.
void DeclarationScanner::StartKeyCaptures() {
  // Runs on every Take: the first sight of a start marker queues the capture, and later calls only
  // adjust its limit. With the start marker at 100, an offset of 12 and the end marker at 130, 18
  // bytes count.
  for (std::size_t key = 0; key < 3; ++key) {
    const KeyMarkers& markers = kKeyMarkers[key];
    const std::optional<MarkerAt>& start = summary_.First(markers.start);
    const std::optional<MarkerAt>& end = summary_.First(markers.end);
    if (!start) continue;
    const std::uint64_t from = start->at + static_cast<std::uint64_t>(markers.offset);
    // Without its end in sight, one byte more than a key may have, so that
    // a text whose key never ends is never held whole.
    const std::uint64_t limit = !end ? kLongestKey + 1 : end->at > from ? std::min(end->at - from, kLongestKey + 1) : 0;
    std::string* into = &summary_.keys[key];
    // The flag outlives the capture, so a key already complete is not queued and appended to a
    // second time.
    if (!keyCaptured_[key]) {
      keyCaptured_[key] = true;
      captures_.push_back({into, from, limit});
    } else {
      for (Capture& capture : captures_) {
        if (capture.into == into) capture.limit = limit;
      }
    }
  }
}

void DeclarationScanner::AtMarkerStart(std::string_view text, std::size_t i) {
  const std::string_view rest = text.substr(i);
  const MarkerAt here{consumed_ + i, recordsBefore_};
  // True for every occurrence of the marker, not just the first, so that the callers can still
  // record a later one that lies inside the list.
  const auto isFirst = [&](Marker marker) {
    if (!rest.starts_with(MarkerText(marker))) return false;
    if (!summary_.first[Index(marker)]) {
      summary_.first[Index(marker)] = here;
      Found(marker, text, i);
    }
    return true;
  };
  const auto inList = [&] {
    const std::optional<MarkerAt>& open = summary_.First(Marker::kListOpen);
    // The marker must begin after the whole opening tag: with "<Records>" at 50, offsets from 59
    // on qualify.
    return open && here.at >= open->at + MarkerText(Marker::kListOpen).size();
  };
  switch (rest[0]) {
    case 'R':
      if (rest.starts_with(kRecordMarker)) {
        ++recordsBefore_;
      } else if (isFirst(Marker::kCountAttribute) && !summary_.listCountAttribute && inList()) {
        summary_.listCountAttribute = here;
      }
      break;
    case 'C':
      if (isFirst(Marker::kCountFollower) && !summary_.listCountFollower && inList()) {
        summary_.listCountFollower = here;
      }
      break;
    default:
      // Positions are visited in ascending order, so once listCountFollower is set, this closing
      // tag is known to come after it.
      if (isFirst(Marker::kListClose) && summary_.listCountFollower && !summary_.closingAfterListFollower) {
        summary_.closingAfterListFollower = here;
        summary_.beforeClosingAfterListFollower = BytesBefore(text, i);
      } else {
        isFirst(Marker::kListOpen);
      }
      break;
  }
}

std::size_t DeclarationScanner::Take(std::string_view text, bool atEnd) {
  // Holds back one byte less than the longest marker, unless the text has ended. For a longest
  // marker of 12 bytes, 100 bytes of text settle 89, and a text of 11 or fewer settles none.
  const std::size_t settled = atEnd ? text.size() : text.size() - std::min(text.size(), kLongestMarker - 1);
  // The key markers stand in the header: each is sought until it is found.
  for (Marker marker : kKeyMarkerList) {
    std::optional<MarkerAt>& first = summary_.first[Index(marker)];
    if (!first) first = Search(marker, text, 0, settled);
  }
  // Comes after the key search and before the copying below, so a key that starts in this text has
  // its bytes taken now.
  StartKeyCaptures();
  // The rest in one pass: any marker that starts before `settled` lies
  // wholly in the text.
  ForEachMarkerStart(text, settled, [this, text](std::size_t i) { AtMarkerStart(text, i); });

  const std::uint64_t settledEnd = consumed_ + settled;
  std::erase_if(captures_, [&](Capture& capture) {
    // The bytes already held serve as the progress mark. From 10 with 5 held, a limit of 32 and
    // settledEnd 40, bytes 15 to 39 are appended and 2 remain for the next call.
    const std::uint64_t next = capture.from + capture.into->size();
    const std::uint64_t end =
        capture.from >= settledEnd ? settledEnd : capture.from + std::min(capture.limit, settledEnd - capture.from);
    if (next < end && next >= consumed_) {
      capture.into->append(text.substr(static_cast<std::size_t>(next - consumed_), static_cast<std::size_t>(end - next)));
    }
    return capture.into->size() == capture.limit;
  });
  // Updated only now, because BytesBefore and the captures above need history_ and consumed_ as
  // they stood at the start of this text.
  history_ = BytesBefore(text, settled);
  consumed_ = settledEnd;
  return settled;
}

DeclarationSummary Summarize(std::string_view text, std::function<void(const FoundRecord&)> found) {
  DeclarationScanner scanner(std::move(found));
  scanner.Feed(text);
  return scanner.Finish();
}

// Passes no callback, so the text is judged by its markers and keys without its records being
// scanned.
std::optional<MarkerFault> DeclarationFault(std::string_view text) { return DeclarationFault(Summarize(text)); }

}  // namespace tessarine
