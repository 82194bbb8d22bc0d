#include "merge/invoice_number.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The lengths of the names the kinds use, to pass over others at a glance.
constexpr std::pair<std::size_t, std::size_t> kNameLengths = [] {
  std::pair<std::size_t, std::size_t> lengths{~std::size_t{0}, 0};
  for (const std::span<const std::string_view> kind : kNumberKinds) {
    for (const std::string_view name : kind) lengths = {std::min(lengths.first, name.size()), std::max(lengths.second, name.size())};
  }
  return lengths;
}();

bool IsNumberName(std::string_view name) {
  if (name.size() < kNameLengths.first || name.size() > kNameLengths.second) return false;
  for (const std::span<const std::string_view> kind : kNumberKinds) {
    for (const std::string_view numberName : kind) {
      if (numberName == name) return true;
    }
  }
  return false;
}

constexpr bool IsQuote(char byte) { return byte == '"' || byte == '\''; }

// The start tag of a record's normalised form, from its bytes.
StartTag TagOf(std::string_view recordBytes, StartTag::Keep keep) {
  StartTag tag(keep);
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
  count_ = 0;
  length_ = 0;
  complete_ = false;
  quote_ = '\0';
  value_ = nullptr;
  name_.clear();
}

std::string* StartTag::Kept(std::string_view name) {
  if (keep_ == Keep::kNumberAttributes) {
    if (!IsNumberName(name)) return nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
      if (attributes_[i].first == name) return nullptr;
    }
  }
  // It counts once its value is closed.
  if (count_ == attributes_.size()) attributes_.emplace_back();
  Attribute& attribute = attributes_[count_];
  attribute.first.assign(name);
  attribute.second.clear();
  return &attribute.second;
}

void StartTag::Add(std::string_view run) {
  if (complete_) return;
  if (run.size() >= kLongestStartTag - length_) {
    run = run.substr(0, kLongestStartTag - length_);
    complete_ = true;
  }
  length_ += run.size();
  // A quoted run is passed over whole; the bytes between are a few, of
  // names, which are seen where they stand unless a line break cut one.
  std::size_t at = 0;
  std::size_t nameFrom = 0;  // where the bytes of the name being read start in `run`
  while (at < run.size()) {
    if (quote_ != '\0') {
      const void* close = std::memchr(run.data() + at, quote_, run.size() - at);
      const std::size_t end = close ? static_cast<std::size_t>(static_cast<const char*>(close) - run.data()) : run.size();
      if (value_ != nullptr) value_->append(run.substr(at, end - at));
      if (close == nullptr) return;
      if (value_ != nullptr) {
        ++count_;
        // The first kind of number read whole is the record's: what
        // follows does not change it.
        if (keep_ == Keep::kNumberAttributes && NumberKind() != nullptr) {
          complete_ = true;
          return;
        }
      }
      quote_ = '\0';
      value_ = nullptr;
      at = nameFrom = end + 1;
      continue;
    }
    while (at < run.size() && !IsBlank(run[at]) && !IsQuote(run[at]) && run[at] != '>') ++at;
    if (at == run.size()) {
      name_.append(run.substr(nameFrom));
      return;
    }
    const char byte = run[at];
    if (byte == '>') {
      complete_ = true;
      return;
    }
    if (IsQuote(byte)) {
      quote_ = byte;
      std::string_view name = run.substr(nameFrom, at - nameFrom);
      if (!name_.empty()) name = name_.append(name);
      if (name.size() > 1 && name.back() == '=') value_ = Kept(name.substr(0, name.size() - 1));
    }
    name_.clear();
    at = nameFrom = at + 1;
  }
}

std::string_view StartTag::ValueOf(std::string_view name) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (attributes_[i].first == name) return TrimBlanks(attributes_[i].second);
  }
  return {};
}

const std::span<const std::string_view>* StartTag::NumberKind() const {
  for (const std::span<const std::string_view>& kind : kNumberKinds) {
    if (std::all_of(kind.begin(), kind.end(), [this](std::string_view name) { return !ValueOf(name).empty(); })) {
      return &kind;
    }
  }
  return nullptr;
}

void InvoiceNumber(const StartTag& tag, std::string& number) {
  number.clear();
  const std::span<const std::string_view>* kind = tag.NumberKind();
  if (kind == nullptr) return;
  for (const std::string_view name : *kind) {
    if (!number.empty()) number += ' ';
    number.append(name).append("=\"").append(tag.ValueOf(name)).append("\"");
  }
}

std::vector<Attribute> RecordAttributes(std::string_view recordBytes) {
  const StartTag tag = TagOf(recordBytes, StartTag::Keep::kAll);
  return {tag.Attributes().begin(), tag.Attributes().begin() + static_cast<std::ptrdiff_t>(tag.Count())};
}

std::string RecordInvoiceNumber(std::string_view recordBytes) {
  std::string number;
  InvoiceNumber(TagOf(recordBytes, StartTag::Keep::kNumberAttributes), number);
  return number;
}

}  // namespace tessarine
