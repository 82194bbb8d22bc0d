/*
 * Words a reason as English and turns a caught exception back into a reason. English visits the
 * variant, and overload resolution picks the EnglishOf for what it holds, so a new alternative
 * needs an overload here. ReasonError words its reason once, when built, and CaughtReason later
 * copies the reason out of it.
 */
#include "merge/reason.h"

#include <new>

#include "files/utf8.h"

namespace tessarine {

namespace {

std::string Quoted(Marker marker) { return "\"" + std::string(MarkerText(marker)) + "\""; }

std::string EnglishOf(std::monostate) { return {}; }

// An exact match on FileFault wins over the conversion to Reason, which would lead back here.
std::string EnglishOf(const FileFault& fault) { return English(fault); }

std::string EnglishOf(const MarkerFault& fault) {
  switch (fault.kind) {
    case MarkerFault::Kind::kMissing:
      return Quoted(fault.marker) + " is missing";
    case MarkerFault::Kind::kOutOfOrder:
      return Quoted(fault.marker) + " comes before " + Quoted(fault.other);
    case MarkerFault::Kind::kNoCountInMerge:
      return "the merged text would have no " + Quoted(Marker::kCountAttribute) + " before " +
             Quoted(Marker::kCountFollower);
    case MarkerFault::Kind::kKeyTooLong:
      return "the value after " + Quoted(fault.marker) + " has no end within " + std::to_string(kLongestKey) +
             " bytes";
  }
  return {};
}

std::string EnglishOf(const ValuesDiffer& values) {
  return "the file has \"" + Utf8FromGbk(values.file) + "\", the reference \"" + Utf8FromGbk(values.reference) +
         "\"";
}

std::string EnglishOf(const InvoiceMergedBefore& invoice) { return "the first: " + Utf8FromGbk(invoice.number); }

std::string EnglishOf(const UnencodableCharacter& unencodable) {
  char code[16];
  // At least four hex digits: 0x41 gives U+0041 and 0x1F600 gives U+1F600. Even eight digits fit
  // in the 16 bytes.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unencodable.character));
  return "The character " + Utf8FromCode(unencodable.character) + " (" + code + ") at line " +
         std::to_string(unencodable.line) + ", column " + std::to_string(unencodable.column) +
         " has no GBK encoding";
}

std::string EnglishOf(OutOfMemory) { return "out of memory"; }

std::string EnglishOf(const UnexpectedError& error) { return error.what; }

}  // namespace

std::string English(const Reason& reason) {
  return std::visit([](const auto& data) { return EnglishOf(data); }, reason);
}

// `reason_` is declared first and so is set first; `english_` must read the member, as the
// parameter has been moved from by then.
ReasonError::ReasonError(Reason reason) : reason_(std::move(reason)), english_(English(reason_)) {}

Reason CaughtReason() {
  try {
    // With no exception being handled, this ends the program through std::terminate. ReasonError
    // and std::bad_alloc derive from std::exception, so their handlers must stand before its own
    // or their data would shrink to a plain text.
    throw;
  } catch (const FileError& e) {
    return e.Fault();
  } catch (const ReasonError& e) {
    return e.GetReason();
  } catch (const std::bad_alloc&) {
    return OutOfMemory{};
  } catch (const std::exception& e) {
    return UnexpectedError{e.what()};
  } catch (...) {
    return UnexpectedError{"unknown error"};
  }
}

}  // namespace tessarine
