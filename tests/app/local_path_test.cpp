#include "app/local_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <map>

#include "files/file_error.h"

namespace tessarine {
namespace {

// Names and their bytes in each code page that holds them.
struct NameCase {
  const char* name;
  std::map<std::string, std::string_view> bytes;  // by code page; none: it cannot hold the name
};

const NameCase kNames[] = {
    {"C:/data/out_JK.XML",
     {{"UTF-8", "C:/data/out_JK.XML"}, {"code page 936", "C:/data/out_JK.XML"}, {"code page 1252", "C:/data/out_JK.XML"}}},
    {"合并结果_JK.XML",
     {{"UTF-8", "\xE5\x90\x88\xE5\xB9\xB6\xE7\xBB\x93\xE6\x9E\x9C_JK.XML"},
      {"code page 936", "\xBA\xCF\xB2\xA2\xBD\xE1\xB9\xFB_JK.XML"}}},
    {"r\u00E9sum\u00E9.xml",
     {{"UTF-8", "r\xC3\xA9sum\xC3\xA9.xml"}, {"code page 936", "r\xA8\xA6sum\xA8\xA6.xml"}, {"code page 1252", "r\xE9sum\xE9.xml"}}},
    {"\uD55C\uAE00.xml", {{"UTF-8", "\xED\x95\x9C\xEA\xB8\x80.xml"}}},  // Hangul: not in GBK, not in 1252
    {"a\U0001F600.xml", {{"UTF-8", "a\xF0\x9F\x98\x80.xml"}}},           // beyond the 16-bit range
    // What a file dialog shows for bytes that are no text: no name at all.
    {"x\uFFFD_JK.XML", {}},
};

TEST(LocalPath, IsTheNameInTheSystemsCodePageOrARefusalNamingIt) {
  const std::string codePage = SystemCodePageName();
  for (const NameCase& c : kNames) {
    const QString name = QString::fromUtf8(c.name);
    const auto expected = c.bytes.find(codePage);
    if (expected != c.bytes.end()) {
      EXPECT_EQ(LocalPath(name), expected->second) << c.name << " in " << codePage;
      EXPECT_EQ(QString::fromStdString(ShownName(std::string(expected->second))), QDir::toNativeSeparators(name)) << c.name << " in " << codePage;
      continue;
    }
    try {
      LocalPath(name);
      ADD_FAILURE() << c.name << " taken in " << codePage;
    } catch (const FileError& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.starts_with("Cannot use file name " + std::string(c.name) + ": " + codePage +
                                   " has no character \""))
          << what;
    }
  }
}

TEST(LocalPath, RefusalNamesTheFirstCharacterTheCodePageLacks) {
  if (SystemCodePageName() == "UTF-8") GTEST_SKIP() << "UTF-8 holds every character";
  try {
    LocalPath(QString::fromUtf8("out\uD55C\uAE00.xml"));
    FAIL() << "no refusal";
  } catch (const FileError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(" has no character \"\uD55C\"")) << e.what();
  }
}

}  // namespace
}  // namespace tessarine
