// The `tessarine` program run as a user runs it, without a display.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>

#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/local_path.h"
#include "merge/messages.h"
#include "tests/cli/program.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::TextOf;

using testing::Outcome;
using testing::Tessarine;

QString Q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

class CommandLineTest : public ::testing::Test {
 protected:
  std::string Write(std::string_view name, const testing::DeclarationFields& fields) {
    return dir.Write(name, testing::MakeDeclaration(fields));
  }
  testing::ScratchDir dir;
};

TEST_F(CommandLineTest, MergeWritesTheResultAndItsCompanionThatVerifyAccepts) {
  testing::DeclarationFields second;
  second.records = {"3"};
  const std::string a = Write("a.xml", {}), b = Write("b.xml", second);
  const std::string out = dir.Path("out_JK.XML");

  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(a), Q(b)});
  ASSERT_EQ(merge.status, 0) << merge.err;
  const std::string merged = testing::ReadBytes(out);
  EXPECT_NE(merged.find("RECORDCOUNT=\"3\" CJLX="), std::string::npos);
  EXPECT_EQ(merged.find("</Records>"), merged.rfind("</Records>"));
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")),
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                CrcText(Crc32(0, merged)) + "\"/></CRC>\r\n");

  const Outcome verify = Tessarine({"verify", Q(out)});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, out + ": OK\n");
}

TEST_F(CommandLineTest, SingleFileIsLoadedAndSavedWithCompanion) {
  const std::string a = dir.Write("a.xml", testing::MakeDeclaration({.lineBreak = "\n"}));
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("one_JK.XML")), Q(a)});
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_EQ(testing::ReadBytes(dir.Path("one_JK.XML")), testing::MakeDeclaration({}));
  EXPECT_EQ(Tessarine({"verify", Q(dir.Path("one_JK.XML"))}).status, 0);
}

TEST_F(CommandLineTest, RefusedFilesAreEachReportedAndNothingIsWritten) {
  testing::DeclarationFields otherPeriod;
  otherPeriod.period = "201902";
  const std::string a = Write("a.xml", {}), c = Write("c.xml", otherPeriod);
  const std::string missing = dir.Path("missing.xml");
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(c), Q(missing)});
  EXPECT_EQ(merge.status, 1);
  EXPECT_NE(merge.err.find(c + ": " + testing::AsRedirected(TextOf(Notice::kOtherPeriod))), std::string::npos) << merge.err;
  EXPECT_NE(merge.err.find(missing + ": " + testing::AsRedirected(TextOf(Notice::kNoFileOpened))), std::string::npos) << merge.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "c.xml"}));
}

TEST_F(CommandLineTest, FailedWriteIsReportedWithThePath) {
  const std::string out = dir.Path("no/such/folder/out_JK.XML");
  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))});
  EXPECT_EQ(merge.status, 1);
  EXPECT_NE(merge.err.find("Cannot create file " + out), std::string::npos) << merge.err;
}

TEST_F(CommandLineTest, CrcPrintsEachFileAndReportsUnreadableOnes) {
  const std::string abc = dir.Write("abc", "abc");
  const std::string missing = dir.Path("missing");
  const Outcome crc = Tessarine({"crc", Q(abc), Q(missing)});
  EXPECT_EQ(crc.status, 1);
  EXPECT_EQ(crc.out, "352441C2  " + abc + "\n");
  EXPECT_NE(crc.err.find(missing), std::string::npos) << crc.err;
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  const Outcome crc = Tessarine({"crc", Q(dir.Write("abc", "abc"))}, "/dev/full");
  EXPECT_EQ(crc.status, 1);
  EXPECT_NE(crc.err.find("cannot write standard output: No space left on device"), std::string::npos) << crc.err;
}

TEST_F(CommandLineTest, VerifyNamesWhatDiffers) {
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))}).status, 0);
  std::string bytes = testing::ReadBytes(out);
  dir.Write("out_JK.XML", bytes + " ");
  Outcome verify = Tessarine({"verify", Q(out)});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.out.find(out + ": FAILED (CRC differs"), std::string::npos) << verify.out;

  dir.Write("out_JK.XML", testing::MakeDeclaration({.period = "209912"}));
  verify = Tessarine({"verify", Q(out)});
  EXPECT_NE(verify.out.find("FAILED (name differs"), std::string::npos) << verify.out;

  const std::string lone = dir.Write("lone_JK.XML", bytes);
  verify = Tessarine({"verify", Q(lone)});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.out.find("FAILED (companion missing"), std::string::npos) << verify.out;
}

TEST_F(CommandLineTest, FileWhoseRecordsWereAllMergedIsRefusedAndNothingIsWritten) {
  const std::string a = Write("a.xml", {});
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(a)});
  EXPECT_EQ(merge.status, 1);
  EXPECT_NE(merge.err.find(a + ": " + testing::AsRedirected(TextOf(Notice::kAlreadyMerged))), std::string::npos) << merge.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml"}));
}

TEST_F(CommandLineTest, RecordsMergedBeforeAreSkippedWithAWarningOrTheFileRefusedWithNoDuplicates) {
  const std::string first = testing::MakeDeclaration({.records = {"1", "2"}});
  const std::string a = dir.Write("a.xml", first);
  const std::string b = Write("b.xml", {.records = {"2", "3", "1"}});
  const std::string out = dir.Path("out_JK.XML");
  const std::string warning = b + ": " + testing::AsRedirected(TextOf(Notice::kSomeAlreadyMerged, 2));

  const Outcome strict = Tessarine({"merge", "--no-duplicates", "-o", Q(out), Q(a), Q(b)});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find(warning), std::string::npos) << strict.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "b.xml"}));

  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(a), Q(b)});
  EXPECT_EQ(merge.status, 0) << merge.err;
  EXPECT_NE(merge.err.find(warning), std::string::npos) << merge.err;
  std::string expected = first.substr(0, first.find("</Records>")) +
                         "<Record FPDM=\"3\" MC=\"\xC9\xCC\xC6\xB7\"/></Records></TAXPAYER></Root>";
  expected.replace(expected.find("RECORDCOUNT=\"2\""), 15, "RECORDCOUNT=\"3\"");
  EXPECT_EQ(testing::ReadBytes(out), expected);
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("duplicates: none"), std::string::npos) << check.out;
}

TEST_F(CommandLineTest, CheckOfAGoodSavedDeclarationSaysSoAndExitsZero) {
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {})), Q(Write("b.xml", {.records = {"3"}}))}).status, 0);
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, out + ": OK\n"
                       "  declaration: yes\n"
                       "  keys: taxpayer \"123456789012345\", schema \"HGJKS\", period \"201901\"\n"
                       "  file name: HGJKS201901_123456789012345_JK.XML\n"
                       "  records: 3 declared, 3 found\n"
                       "  duplicates: none\n"
                       "  companion: OK (" + dir.Path("out_CRC.XML") + ")\n");
  // Without its companion it still passes; the report says it is missing.
  const std::string lone = dir.Write("lone_JK.XML", testing::ReadBytes(out));
  const Outcome alone = Tessarine({"check", Q(lone)});
  EXPECT_EQ(alone.status, 0) << alone.out;
  EXPECT_NE(alone.out.find("  companion: missing (" + dir.Path("lone_CRC.XML") + ")\n"), std::string::npos) << alone.out;
}

TEST_F(CommandLineTest, CheckNamesEachKindOfProblemAndExitsOne) {
  const std::string good = testing::MakeDeclaration({});
  const auto replaced = [&good](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    bool withCompanion;  // a companion written for the good text
    std::string expected;
  } cases[] = {
      {"not a declaration", replaced("</Records>", ""), false, "  declaration: no, \"</Records>\" is missing\n"},
      {"count disagrees", replaced("RECORDCOUNT=\"2\"", "RECORDCOUNT=\"3\""), false,
       "  records: 3 declared, 2 found, which differ\n"},
      {"duplicate records", testing::MakeDeclaration({.records = {"1", "2", "1"}}), false,
       "  duplicates: 1 (9:1 repeats 7:1)\n"},
      {"companion disagrees", replaced("MC=", "MC=  "), true, "  companion: FAILED (CRC differs: "},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("case_JK.XML", c.text);
    if (c.withCompanion) {
      dir.Write("case_JK.XML", good);
      ASSERT_EQ(Tessarine({"merge", "-o", Q(path), Q(path)}).status, 0) << c.name;
      dir.Write("case_JK.XML", c.text);
    }
    const Outcome check = Tessarine({"check", Q(path)});
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_TRUE(check.out.starts_with(path + ": FAILED\n")) << c.name << "\n" << check.out;
    EXPECT_NE(check.out.find(c.expected), std::string::npos) << c.name << "\n" << check.out;
    std::remove(dir.Path("case_CRC.XML").c_str());
  }
  const Outcome missing = Tessarine({"check", Q(dir.Path("missing.xml"))});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("  cannot read: Cannot open file " + dir.Path("missing.xml")), std::string::npos) << missing.out;
}

TEST_F(CommandLineTest, CheckReportsAsJson) {
  const std::string dup = dir.Write("dup.xml", testing::MakeDeclaration({.records = {"1", "2", "1"}}));
  const Outcome check = Tessarine({"check", "--json", Q(dup), Q(dir.Path("missing.xml"))});
  EXPECT_EQ(check.status, 1);
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(check.outBytes), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << check.outBytes;
  ASSERT_EQ(json.array().size(), 2);
  const QJsonObject first = json.array()[0].toObject();
  EXPECT_EQ(first["file"].toString(), Q(dup));
  EXPECT_FALSE(first["ok"].toBool());
  EXPECT_TRUE(first["declaration"].toBool());
  EXPECT_EQ(first["keys"].toObject()["taxpayer"].toString(), "123456789012345");
  EXPECT_EQ(first["records"].toObject()["declared"].toString(), "3");
  EXPECT_EQ(first["records"].toObject()["found"].toInt(), 3);
  EXPECT_TRUE(first["records"].toObject()["agree"].toBool());
  const QJsonObject duplicates = first["duplicates"].toObject();
  EXPECT_EQ(duplicates["count"].toInt(), 1);
  EXPECT_EQ(duplicates["pairs"].toArray()[0].toObject()["first"].toObject()["line"].toInt(), 7);
  EXPECT_EQ(duplicates["pairs"].toArray()[0].toObject()["repeat"].toObject()["line"].toInt(), 9);
  EXPECT_EQ(first["companion"].toObject()["status"].toString(), "missing");
  EXPECT_TRUE(json.array()[1].toObject()["error"].toString().startsWith("Cannot open file"));
}

// Chinese names, with a companion name cut through a two-byte character
// where the code page holds them, and refused, naming them, where it does not.
TEST_F(CommandLineTest, ChineseNamesAreUsedInTheSystemsCodePageOrRefused) {
  const std::string folder = ShownPath(dir.Path(""));
  const QString out = QString::fromStdString(folder + "申报表s.x");
  const QString first = QString::fromStdString(folder + "一月.xml");
  const QString second = QString::fromStdString(folder + "二月.xml");
  // Where the cut falls inside 报, it moves back to the character's start.
  const std::map<std::string, std::string> companions = {{"UTF-8", "申报CRC.XML"}, {"code page 936", "申CRC.XML"}};
  const auto companion = companions.find(LocalCodePageName());
  if (companion == companions.end()) {
    const Outcome merge = Tessarine({"merge", "-o", out, Q(Write("a.xml", {}))});
    EXPECT_EQ(merge.status, 1);
    EXPECT_NE(merge.err.find(testing::AsRedirected("Cannot use file name " + out.toStdString() + ": " +
                                                   LocalCodePageName() + " has no character \"申\"")),
              std::string::npos)
        << merge.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"}) << "nothing written";
    return;
  }

  testing::DeclarationFields secondFields;
  secondFields.records = {"3"};
  WriteWholeFile(LocalPath(first), testing::MakeDeclaration({}));
  WriteWholeFile(LocalPath(second), testing::MakeDeclaration(secondFields));
  const Outcome merge = Tessarine({"merge", "-o", out, first, second});
  ASSERT_EQ(merge.status, 0) << merge.err;
  const std::string merged = testing::ReadBytes(LocalPath(out));
  EXPECT_NE(merged.find("RECORDCOUNT=\"3\" CJLX="), std::string::npos);
  const std::string companionPath = LocalPath(QString::fromStdString(folder + companion->second));
  EXPECT_EQ(testing::ReadBytes(companionPath),
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                CrcText(Crc32(0, merged)) + "\"/></CRC>\r\n");

  const Outcome verify = Tessarine({"verify", out});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(verify.out, out.toStdString() + ": OK\n");
  const Outcome crc = Tessarine({"crc", out});
  EXPECT_EQ(crc.out, CrcText(Crc32(0, merged)) + "  " + out.toStdString() + "\n");
}

TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
  const QStringList cases[] = {{"frobnicate", "x"}, {"merge", "a.xml"}, {"crc"},
                               {"crc", "-o", "x", "a"}, {"--no-such-option"}, {"check"},
                               {"verify", "--json", "a"}, {"check", "--no-duplicates", "a"}};
  for (const QStringList& arguments : cases) {
    const Outcome run = Tessarine(arguments);
    EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
    EXPECT_NE(run.err.find("Usage: tessarine"), std::string::npos) << arguments.join(' ').toStdString();
  }
  EXPECT_EQ(Tessarine({"--help"}).status, 0);
  EXPECT_EQ(Tessarine({"--version"}).out, "tessarine 1.0.0\n");
}

}  // namespace
}  // namespace tessarine
