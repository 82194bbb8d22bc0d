// The file types of the window's dialogs, and the suffix each gives a name
// typed or saved without one, on every platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/file_filters.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

TEST(FileFiltersTest, FourTypesInTheirOrderWithTheirMasks) {
  const std::vector<FileFilter>& filters = DeclarationFilters();
  ASSERT_EQ(filters.size(), 4u);
  const char* const expected[][2] = {
      {"XML文件(*.xml)", "*.XML"}, {"txt文件(*.txt)", "*.txt"}, {"SQL文件(*.sql)", "*.sql"}, {"所有文件(*.*)", "*.*"}};
  for (std::size_t i = 0; i < filters.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(filters[i].description, QString::fromUtf8(expected[i][0]));
    EXPECT_EQ(filters[i].masks, QStringList{QString::fromUtf8(expected[i][1])});
  }
}

TEST(FileFiltersTest, QtNamesReadTheMasksWithoutRegardToCase) {
  EXPECT_EQ(DeclarationNameFilters(),
            QStringList({QString::fromUtf8("XML文件(*.xml) (*.XML *.xml)"), QString::fromUtf8("txt文件(*.txt) (*.txt *.TXT)"),
                         QString::fromUtf8("SQL文件(*.sql) (*.sql *.SQL)"), QString::fromUtf8("所有文件(*.*) (*)")}));
}

TEST(FileFiltersTest, AFilterIsKnownByItsQtNameOrItsLabel) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"XML文件(*.xml) (*.XML *.xml)", 0}, {"XML文件(*.xml)", 0}, {"所有文件(*.*)", 3},
      {"SQL文件(*.sql) (*.sql *.SQL)", 2}, {"XML文件", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexOfNameFilter(QString::fromUtf8(c.name)), c.index) << c.name;
}

TEST(FileFiltersTest, SuffixOfFilter) {
  struct Case {
    int index;
    const char* fallback;
    const char* suffix;
  };
  const Case cases[] = {
      {0, "TXT", "XML"}, {1, "TXT", "txt"}, {2, "TXT", "sql"},
      {3, "TXT", "TXT"},  // all files: the dialog's own default
      {3, "xml", "xml"}, {-1, "TXT", "TXT"}, {4, "TXT", "TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuffixOfFilter(c.index, QString::fromLatin1(c.fallback)), QString::fromLatin1(c.suffix))
        << "filter " << c.index << ", fallback " << c.fallback;
  }
}

// The name a save writes: the suffix only where the name has none.
TEST(FileFiltersTest, WithDefaultSuffix) {
  const testing::ScratchDir dir;
  ASSERT_TRUE(QDir().mkdir(Local(dir.Path("folder"))));
  struct Case {
    const char* name;
    const char* suffix;
    const char* written;
  };
  const Case cases[] = {
      {"merged", "XML", "merged.XML"},
      {"lower.xml", "XML", "lower.xml"},  // a suffix in another letter case is one
      {"Mixed.Xml", "XML", "Mixed.Xml"},
      {"税号中文.xml", "XML", "税号中文.xml"},
      {"2019.01", "XML", "2019.01"},
      {"notes.txt", "sql", "notes.txt"},
      {"merged", "", "merged"},
      {"folder", "XML", "folder"},
      {"a.b/merged", "TXT", "a.b/merged.TXT"},  // a dot in a folder's name is no suffix
  };
  for (const Case& c : cases) {
    const QString folder = Local(dir.Path(""));
    EXPECT_EQ(WithDefaultSuffix(folder + QString::fromUtf8(c.name), QString::fromLatin1(c.suffix)),
              folder + QString::fromUtf8(c.written))
        << c.name << " with " << c.suffix;
  }
}

}  // namespace
}  // namespace tessarine
