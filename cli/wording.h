// The command line's words, in the user's language: its own sentences, one
// table per language, and the logic's notices and reasons.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "crc/companion.h"
#include "merge/messages.h"

namespace tessarine {

enum class Language { kEnglish, kChinese };

// The command line's own sentences. Machine-read output (crc's lines, check
// --json's members) has none: it reads alike in every language.
enum class Phrase {
  // Usage errors.
  kTryHelp,
  kNoCommand,
  kUnknownCommand,
  kUnknownOption,
  kTakesNoValue,
  kNeeds,
  kGivenTwice,
  kValueEmpty,
  kGoesWithOnly,
  kGoesWithChecksOnly,
  kListSeparator,
  kNeedsAFile,
  kByKeyTakesNoOutput,
  kNoStandardOutput,
  kCannotWriteStandardOutput,
  // merge.
  kOutputExists,
  kNotEndingInJkXml,
  kOwnName,
  kGroupMerged,
  // A check's verdict on a file: verify, crc -c and check.
  kPassed,
  kFailed,
  kFailedBecause,
  kFailedUnread,
  kNotACrcLine,
  kNoCrcLine,
  kNoKeys,
  kCompanionMissing,
  kNameDiffers,
  kCrcDiffers,
  kNotCompanionForm,
  kDifferenceSeparator,
  // check's report.
  kCannotRead,
  kIsDeclaration,
  kNoDeclaration,
  kEncoding,
  kEncodingNotGbk,
  kNoEncoding,
  kKeys,
  kTaxpayer,
  kSchema,
  kPeriod,
  kKey,
  kEmptyKey,
  kFileName,
  kRecords,
  kRecordsDiffer,
  kDeclaredCount,
  kNoDeclaredCount,
  kNoDuplicates,
  kDuplicates,
  kRepeats,
  kNoSameInvoices,
  kSameInvoices,
  kSameInvoice,
  kOneDiffers,
  kSomeDiffer,
  kOtherBytesDiffer,
  kPairSeparator,
  kMorePairs,
  kCompanionOfInput,
  kCompanionPassed,
  kCompanionAbsent,
  kCompanionFailed,
  // Opening the window.
  kNoDisplay,
  kDisplayUnusable,
  kNoXServer,
  kXServerRefuses,
  kCannotOpenWindow,
  kNoProgramFolder,
  // --help.
  kHelpIntroduction,
  kHelpOptions,
  kHelpExitStatus,
  kMergeHelp,
  kCrcHelp,
  kVerifyHelp,
  kCheckHelp,
  kOutputHelp,
  kNoDuplicatesHelp,
  kNoClobberHelp,
  kByKeyHelp,
  kDirectoryHelp,
  kJsonHelp,
  kFilesFromHelp,
  kNullHelp,
  kCheckOptionHelp,
  kQuietHelp,
  kStatusHelp,
  kHelpHelp,
  kVersionHelp,
};

// `phrase` in `language`, each "{N}" in it replaced by the Nth of `values`.
std::string SayIn(Language language, Phrase phrase, std::initializer_list<std::string_view> values = {});

// SayIn the user's language (MessageLanguage).
std::string Say(Phrase phrase, std::initializer_list<std::string_view> values = {});

// What keeps the companion at `companionPath` from agreeing with its
// declaration `entry`, as `comparison` found it; empty when nothing does.
std::string CompanionWording(const CompanionComparison& comparison, const std::string& companionPath,
                             const CompanionEntry& entry, Language language);

// The notice's text in `language`. Chinese is the window's own text, byte for
// byte, where the window has one. An input that does not exist is said to
// be missing, in place of the window's "no file opened, choose again".
std::string NoticeWording(const Message& message, Language language);

// `reason` in `language`, as English() or the window words it, except that a
// file that could not be made because its folder refuses new files names
// that folder: the file itself may well let itself be written.
std::string ReasonWording(const Reason& reason, Language language);

// What comes before a warning's text: "warning: ".
std::string WarningWording(Language language);

// That `refused` of `total` files were refused and nothing was written.
std::string RefusedWording(std::size_t refused, std::size_t total, Language language);

// Whether the message says only that its file does not exist: its reason
// adds nothing then.
bool SaysFileIsMissing(const Message& message);

}  // namespace tessarine
