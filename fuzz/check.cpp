/*
 * Compares values for the fuzz harnesses and ends the process at the first mismatch, after
 * printing both sides. Equal values return at once, so text is built only for a failure. Texts are
 * cut to a window and then escaped, which keeps reports short and readable.
 */
#include "fuzz/check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessarine::fuzz {

namespace {

// Long texts are shown around the first difference only.
constexpr std::size_t kShownBytes = 600;

// Printable ASCII as it is, every other byte as \xNN, so GBK and line breaks
// stay visible.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    // The backslash is escaped too, as \x5C, so a shown \x always starts an escaped byte.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

std::string_view Around(std::string_view text, std::size_t at) {
  // Half the window lies before the difference: for byte 1000 it covers bytes 700 to 1299, and for
  // byte 300 or less it starts at 0.
  const std::size_t from = at > kShownBytes / 2 ? at - kShownBytes / 2 : 0;
  return text.substr(std::min(from, text.size()), kShownBytes);
}

// When one text is a prefix of the other, the result is the shorter length: "ab" and "abc" give 2.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

[[noreturn]] void Diverged(std::string_view what, const std::string& details) {
  // The precision bounds the print because a string_view need not end in a null byte.
  std::fprintf(stderr, "\n=== DIVERGENCE: %.*s\n%s\n", static_cast<int>(what.size()), what.data(),
               details.c_str());
  std::abort();
}

}  // namespace

void ExpectSame(std::string_view what, std::string_view actual, std::string_view expected) {
  if (actual == expected) return;
  const std::size_t at = FirstDifference(actual, expected);
  Diverged(what, "first difference at byte " + std::to_string(at) + " (lengths " +
                     std::to_string(actual.size()) + " actual, " + std::to_string(expected.size()) +
                     " expected)\n  actual:   \"" + Escaped(Around(actual, at)) +
                     "\"\n  expected: \"" + Escaped(Around(expected, at)) + "\"");
}

void ExpectSame(std::string_view what, std::int64_t actual, std::int64_t expected) {
  if (actual == expected) return;
  Diverged(what, "  actual:   " + std::to_string(actual) + "\n  expected: " + std::to_string(expected));
}

void ExpectTrue(bool holds, std::string_view what, std::string_view input) {
  if (holds) return;
  // With no difference to centre on, the input's first 600 bytes are shown.
  Diverged(what, "  input: \"" + Escaped(Around(input, 0)) + "\"");
}

}  // namespace tessarine::fuzz
