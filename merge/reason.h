// Why something failed or was refused, as data. The command line words it in
// English (English below) and the window in Chinese, each from the same data,
// so no front end ever has to read another's sentences.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <variant>

#include "files/file_error.h"
#include "merge/markers.h"

namespace tessarine {

// What keeps a text from being a declaration the merge can work on.
struct MarkerFault {
  enum class Kind {
    kMissing,         // `marker` does not occur
    kOutOfOrder,      // `marker` comes before `other`, which must come first
    kNoCountInMerge,  // the merged text would have no "RECORDCOUNT=" before "CJLX="
    kKeyTooLong,      // the key after `marker` has no end within kLongestKey bytes
  };
  Kind kind = Kind::kMissing;
  Marker marker = Marker::kTaxpayerStart;
  Marker other = Marker::kTaxpayerStart;
  bool operator==(const MarkerFault&) const = default;
};

// A key value longer than this is no key: nothing in a declaration's header
// comes near it, and a search for its end must not hold a whole file.
inline constexpr std::uint64_t kLongestKey = 4096;

// A value of a later file that differs from the reference's: a key, or the
// encoding its XML declaration names. Both as bytes, untrimmed as cut.
struct ValuesDiffer {
  std::string reference;
  std::string file;
  bool operator==(const ValuesDiffer&) const = default;
};

// The invoice number (as InvoiceNumber gives it, GBK bytes) of the first
// record of a file whose number the merge holds with other bytes.
struct InvoiceMergedBefore {
  std::string number;
  bool operator==(const InvoiceMergedBefore&) const = default;
};

// A character in the editor that GBK cannot encode, and where it stands.
struct UnencodableCharacter {
  char32_t character = 0;
  std::uint64_t line = 0;    // 1-based
  std::uint64_t column = 0;  // 1-based, in characters
  bool operator==(const UnencodableCharacter&) const = default;
};

struct OutOfMemory {
  bool operator==(const OutOfMemory&) const = default;
};

// An error no part of the program expected; `what` is for the command line.
struct UnexpectedError {
  std::string what;
  bool operator==(const UnexpectedError&) const = default;
};

using Reason = std::variant<std::monostate, FileFault, MarkerFault, ValuesDiffer, InvoiceMergedBefore,
                            UnencodableCharacter, OutOfMemory, UnexpectedError>;

// The command line's English for `reason`; empty for no reason.
std::string English(const Reason& reason);

// An error that carries its reason. FileError carries a FileFault the same way.
class ReasonError : public std::exception {
 public:
  explicit ReasonError(Reason reason);
  const Reason& GetReason() const { return reason_; }
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  Reason reason_;
  std::string english_;
};

// The reason of the exception being handled; call it inside a catch block.
Reason CaughtReason();

}  // namespace tessarine
