#include "app/save_suggestion.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tessarine {
namespace {

constexpr std::size_t kLongestFileName = 255;

// Printable ASCII that every file system the program runs on takes in a
// name: keys are letters and digits, and anything else in them is a sign
// of a text that is not what its markers promise.
bool IsUsableFileName(std::string_view name) {
  constexpr std::string_view kForbidden = "\\/:*?\"<>|";
  return !name.empty() && name.size() <= kLongestFileName && std::all_of(name.begin(), name.end(), [&](char c) {
    return c >= 0x20 && c <= 0x7E && kForbidden.find(c) == std::string_view::npos;
  });
}

}  // namespace

QString FirstSaveSuggestion(const QString& firstOpened, std::string_view recordedName) {
  if (!IsUsableFileName(recordedName)) return firstOpened;
  return QDir(QFileInfo(firstOpened).absolutePath()).filePath(QString::fromLatin1(recordedName));
}

}  // namespace tessarine
