// The Chinese for a reason, in UTF-8: the window's words, which the command
// line speaks too under a Chinese locale.
#pragma once

#include <string>

#include "merge/reason.h"

namespace tessarine {

// The system's own words for a failed call's error code, in the user's
// language as far as the front end can have them.
using SystemWords = std::string (*)(int systemCode);

// `reason` in Chinese; empty for no reason.
std::string ChineseReason(const Reason& reason, SystemWords systemWords);

}  // namespace tessarine
