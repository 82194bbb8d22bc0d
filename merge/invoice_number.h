// The invoice a record declares, by its invoice number, where it carries one.
// Two records of one number are one invoice declared twice, however their
// other attributes differ (an amount corrected in one of them).
//
// A record's attributes are read from its start tag in its normalised form
// (without CR and LF bytes, as records are compared): the bytes from its
// "<Record " up to the first ">" outside a quoted value. An attribute is
// NAME="VALUE" or NAME='VALUE', its NAME running back from the "=" to a blank
// or to the quote that closes the value before it. No XML is parsed: no
// entities are resolved, and blanks around the "=" make no attribute.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

// A start tag longer than this is read up to here.
inline constexpr std::size_t kLongestStartTag = 64 * 1024;

// Collects a record's start tag from the runs of its normalised form.
class StartTag {
 public:
  void Start();
  void Add(std::string_view run);
  std::string_view Text() const { return text_; }

 private:
  std::string text_;
  char quote_ = '\0';  // the quote of the value the tag is in, if any
  bool complete_ = false;
};

// The record's invoice number, from its start tag: NAME="VALUE" for each
// attribute of the first kind of number whose attributes the tag carries
// all, with values that are not blank alone, each value trimmed of blanks
// at its ends, one space between them. Empty when the record carries none.
void InvoiceNumber(std::string_view startTag, std::string& number);

// The attributes of a record's start tag, in order, from its bytes as a text
// holds them (line breaks and all).
std::vector<std::pair<std::string, std::string>> RecordAttributes(std::string_view recordBytes);

// The invoice number of a record, from its bytes as a text holds them.
std::string RecordInvoiceNumber(std::string_view recordBytes);

}  // namespace tessarine
