/*
 * A plain, byte-by-byte model of the merge that tests can compare other implementations with.
 * ReferenceMerge::Open loads the first file it takes as the base text and merges later ones into
 * it: the file is normalised, checked as a declaration, compared with the keys of the first,
 * stripped of records already merged and spliced in at the record list. The free functions do the
 * searching and cutting, on one-based positions where 0 means "not found". The sets of records and
 * invoice numbers grow only when a file is taken, so a refused file changes nothing.
 */
#include "tests/reference/reference.h"

#include <utility>
#include <vector>

namespace tessarine::reference {

namespace {

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kEndOfFile = 0x1A;

constexpr const char* kOtherTaxpayer = "所选择的XML和上次的不是同一个企业！";
constexpr const char* kOtherSchema = "所选择的XML的抵扣发票种类不同！";
constexpr const char* kOtherPeriod = "所选择的XML的所属时期不同！";
constexpr const char* kOtherEncoding = "所选择的XML的编码不同！";
constexpr const char* kNotADeclaration = "所选择的XML不是有效的申报文件！";
constexpr const char* kNoFileOpened = "无目标文件被打开！请先新选择！";
constexpr const char* kAlreadyMerged = "所选择的XML已经合并过！";

std::string SomeAlreadyMerged(std::uint64_t n) {
  return std::string("所选择的XML中有 ") + DecimalText(n) + " 条记录已经合并过，已跳过！";
}

std::string InvoicesMergedBefore(std::uint64_t n) {
  return std::string("所选择的XML中有 ") + DecimalText(n) + " 条记录的票号已合并过但内容不同，请核对！";
}

Position Length(std::string_view text) { return static_cast<Position>(text.size()); }

// The cast to unsigned matters: where char is signed, bytes from 0x80 up would be negative and
// fail the range checks below. There is no bounds check, so callers keep the index inside the
// text.
unsigned char ByteAt(std::string_view text, Position zeroBased) {
  return static_cast<unsigned char>(text[static_cast<std::size_t>(zeroBased)]);
}

bool MatchesAt(std::string_view pattern, std::string_view text, Position zeroBased) {
  for (Position j = 0; j < Length(pattern); ++j) {
    if (ByteAt(text, zeroBased + j) != ByteAt(pattern, j)) return false;
  }
  return true;
}

bool IsBlank(unsigned char b) { return b <= 0x20; }

// `k` is the length of the start marker plus whatever stands before the value, such as an opening
// quote: "TAXPAYER SWSBH=" is 15 bytes, so k is 16. A missing marker gives 0 and is not treated
// apart; a negative count makes Substring return an empty key.
std::string CutKey(std::string_view text, std::string_view startMarker, Position k,
                   std::string_view endMarker) {
  const Position p = Find(startMarker, text);
  const Position e = Find(endMarker, text);
  return Substring(text, p + k, e - p - k);
}

// Both markers are present and `second` does not come before `first`.
bool InOrder(std::string_view text, std::string_view first, std::string_view second) {
  const Position a = Find(first, text);
  const Position b = Find(second, text);
  return a != 0 && b != 0 && b >= a;
}

OpenOutcome Taken() { return {true, "", false}; }
OpenOutcome RefusedWith(const char* message) { return {false, message, true}; }

// Changes ASCII letters only, so that encoding names such as "GBK" and "gbk" compare equal.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

}  // namespace

// One-based, which leaves 0 free for "not found"; an empty pattern is never found. The last start
// tried is n - m + 1, so MatchesAt stays inside the text.
Position Find(std::string_view pattern, std::string_view text) {
  const Position m = Length(pattern);
  const Position n = Length(text);
  if (m == 0 || n == 0 || m > n) return 0;
  for (Position i = 1; i <= n - m + 1; ++i) {
    if (MatchesAt(pattern, text, i - 1)) return i;
  }
  return 0;
}

std::string Substring(std::string_view text, Position start, Position count) {
  const Position length = Length(text);
  if (length == 0) return "";
  Position s = 0;
  if (start >= 1) s = start - 1;  // written so that the lowest start cannot overflow
  if (s >= length) return "";
  if (count < 0) return "";
  // Compared with what is left rather than by adding s and count, which could overflow. For
  // "abcdef" with start 3 and count 100, s is 2 and the count becomes 4: "cdef".
  if (count > length - s) count = length - s;
  std::string out;
  for (Position i = 0; i < count; ++i) out += text[static_cast<std::size_t>(s + i)];
  return out;
}

// Needs a signed Position: for an empty text `last` is -1. In a text of blanks only, `first` ends
// one past `last`, so the count is 0.
std::string TrimBlanks(std::string_view text) {
  Position first = 0;
  Position last = Length(text) - 1;
  while (first <= last && IsBlank(ByteAt(text, first))) ++first;
  while (last >= first && IsBlank(ByteAt(text, last))) --last;
  return Substring(text, first + 1, last - first + 1);
}

std::string DecimalText(std::uint64_t n) {
  std::string reversed;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    reversed += static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string GetTaxpayerId(std::string_view text) {
  return CutKey(text, "TAXPAYER SWSBH=", 16, "\" NSRMC");
}

std::string GetSchemaName(std::string_view text) {
  return CutKey(text, "SCHEMA NAME=", 13, "\" CHSNAME");
}

std::string GetPeriod(std::string_view text) { return CutKey(text, "\" SSSQ=\"", 8, "\" CRC="); }

// Makes each CR LF pair, lone CR and lone LF one CR LF: "a\rb\n" becomes "a\r\nb\r\n". Used for
// the first file only; later files go through JoinLines.
std::string ConvertLineBreaks(std::string_view bytes) {
  const Position n = Length(bytes);
  std::string out;
  Position i = 0;
  while (i < n) {
    const unsigned char b = ByteAt(bytes, i);
    if (b == kCr) {
      out += "\r\n";
      i += (i + 1 < n && ByteAt(bytes, i + 1) == kLf) ? 2 : 1;
    } else if (b == kLf) {
      out += "\r\n";
      i += 1;
    } else if (b >= 0x81 && b <= 0xFE) {
      // A lead byte takes the next byte with it unexamined, so that the second half of a
      // double-byte character is never read as a line break. At the end of the input it is copied
      // alone.
      out += static_cast<char>(b);
      if (i + 1 < n) out += bytes[static_cast<std::size_t>(i + 1)];
      i += 2;
    } else {
      out += static_cast<char>(b);
      i += 1;
    }
  }
  return out;
}

// Stops at the first 0x1A byte, then drops every CR and each LF that follows a CR; a lone LF
// stays. "a\r\nb\nc" becomes "ab\nc".
std::string JoinLines(std::string_view bytes) {
  std::string beforeEnd;
  for (Position i = 0; i < Length(bytes) && ByteAt(bytes, i) != kEndOfFile; ++i) {
    beforeEnd += bytes[static_cast<std::size_t>(i)];
  }
  std::string out;
  for (Position i = 0; i < Length(beforeEnd); ++i) {
    const unsigned char b = ByteAt(beforeEnd, i);
    if (b == kCr) continue;
    // Looks back in the input, not in `out`, where the CR has already been dropped.
    if (b == kLf && i > 0 && ByteAt(beforeEnd, i - 1) == kCr) continue;
    out += static_cast<char>(b);
  }
  return out;
}

// Everything after the first "<Records>", which is 9 bytes long: the tag starts at 0-based p - 1,
// so Length - p - 8 bytes follow it. Merge can rely on the tag being there, since the records it
// leaves out lie behind it.
std::string CutHead(std::string_view text) {
  const Position p = Find("<Records>", text);
  return Substring(text, p + 9, Length(text) - p - 8);
}

// Everything before the first "</Records>". Without the tag the count is -1 and the result is
// empty.
std::string CutBottom(std::string_view text) {
  const Position p = Find("</Records>", text);
  return Substring(text, 1, p - 1);
}

// Counts the marker anywhere in the text, not just in the record list, and without asking for a
// "<" before it. The blank at its end keeps "<Records>" from counting.
std::uint64_t Countrecord(std::string_view text) {
  const std::string_view marker = "Record ";
  std::uint64_t n = 0;
  Position i = 0;
  while (i + Length(marker) <= Length(text)) {
    if (MatchesAt(marker, text, i)) {
      ++n;
      i += Length(marker);
    } else {
      ++i;
    }
  }
  return n;
}

// Gives each record as a half-open, 0-based range of `text` plus its normalised form. A record
// runs up to the next "<Record " or the end of the list, so line breaks behind it belong to it.
// With "<Records>" at the very start, followed by "<Record a/>\r\n<Record b/>", the ranges are [9,
// 22) and [22, 33). Without a closing tag the list runs to the end of the text.
std::vector<ListRecord> ListRecords(std::string_view text) {
  const Position open = Find("<Records>", text);
  if (open == 0) return {};
  const Position listStart = open - 1 + 9;  // 0-based
  std::string list = Substring(text, open + 9, Length(text));
  const Position close = Find("</Records>", list);
  if (close != 0) list = Substring(list, 1, close - 1);
  std::vector<Position> starts;
  for (Position i = 0; i + 8 <= Length(list); ++i) {
    if (MatchesAt("<Record ", list, i)) starts.push_back(i);
  }
  std::vector<ListRecord> records;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const Position end = k + 1 < starts.size() ? starts[k + 1] : Length(list);
    std::string withoutBreaks;
    for (Position i = starts[k]; i < end; ++i) {
      const unsigned char b = ByteAt(list, i);
      // Breaks inside a record go too: the first file keeps its own as CR LF while later files are
      // joined, and the same record must compare equal in both.
      if (b != kCr && b != kLf) withoutBreaks += static_cast<char>(b);
    }
    records.push_back({listStart + starts[k], listStart + end, TrimBlanks(withoutBreaks)});
  }
  return records;
}

// Looks only at the first 256 bytes, and only if they begin with "<?xml", after a UTF-8 byte order
// mark if there is one. Gives the quoted value as written, or an empty text when the attribute or
// either of its quotes is missing.
std::string DeclaredEncoding(std::string_view text) {
  std::string start(text.substr(0, 256));
  if (start.rfind("\xEF\xBB\xBF", 0) == 0) start.erase(0, 3);
  if (start.rfind("<?xml", 0) != 0) return "";
  const Position close = Find("?>", start);
  const std::string declaration = close == 0 ? start : start.substr(0, static_cast<std::size_t>(close - 1));
  const Position attribute = Find("encoding=", declaration);
  if (attribute == 0) return "";
  const std::size_t quoteAt = static_cast<std::size_t>(attribute - 1) + 9;
  if (quoteAt >= declaration.size()) return "";
  const char quote = declaration[quoteAt];
  if (quote != '"' && quote != '\'') return "";
  std::string value;
  for (std::size_t i = quoteAt + 1; i < declaration.size(); ++i) {
    if (declaration[i] == quote) return value;
    value += declaration[i];
  }
  return "";
}

std::vector<std::string> NormalisedRecords(std::string_view text) {
  std::vector<std::string> normalised;
  for (const ListRecord& record : ListRecords(text)) normalised.push_back(record.normalised);
  return normalised;
}

// Builds the text by which two records count as the same invoice, or an empty one if the record
// has no such number. The attribute names are part of it, so numbers of the two kinds cannot be
// equal.
std::string InvoiceNumber(std::string_view normalised) {
  std::string tag;
  char quote = 0;
  for (const char c : normalised) {
    // The tag ends at the first ">" outside quotes, and at most 65536 bytes of it are read;
    // attributes beyond that are not seen.
    if (tag.size() == 65536) break;
    tag += c;
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string name;  // the bytes since a blank or a quoted run
  for (std::size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    if (c == '"' || c == '\'') {
      std::size_t close = i + 1;
      while (close < tag.size() && tag[close] != c) ++close;
      if (close == tag.size()) break;
      // A value counts only if its quote follows "name=" directly; a blank before the quote has
      // already cleared `name`.
      if (name.size() > 1 && name.back() == '=') {
        attributes.push_back({name.substr(0, name.size() - 1), tag.substr(i + 1, close - i - 1)});
      }
      name.clear();
      i = close;
    } else if (IsBlank(static_cast<unsigned char>(c))) {
      name.clear();
    } else {
      name += c;
    }
  }
  // The first kind read whole, attribute by attribute.
  for (std::size_t read = 1; read <= attributes.size(); ++read) {
    // Sees only the first `read` attributes, and the first of a repeated name decides, even if its
    // value is blank. With FPDM="1" JKSHM="7" FPHM="2", two attributes are enough for JKSHM="7",
    // before the FPDM and FPHM pair is complete.
    const auto value = [&](const std::string& name) {
      for (std::size_t a = 0; a < read; ++a) {
        if (attributes[a].first == name) return TrimBlanks(attributes[a].second);
      }
      return std::string();
    };
    if (!value("FPDM").empty() && !value("FPHM").empty()) {
      return "FPDM=\"" + value("FPDM") + "\" FPHM=\"" + value("FPHM") + "\"";
    }
    if (!value("JKSHM").empty()) return "JKSHM=\"" + value("JKSHM") + "\"";
  }
  return "";
}

bool IsDeclaration(std::string_view text) {
  for (const char* marker : {"TAXPAYER SWSBH=", "\" NSRMC", "SCHEMA NAME=", "\" CHSNAME",
                             "\" SSSQ=\"", "\" CRC="}) {
    if (Find(marker, text) == 0) return false;
  }
  // A key value of more than 4096 bytes is no key.
  const struct {
    const char* start;
    Position offset;
    const char* end;
  } keys[] = {{"TAXPAYER SWSBH=", 16, "\" NSRMC"}, {"SCHEMA NAME=", 13, "\" CHSNAME"}, {"\" SSSQ=\"", 8, "\" CRC="}};
  for (const auto& key : keys) {
    // The same length CutKey would cut. Exactly 4096 bytes still pass, and so does a negative
    // length, from an end marker standing before its start marker.
    if (Find(key.end, text) - Find(key.start, text) - key.offset > 4096) return false;
  }
  return InOrder(text, "<Records>", "</Records>") && InOrder(text, "RECORDCOUNT=", "CJLX=");
}

// Replaces the last six bytes of the file name, so "out_JK.XML" gives "out_CRC.XML". A name of six
// bytes or fewer is dropped whole, leaving "CRC.XML" in the same directory. If the cut falls on a
// UTF-8 continuation byte, it moves back to the start of that character.
std::string CompanionPath(std::string_view savedPath) {
  const Position length = Length(savedPath);
  Position nameStart = 0;
  for (Position i = 0; i < length; ++i) {
    if (savedPath[static_cast<std::size_t>(i)] == '/') nameStart = i + 1;
  }
  Position cut = nameStart;
  if (length - nameStart > 6) {
    cut = length - 6;
    while (cut > nameStart && ByteAt(savedPath, cut) >= 0x80 && ByteAt(savedPath, cut) <= 0xBF) --cut;
  }
  return Substring(savedPath, 1, cut) + "CRC.XML";
}

// The same for a path in GBK. The path is split into characters first because the second byte of a
// pair can have the value of a backslash, which must not count as a separator.
std::string GbkCompanionPath(std::string_view savedPath) {
  // The path as characters, each a 0-based start and a length.
  std::vector<std::pair<Position, Position>> characters;
  for (Position i = 0; i < Length(savedPath); i += characters.back().second) {
    const bool lead = ByteAt(savedPath, i) >= 0x81 && ByteAt(savedPath, i) <= 0xFE && i + 1 < Length(savedPath);
    characters.push_back({i, lead ? 2 : 1});
  }
  Position nameStart = 0;
  for (const auto& [start, length] : characters) {
    const unsigned char byte = ByteAt(savedPath, start);
    if (length == 1 && (byte == '/' || byte == '\\')) nameStart = start + 1;
  }
  Position cut = nameStart;
  if (Length(savedPath) - nameStart > 6) {
    for (const auto& [start, length] : characters) {
      // Starts ascend, so the last one at or before the cut wins; a two-byte character lying
      // across the cut is dropped whole.
      if (start <= Length(savedPath) - 6) cut = start;
    }
  }
  return Substring(savedPath, 1, cut) + "CRC.XML";
}

// The bitwise, reflected CRC-32. The inversions at both ends cancel between calls, so passing an
// earlier result as `crc` continues over the next bytes.
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  for (Position i = 0; i < Length(bytes); ++i) {
    crc ^= ByteAt(bytes, i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// The count stays 0 until a file is taken, so after a refused first file the next one is loaded as
// the base.
OpenOutcome ReferenceMerge::Open(std::string_view fileBytes) {
  return openCount_ == 0 ? LoadReference(fileBytes) : Merge(fileBytes);
}

OpenOutcome ReferenceMerge::OpenUnreadable() { return {false, kNoFileOpened, false}; }

OpenOutcome ReferenceMerge::LoadReference(std::string_view fileBytes) {
  const std::string text = ConvertLineBreaks(fileBytes);
  if (!IsDeclaration(text)) return RefusedWith(kNotADeclaration);
  mergedText_ = text;
  editorText_ = text;
  taxpayerKey_ = TrimBlanks(GetTaxpayerId(text));
  schemaKey_ = TrimBlanks(GetSchemaName(text));
  periodKey_ = TrimBlanks(GetPeriod(text));
  encoding_ = DeclaredEncoding(text);
  for (const std::string& record : NormalisedRecords(text)) {
    records_.insert(record);
    invoices_.insert(InvoiceNumber(record));
  }
  openCount_ = 1;
  return Taken();
}

// The order of the checks decides which message a file gets when it fails several. Nothing is
// stored before the last refusal, so each return up to there leaves the merged text and both sets
// as they were.
OpenOutcome ReferenceMerge::Merge(std::string_view fileBytes) {
  const std::string text = JoinLines(fileBytes);
  if (!IsDeclaration(text)) return RefusedWith(kNotADeclaration);
  if (TrimBlanks(GetTaxpayerId(text)) != taxpayerKey_) return RefusedWith(kOtherTaxpayer);
  if (TrimBlanks(GetSchemaName(text)) != schemaKey_) return RefusedWith(kOtherSchema);
  if (TrimBlanks(GetPeriod(text)) != periodKey_) return RefusedWith(kOtherPeriod);
  if (Lowered(DeclaredEncoding(text)) != Lowered(encoding_)) return RefusedWith(kOtherEncoding);
  const std::vector<ListRecord> records = ListRecords(text);
  std::uint64_t known = 0;
  for (const ListRecord& record : records) known += records_.count(record.normalised);
  // A file without any records is not "already merged": it passes on to the splice.
  if (!records.empty() && known == records.size()) return RefusedWith(kAlreadyMerged);
  const std::string someKnown = SomeAlreadyMerged(known);
  if (known > 0 && refusePartlyMerged_) return {false, someKnown, true};
  std::uint64_t sameInvoices = 0;
  for (const ListRecord& record : records) {
    const std::string number = InvoiceNumber(record.normalised);
    // Counts records that are new in content but carry a known invoice number. They stay in the
    // merged text; the caller gets a remark, or a refusal when refusePartlyMerged_ is set.
    if (records_.count(record.normalised) == 0 && !number.empty() && invoices_.count(number) > 0) ++sameInvoices;
  }
  const std::string remark = sameInvoices > 0 ? InvoicesMergedBefore(sameInvoices) : "";
  if (sameInvoices > 0 && refusePartlyMerged_) return {false, remark, true};

  // The records merged before are left out, each with all its bytes.
  std::string rest;
  // The 0-based end of the last record left out. Leaving out [9, 22) copies bytes 0 to 8 and goes
  // on from byte 22; the + 1 turns the offset into Substring's one-based start.
  Position kept = 0;
  for (const ListRecord& record : records) {
    if (records_.count(record.normalised) == 0) continue;
    rest += Substring(text, kept + 1, record.start - kept);
    kept = record.end;
  }
  rest += Substring(text, kept + 1, Length(text) - kept);

  // Keeps the merged text up to its "</Records>" and goes on behind the later file's "<Records>",
  // so the closing tag and all that follows come from the later file.
  const std::string m = CutBottom(mergedText_) + CutHead(rest);
  // Searched again in the joined text, since the cuts may have removed the markers that
  // IsDeclaration saw or changed which come first.
  const Position p = Find("RECORDCOUNT=", m);
  const Position q = Find("CJLX=", m);
  if (p == 0 || q == 0 || q < p) return RefusedWith(kNotADeclaration);
  const std::uint64_t n = Countrecord(m);
  // All bytes from "RECORDCOUNT=" up to "CJLX=" are replaced, not just the number: with three
  // records, RECORDCOUNT="2" CJLX="1" becomes RECORDCOUNT="3" CJLX="1".
  mergedText_ = Substring(m, 1, p - 1) + "RECORDCOUNT=\"" + DecimalText(n) + "\" " +
                Substring(m, q, Length(m) - q + 1);
  editorText_ = mergedText_;
  // Only now, after the lookups: a new record that the file itself brings twice is therefore kept
  // twice.
  for (const ListRecord& record : records) {
    records_.insert(record.normalised);
    invoices_.insert(InvoiceNumber(record.normalised));
  }
  return {true, known > 0 ? someKnown : "", false, remark};
}

}  // namespace tessarine::reference
