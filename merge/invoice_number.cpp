#include "merge/invoice_number.h"

#include <array>
#include <span>

#include "merge/byte_rules.h"
#include "merge/text.h"

namespace tessarine {

namespace {

// The attributes that together make an invoice's number, one row a kind of
// number, tried in this order.
constexpr std::string_view kCodeAndNumber[] = {"FPDM", "FPHM"};  // 发票代码, 发票号码
constexpr std::string_view kPaymentBook[] = {"JKSHM"};           // 海关缴款书号码
constexpr std::span<const std::string_view> kNumberKinds[] = {kCodeAndNumber, kPaymentBook};

// The names the kinds use, counted as often as they occur.
constexpr std::size_t kNumberNames = [] {
  std::size_t names = 0;
  for (const std::span<const std::string_view> kind : kNumberKinds) names += kind.size();
  return names;
}();

bool IsNumberName(std::string_view name) {
  for (const std::span<const std::string_view> kind : kNumberKinds) {
    for (const std::string_view numberName : kind) {
      if (numberName == name) return true;
    }
  }
  return false;
}

constexpr bool IsQuote(char byte) { return byte == '"' || byte == '\''; }

// Calls `visit(name, value)` for each attribute of `tag`, in order.
template <typename Visit>
void ForEachAttribute(std::string_view tag, Visit&& visit) {
  std::size_t from = 0;
  for (std::size_t equals = tag.find('=', from); equals != std::string_view::npos; equals = tag.find('=', from)) {
    from = equals + 1;
    if (from >= tag.size() || !IsQuote(tag[from])) continue;
    const std::size_t close = tag.find(tag[from], from + 1);
    if (close == std::string_view::npos) return;
    std::size_t nameStart = equals;
    while (nameStart > 0 && !IsBlank(tag[nameStart - 1]) && !IsQuote(tag[nameStart - 1])) --nameStart;
    if (nameStart < equals) visit(tag.substr(nameStart, equals - nameStart), tag.substr(from + 1, close - from - 1));
    from = close + 1;
  }
}

// The start tag of a record's normalised form, from its bytes.
StartTag TagOf(std::string_view recordBytes) {
  StartTag tag;
  tag.Start();
  LineBreakScanner breaks(recordBytes);
  for (std::size_t from = 0; from <= recordBytes.size();) {
    const std::size_t lineBreak = breaks.Next(from);
    tag.Add(recordBytes.substr(from, lineBreak - from));
    from = lineBreak + 1;
  }
  return tag;
}

}  // namespace

void StartTag::Start() {
  text_.clear();
  quote_ = '\0';
  complete_ = false;
}

void StartTag::Add(std::string_view run) {
  if (complete_) return;
  // Quoted values are passed over whole: a ">" in one ends nothing.
  std::size_t at = 0;
  while (at < run.size()) {
    if (quote_ != '\0') {
      const std::size_t close = run.find(quote_, at);
      if (close == std::string_view::npos) {
        at = run.size();
        break;
      }
      quote_ = '\0';
      at = close + 1;
      continue;
    }
    const std::size_t special = run.find_first_of("\"'>", at);
    if (special == std::string_view::npos) {
      at = run.size();
    } else if (run[special] == '>') {
      at = special + 1;
      complete_ = true;
      break;
    } else {
      quote_ = run[special];
      at = special + 1;
    }
  }
  const std::size_t room = kLongestStartTag - text_.size();
  text_.append(run.substr(0, std::min(at, room)));
  if (at > room) complete_ = true;
}

void InvoiceNumber(std::string_view startTag, std::string& number) {
  number.clear();
  // The first value of each name a kind of number uses, trimmed.
  std::array<std::pair<std::string_view, std::string_view>, kNumberNames> values;
  std::size_t valueCount = 0;
  const auto valueOf = [&](std::string_view name) -> const std::string_view* {
    for (std::size_t i = 0; i < valueCount; ++i) {
      if (values[i].first == name) return &values[i].second;
    }
    return nullptr;
  };
  ForEachAttribute(startTag, [&](std::string_view name, std::string_view value) {
    if (valueCount < values.size() && IsNumberName(name) && valueOf(name) == nullptr) {
      values[valueCount++] = {name, TrimBlanks(value)};
    }
  });
  for (const std::span<const std::string_view> kind : kNumberKinds) {
    bool carried = true;
    for (const std::string_view name : kind) carried = carried && valueOf(name) != nullptr && !valueOf(name)->empty();
    if (!carried) continue;
    for (const std::string_view name : kind) {
      if (!number.empty()) number += ' ';
      number.append(name).append("=\"").append(*valueOf(name)).append("\"");
    }
    return;
  }
}

std::vector<std::pair<std::string, std::string>> RecordAttributes(std::string_view recordBytes) {
  std::vector<std::pair<std::string, std::string>> attributes;
  ForEachAttribute(TagOf(recordBytes).Text(), [&attributes](std::string_view name, std::string_view value) {
    attributes.emplace_back(name, value);
  });
  return attributes;
}

std::string RecordInvoiceNumber(std::string_view recordBytes) {
  std::string number;
  InvoiceNumber(TagOf(recordBytes).Text(), number);
  return number;
}

}  // namespace tessarine
