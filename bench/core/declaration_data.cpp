/*
 * Builds a declaration in memory: a fixed header, numbered records until the size is reached, then
 * the closing tags. Equal arguments give equal bytes.
 */
#include "bench/core/declaration_data.h"

#include <algorithm>
#include <string_view>

namespace tessarine::bench {

namespace {
// "商品名称规格型号" and "北京市海淀区" in GBK.
constexpr std::string_view kGoods = "\xC9\xCC\xC6\xB7\xC3\xFB\xB3\xC6\xB9\xE6\xB8\xF1\xD0\xCD\xBA\xC5";
constexpr std::string_view kPlace = "\xB1\xB1\xBE\xA9\xCA\xD0\xBA\xA3\xB5\xED\xC7\xF8";
}  // namespace

// Adding 14, half a step, rounds to the nearest repeat: 213 gives (213 - 101 + 14) / 28 = 4. The
// max keeps the unsigned subtraction from wrapping below 101.
std::string MakeLargeDeclaration(std::size_t bytes, std::size_t firstRecord, std::size_t recordBytes) {
  // A record's fixed part is 101 bytes; each repeat of the goods and the
  // place adds 28.
  const std::size_t repeats = (std::max<std::size_t>(recordBytes, 101) - 101 + 14) / 28;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Root>\r\n"
      "<TAXPAYER SWSBH=\"110108MA00ABCDEF\" NSRMC=\"\xB1\xB1\xBE\xA9\xC3\xB3\xD2\xD7\xD3\xD0\xCF\xDE\xB9\xAB\xCB\xBE\">\r\n"
      "<SCHEMA NAME=\"HGJKS\" CHSNAME=\"\xBA\xA3\xB9\xD8\xBD\xF8\xBF\xDA\" SSSQ=\"201901\" CRC=\"0\"/>\r\n"
      "<Head RECORDCOUNT=\"0\" CJLX=\"1\"/>\r\n<Records>\r\n";
  text.reserve(bytes + 400);
  // The size is tested before each record, so the last one may pass `bytes`, and a small `bytes`
  // leaves no records at all.
  for (std::size_t n = firstRecord; text.size() < bytes; ++n) {
    const std::string number = std::to_string(1000000000 + n);
    text += "<Record JKSHM=\"";
    text += number;
    text += "\" TFRQ=\"20190115\" SPMC=\"";
    for (std::size_t i = 0; i < repeats; ++i) text += kGoods;
    text += "\" DZ=\"";
    for (std::size_t i = 0; i < repeats; ++i) text += kPlace;
    text += "\" SE=\"1234.56\" JE=\"7262.12\" BZ=\"";
    text += number;
    text += "\"/>\r\n";
  }
  return text + "</Records>\r\n</TAXPAYER>\r\n</Root>\r\n";
}

}  // namespace tessarine::bench
