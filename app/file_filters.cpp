/*
 * Splits one filter string into a table of file types on first use, then answers every query from
 * that table. The dialog names are built from it in the same order, so one index serves both lists
 * and leads from a chosen filter name to the suffix for a save.
 */
#include "app/file_filters.h"

#include <QFileInfo>

namespace tessarine {

namespace {

// Pairs of description and ';'-separated masks.
constexpr char kFilter[] =
    "XML文件(*.xml)|*.XML|txt文件(*.txt)|*.txt|SQL文件(*.sql)|*.sql|所有文件(*.*)|*.*";

std::vector<FileFilter> ParsedFilters() {
  const QStringList parts = QString::fromUtf8(kFilter).split(u'|');
  std::vector<FileFilter> filters;
  // Takes two parts at a time; a last description without masks would be dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters.push_back({parts[i], parts[i + 1].split(u';', Qt::SkipEmptyParts)});
  }
  return filters;
}

// A mask as the file systems the filter was written for read it: without
// regard to letter case, and "*.*" for every file.
QStringList Patterns(const QStringList& masks) {
  QStringList patterns;
  for (const QString& mask : masks) {
    if (mask == QLatin1String("*.*")) {
      patterns << QStringLiteral("*");
      continue;
    }
    patterns << mask << mask.toLower() << mask.toUpper();
  }
  // "*.XML" equals its own upper-case form, so its three entries shrink to "*.XML" and "*.xml".
  patterns.removeDuplicates();
  return patterns;
}

}  // namespace

const std::vector<FileFilter>& DeclarationFilters() {
  // Parsed once, so returned references stay valid until the program exits.
  static const std::vector<FileFilter> filters = ParsedFilters();
  return filters;
}

QStringList DeclarationNameFilters() {
  QStringList names;
  for (const FileFilter& filter : DeclarationFilters()) {
    names << filter.description + QStringLiteral(" (") + Patterns(filter.masks).join(u' ') + u')';
  }
  return names;
}

int IndexOfNameFilter(const QString& name) {
  const std::vector<FileFilter>& filters = DeclarationFilters();
  const QStringList names = DeclarationNameFilters();
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (filters[i].description == name || names[static_cast<qsizetype>(i)] == name) return static_cast<int>(i);
  }
  return -1;
}

QString SuffixOfFilter(int index, const QString& fallback) {
  const std::vector<FileFilter>& filters = DeclarationFilters();
  if (index < 0 || static_cast<std::size_t>(index) >= filters.size()) return fallback;
  // "*.XML" gives "XML" and "*.*" gives "*"; a filter without masks gives an empty string, which
  // also means the fallback.
  const QString suffix = filters[static_cast<std::size_t>(index)].masks.value(0).section(u'.', 1);
  return suffix == QLatin1String("*") || suffix.isEmpty() ? fallback : suffix;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  const QFileInfo info(path);
  // The folder test asks the disk, so the answer depends on what exists there now.
  if (suffix.isEmpty() || info.isDir() || info.fileName().contains(u'.')) return path;
  return path + u'.' + suffix;
}

}  // namespace tessarine
