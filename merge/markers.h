// The fixed ASCII markers at which declarations are cut and joined: the one
// place their bytes are spelled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarine {

// The markers whose first occurrence a merge needs.
enum class Marker : std::size_t {
  kTaxpayerStart,   // "TAXPAYER SWSBH="
  kTaxpayerEnd,     // "\" NSRMC"
  kSchemaStart,     // "SCHEMA NAME="
  kSchemaEnd,       // "\" CHSNAME"
  kPeriodStart,     // "\" SSSQ=\""
  kPeriodEnd,       // "\" CRC="
  kListOpen,        // "<Records>"
  kListClose,       // "</Records>"
  kCountAttribute,  // "RECORDCOUNT="
  kCountFollower,   // "CJLX="
};
inline constexpr std::size_t kMarkerCount = 10;

inline constexpr std::array<std::string_view, kMarkerCount> kMarkerTexts = {
    "TAXPAYER SWSBH=", "\" NSRMC", "SCHEMA NAME=", "\" CHSNAME", "\" SSSQ=\"",
    "\" CRC=",         "<Records>", "</Records>", "RECORDCOUNT=", "CJLX="};

constexpr std::string_view MarkerText(Marker marker) { return kMarkerTexts[static_cast<std::size_t>(marker)]; }

// The longest marker: a scanner fed text in pieces keeps one byte fewer.
inline constexpr std::size_t kLongestMarker = MarkerText(Marker::kTaxpayerStart).size();

// What the record count counts (capital R, one space), and what begins a
// record in the duplicate search.
inline constexpr std::string_view kRecordMarker = "Record ";
inline constexpr std::string_view kRecordStart = "<Record ";

// The XML declaration a text starts with, and the encoding it names: the
// value of its "encoding=" attribute, in single or double quotes.
inline constexpr std::string_view kXmlDeclarationOpen = "<?xml";
inline constexpr std::string_view kXmlDeclarationClose = "?>";
inline constexpr std::string_view kEncodingAttribute = "encoding=";
// The bytes at a text's start that hold its XML declaration, if it has one.
inline constexpr std::size_t kXmlDeclarationBytes = 256;

// The markers a header key is cut between. The value starts `offset` bytes
// after the start marker's position: its length plus one for the opening
// quote it does not hold (the period's marker holds that quote itself).
struct KeyMarkers {
  Marker start;
  std::int64_t offset;
  Marker end;
};
inline constexpr KeyMarkers kTaxpayerMarkers{Marker::kTaxpayerStart, 16, Marker::kTaxpayerEnd};
inline constexpr KeyMarkers kSchemaMarkers{Marker::kSchemaStart, 13, Marker::kSchemaEnd};
inline constexpr KeyMarkers kPeriodMarkers{Marker::kPeriodStart, 8, Marker::kPeriodEnd};
// In the order the keys are compared: taxpayer, schema, period.
inline constexpr std::array<KeyMarkers, 3> kKeyMarkers = {kTaxpayerMarkers, kSchemaMarkers, kPeriodMarkers};

}  // namespace tessarine
