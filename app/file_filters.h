// The file types the window's open and save dialogs offer, and the suffix a
// save gives a name typed without one, on every platform.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tessarine {

struct FileFilter {
  QString description;  // "XML文件(*.xml)"
  QStringList masks;    // "*.XML"; "*.*" for every file
};

// The declaration file types in the order the dialogs list them; the first
// is selected until the user confirms another.
const std::vector<FileFilter>& DeclarationFilters();

// The same as Qt's file dialog takes them, "XML文件(*.xml) (*.XML *.xml)":
// the masks as file systems without regard to letter case read them.
QStringList DeclarationNameFilters();

// The index in DeclarationFilters() of `name`, a filter as Qt's file
// dialog names it: one of DeclarationNameFilters(), or its description alone
// when the dialog hides the patterns. -1 for any other.
int IndexOfNameFilter(const QString& name);

// The suffix a save dialog gives a name typed without one while the filter
// at `index` is selected: the filter's own extension, or `fallback` for all
// files or an index out of range.
QString SuffixOfFilter(int index, const QString& fallback);

// `path` with "." and `suffix` added when its file name has no suffix (no
// ".", so ".xml" counts as one in any letter case) and it names no folder:
// the name a save writes, decided by the program on every platform.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

}  // namespace tessarine
