// The command line's words for the logic's notices, in the user's language:
// one table per language.
#pragma once

#include <cstddef>
#include <string>

#include "merge/messages.h"

namespace tessarine {

enum class Language { kEnglish, kChinese };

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
