// The `tessarine` program run as a user runs it, without a display.
#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "merge/messages.h"
#include "tests/cli/program.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::Outcome;
using testing::Tessarine;

QString Q(const std::string& path) { return QString::fromStdString(path); }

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
  EXPECT_NE(merge.err.find(c + ": " + std::string(kOtherPeriod)), std::string::npos) << merge.err;
  EXPECT_NE(merge.err.find(missing + ": " + std::string(kNoFileOpened)), std::string::npos) << merge.err;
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

TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
  const QStringList cases[] = {{"frobnicate", "x"}, {"merge", "a.xml"}, {"crc"},
                               {"crc", "-o", "x", "a"}, {"--no-such-option"}};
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
