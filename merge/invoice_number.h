// The invoice a record declares, by its invoice number, where it carries one.
// Two records of one number are one invoice declared twice, however their
// other attributes differ (an amount corrected in one of them).
//
// A record's attributes are read from its start tag in its normalised form
// (without CR and LF bytes, as records are compared): its bytes from "<Record "
// up to the first ">" outside quotes, at most kLongestStartTag. A quote right
// after "=" opens an attribute's value, which runs to the same quote again;
// its name is the bytes before the "=" back to a blank, a value's closing
// quote or the tag's start. A quote anywhere else opens a quoted run that is
// no attribute. No XML is parsed: no entities are resolved, and blanks
// around the "=" make no attribute.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

// A start tag longer than this is read up to here.
inline constexpr std::size_t kLongestStartTag = 64 * 1024;

using Attribute = std::pair<std::string, std::string>;  // name, value as written

// Reads a record's start tag from the runs of its normalised form, as they
// come, keeping the attributes an invoice number is made of (the first of
// each name) up to where they make one, or all of them to the tag's end.
class StartTag {
 public:
  enum class Keep { kNumberAttributes, kAll };
  explicit StartTag(Keep keep = Keep::kNumberAttributes) : keep_(keep) {}

  void Start();
  void Add(std::string_view run);
  // The attributes kept, in their order in the tag: the first `Count()`.
  const std::vector<Attribute>& Attributes() const { return attributes_; }
  std::size_t Count() const { return count_; }
  // The value of the first attribute `name` kept, trimmed of blanks at its
  // ends; empty when there is none.
  std::string_view ValueOf(std::string_view name) const;
  // The first kind of invoice number (its attributes' names, in order) whose
  // values are all kept and not empty, or null.
  const std::span<const std::string_view>* NumberKind() const;

 private:
  // Where the value of the attribute `name` goes, or null when it is not kept.
  std::string* Kept(std::string_view name);

  Keep keep_;
  std::vector<Attribute> attributes_;  // their storage serves record after record
  std::size_t count_ = 0;
  std::size_t length_ = 0;  // the bytes read
  bool complete_ = false;
  char quote_ = '\0';       // the quote of the run the tag is in, if any
  std::string* value_ = nullptr;  // where that run's bytes go, if anywhere
  std::string name_;        // the bytes since a blank or a closing quote
};

// The record's invoice number from its start tag: NAME="VALUE" for each
// attribute of the kind of number that the tag, read in order, carries whole
// first (all its attributes, with values that are not blank alone), each
// value trimmed of blanks at its ends, one space between them. Empty when
// the record carries none.
void InvoiceNumber(const StartTag& tag, std::string& number);

// The attributes of a record's start tag, in order, from its bytes as a text
// holds them (line breaks and all).
std::vector<Attribute> RecordAttributes(std::string_view recordBytes);

// The invoice number of a record, from its bytes as a text holds them.
std::string RecordInvoiceNumber(std::string_view recordBytes);

}  // namespace tessarine
