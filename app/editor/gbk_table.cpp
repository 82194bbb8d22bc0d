#include "app/editor/gbk_table.h"

#include <array>
#include <cstdint>

#include "app/gbk_text.h"

namespace tessarine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kFirstLead = 0x81;
constexpr int kLeadCount = 0xFE - kFirstLead + 1;

bool IsPrivateUse(char16_t code) { return code >= 0xE000 && code <= 0xF8FF; }

// Both directions of the codec, taken once from Qt's GBK decoder so that
// display and typing agree with each other for every byte pair.
class GbkTable {
 public:
  static const GbkTable& Instance() {
    static const GbkTable table;
    return table;
  }

  // 0 when the pair has no character.
  char16_t Pair(unsigned char lead, unsigned char trail) const {
    return pairs_[(lead - kFirstLead) * 256 + trail];
  }
  // 0 when the single byte 0x80..0xFF has no character of its own.
  char16_t High(unsigned char byte) const { return high_[byte - 0x80]; }
  // The GBK bytes of a character above 0x7F as (lead << 8 | trail), or a
  // single byte; 0 when GBK has none.
  std::uint16_t Encoded(char16_t code) const { return encoded_[code]; }

 private:
  GbkTable() : pairs_(kLeadCount * 256), encoded_(0x10000) {
    GbkDecoder gbk;
    const auto decode = [&gbk](QByteArrayView bytes) -> char16_t {
      const QString text = gbk.Decode(bytes);
      return text.size() == 1 && text[0].unicode() != kReplacement ? text[0].unicode() : 0;
    };
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char single = static_cast<char>(byte);
      const char16_t code = decode(QByteArrayView(&single, 1));
      // The decoder maps stray bytes such as 0xFF into the private use area;
      // those are shown as invalid rather than as an empty box.
      high_[byte - 0x80] = IsPrivateUse(code) ? 0 : code;
      if (high_[byte - 0x80] != 0) encoded_[code] = static_cast<std::uint16_t>(byte);
    }
    for (int lead = kFirstLead; lead < kFirstLead + kLeadCount; ++lead) {
      for (int trail = 0; trail < 256; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t code = decode(QByteArrayView(pair, 2));
        pairs_[(lead - kFirstLead) * 256 + trail] = code;
        if (code != 0 && encoded_[code] == 0) {
          encoded_[code] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
      }
    }
  }

  std::vector<char16_t> pairs_;
  std::array<char16_t, 128> high_{};
  std::vector<std::uint16_t> encoded_;
};

void AppendCode(EncodedText& out, char32_t code) {
  if (code < 0x80) {
    out.bytes += static_cast<char>(code);
    return;
  }
  const std::uint16_t encoded = code < 0x10000 ? GbkTable::Instance().Encoded(static_cast<char16_t>(code)) : 0;
  if (encoded == 0) {
    out.foreign.push_back({out.bytes.size(), code});
    out.bytes += '?';
  } else if (encoded > 0xFF) {
    out.bytes += static_cast<char>(encoded >> 8);
    out.bytes += static_cast<char>(encoded & 0xFF);
  } else {
    out.bytes += static_cast<char>(encoded);
  }
}

}  // namespace

ShownChar ShowGbkChar(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte == '\t') return {byte, 1, ShownChar::Kind::kTab};
  if (byte < 0x20 || byte == 0x7F) return {byte, 1, ShownChar::Kind::kControl};
  if (byte < 0x80) return {byte, 1, ShownChar::Kind::kText};
  const GbkTable& table = GbkTable::Instance();
  const std::size_t length = GbkCharLength(text, pos);
  const char16_t code = length == 2 ? table.Pair(byte, static_cast<unsigned char>(text[pos + 1])) : table.High(byte);
  if (code == 0) return {kReplacement, length, ShownChar::Kind::kInvalid};
  return {code, length, ShownChar::Kind::kText};
}

EncodedText EncodeGbk(const QString& text) {
  EncodedText out;
  out.bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
  const std::u32string codes = text.toStdU32String();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t code = codes[i];
    if (code == U'\r' || code == U'\n') {
      out.bytes += "\r\n";
      if (code == U'\r' && i + 1 < codes.size() && codes[i + 1] == U'\n') ++i;
    } else {
      AppendCode(out, code);
    }
  }
  return out;
}

}  // namespace tessarine
