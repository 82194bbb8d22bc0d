// The `tessarine` program run as a user runs it, without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>
#include <map>

#ifndef _WIN32
#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/local_path.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/wording.h"
#include "crc/companion.h"
#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/messages.h"
#include "tests/cli/program.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {


using testing::ChineseHere;
using testing::Outcome;
using testing::Said;
using testing::Tessarine;

// Reads a path's bytes as a local file name, which gives the QString that the argument lists take.
QString Q(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Ties the wording functions, which want a Language, to the same switch the tests use, so that the
// expected sentences are asked for in the language the program is taken to speak here.
Language LanguageHere() { return ChineseHere() ? Language::kChinese : Language::kEnglish; }

// A notice as the command line words it to the tests, in the code page of
// the pipe it is read from.
std::string Worded(Notice notice, std::uint64_t count = 0) {
  // The two middle fields of the message stay empty; `count` matters only to notices that quote a
  // number, such as kSomeAlreadyMerged with 2.
  return testing::AsRedirected(NoticeWording(Message{notice, {}, {}, count}, LanguageHere()));
}

std::string WarningWorded() { return testing::AsRedirected(WarningWording(LanguageHere())); }

// The reason alone, without a path: merge prints it after the name of the input, while a file that
// fails to open elsewhere gets the longer sentence of CannotOpenMissing.
std::string MissingFileWorded() { return Said("no such file", "文件不存在！"); }

// That the file `path`, which does not exist, cannot be opened.
std::string CannotOpenMissing(const std::string& path) {
  // Put together from the operation, the name as shown, the separator of the language and the
  // system's reason, so that tests can compare whole lines of output with it.
  return Said("Cannot open file ", "无法打开文件 ") + ShownName(path) + Said(": ", "：") + testing::MissingFileReason();
}

// Google Test makes a new fixture object for each test, so each starts with a scratch folder of
// its own. That is why dir.Names() can be compared with a complete list of files to show that
// nothing else was written.
class CommandLineTest : public ::testing::Test {
 protected:
  // Writes a declaration made from `fields` and returns its path. Empty braces give the default
  // one, which the expectations below rely on: two records, taxpayer 123456789012345, schema HGJKS
  // and period 201901.
  std::string Write(std::string_view name, const testing::DeclarationFields& fields) {
    return dir.Write(name, testing::MakeDeclaration(fields));
  }
  testing::ScratchDir dir;
};

TEST_F(CommandLineTest, MergeWritesTheResultAndItsCompanionThatVerifyAccepts) {
  testing::DeclarationFields second;
  // One record that the default declaration does not have, with the same keys: 2 + 1 records give
  // the count of 3 expected below.
  second.records = {"3"};
  const std::string a = Write("a.xml", {}), b = Write("b.xml", second);
  const std::string out = dir.Path("out_JK.XML");

  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(a), Q(b)});
  ASSERT_EQ(merge.status, 0) << merge.err;
  const std::string merged = testing::ReadBytes(out);
  EXPECT_NE(merged.find("RECORDCOUNT=\"3\" CJLX="), std::string::npos);
  // The first and the last place agree only if no second closing tag came in with the other file.
  EXPECT_EQ(merged.find("</Records>"), merged.rfind("</Records>"));
  // The companion's path comes from the output's, with CRC.XML in place of JK.XML, but the NAME
  // inside it is made from the keys of the declaration. The CRC covers the whole merged file as it
  // lies on disk.
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")),
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                CrcText(Crc32(0, merged)) + "\"/></CRC>\r\n");

  // The file on disk is called out_JK.XML and still passes, so verify holds the companion's NAME
  // against the keys in the text and not against the name on disk.
  const Outcome verify = Tessarine({"verify", Q(out)});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, NameText(out) + Said(": OK\n", ": 通过\n")) << "the name as given, as crc prints it";
}

TEST_F(CommandLineTest, SingleFileIsLoadedAndSavedWithCompanion) {
  // The input has bare line feeds, and the result must equal the default declaration byte for
  // byte. This pins what happens to the line breaks of a lone input, which is loaded and saved
  // with no second file to merge.
  const std::string a = dir.Write("a.xml", testing::MakeDeclaration({.lineBreak = "\n"}));
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("one_JK.XML")), Q(a)});
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_EQ(testing::ReadBytes(dir.Path("one_JK.XML")), testing::MakeDeclaration({}));
  EXPECT_EQ(Tessarine({"verify", Q(dir.Path("one_JK.XML"))}).status, 0);
}

// Two of three inputs are bad in different ways: one has another period, one does not exist. Both
// must be named, so merge may not stop at the first refusal. A refusal alone would give status 1;
// the unreadable file raises it to 2.
TEST_F(CommandLineTest, RefusedFilesAreEachReportedAndNothingIsWritten) {
  testing::DeclarationFields otherPeriod;
  otherPeriod.period = "201902";
  const std::string a = Write("a.xml", {}), c = Write("c.xml", otherPeriod);
  const std::string missing = dir.Path("missing.xml");
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(c), Q(missing)});
  EXPECT_EQ(merge.status, 2) << "a file that cannot be read is trouble";
  EXPECT_NE(merge.err.find(ShownName(c) + ": " + Worded(Notice::kOtherPeriod)), std::string::npos) << merge.err;
  EXPECT_NE(merge.err.find(ShownName(missing) + ": " + MissingFileWorded() + "\n"), std::string::npos) << merge.err;
  // The complete listing shows that neither an output nor a companion nor a staged file was left
  // behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "c.xml"}));
}

TEST_F(CommandLineTest, FailedWriteIsReportedWithThePath) {
  // The name ends in JK.XML, so it passes the check of output names and the failure comes from
  // creating the file in a folder that does not exist.
  const std::string out = dir.Path("no/such/folder/out_JK.XML");
  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))});
  EXPECT_EQ(merge.status, 2);
  const std::string cannotCreate = Said("Cannot create file ", "无法创建文件 ");
  EXPECT_NE(merge.err.find(cannotCreate + ShownName(out)), std::string::npos) << merge.err;
}

TEST_F(CommandLineTest, CrcPrintsEachFileAndReportsUnreadableOnes) {
  const std::string abc = dir.Write("abc", "abc");
  const std::string missing = dir.Path("missing");
  const Outcome crc = Tessarine({"crc", Q(abc), Q(missing)});
  EXPECT_EQ(crc.status, 2);
  // 352441C2 is the CRC-32 of "abc". The line for the readable file is printed although the other
  // file fails and sets the status to 2.
  EXPECT_EQ(crc.out, "352441C2  " + abc + "\n");
  EXPECT_NE(crc.err.find(ShownName(missing)), std::string::npos) << crc.err;
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
#ifdef _WIN32
  // Windows has no device that is always full: a small drive that
  // tools/windows maps is filled instead.
  const QString drive = qEnvironmentVariable("TESSARINE_SMALL_DRIVE");
  if (drive.isEmpty()) GTEST_SKIP() << "needs TESSARINE_SMALL_DRIVE (tools/windows)";
  QFile filler(drive + "/filler.bin");
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
  // Fills the drive in blocks of 4096 bytes until one no longer goes through. The flush belongs to
  // the condition because QFile buffers: without it a write could report success while the drive
  // is already full.
  while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
  }
  filler.close();
  const QString full = drive + "/out.txt";
#else
  // A Linux device that can be opened for writing but fails writes with ENOSPC.
  const QString full = "/dev/full";
#endif
  // The second argument is the file that receives standard output. The sum itself is computed
  // without trouble, so status 2 can come only from writing the result.
  const Outcome crc = Tessarine({"crc", Q(dir.Write("abc", "abc"))}, full);
#ifdef _WIN32
  // These files lie outside the scratch folder, so they are removed by hand; left there, they
  // would keep the small drive full for the next run.
  QFile::remove(drive + "/out.txt");
  QFile::remove(drive + "/filler.bin");
#endif
  EXPECT_EQ(crc.status, 2);
  EXPECT_NE(crc.err.find(Said("cannot write standard output: ", "无法写入标准输出：") + ErrnoReason(ENOSPC)), std::string::npos)
      << crc.err;
}

TEST_F(CommandLineTest, VerifyNamesWhatDiffers) {
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))}).status, 0);
  // The bytes as saved are kept, since the file is overwritten twice before they are needed again
  // for the copy without a companion.
  std::string bytes = testing::ReadBytes(out);
  // One space at the end changes the CRC but leaves the keys alone, so the CRC is the only
  // difference to report.
  dir.Write("out_JK.XML", bytes + " ");
  Outcome verify = Tessarine({"verify", Q(out)});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.out.find(NameText(out) + Said(": FAILED (CRC differs", ": 未通过（CRC不符")), std::string::npos) << verify.out;

  // Another period changes the name made from the keys and, with the text, the CRC as well. The
  // report must then give the name as the reason, not the CRC.
  dir.Write("out_JK.XML", testing::MakeDeclaration({.period = "209912"}));
  verify = Tessarine({"verify", Q(out)});
  EXPECT_NE(verify.out.find(Said("FAILED (name differs", "未通过（文件名不符")), std::string::npos) << verify.out;

  // The original bytes under a name that has no companion beside it: a missing companion counts as
  // a failed check, status 1, and not as trouble.
  const std::string lone = dir.Write("lone_JK.XML", bytes);
  verify = Tessarine({"verify", Q(lone)});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.out.find(Said("FAILED (companion missing", "未通过（缺少CRC文件")), std::string::npos) << verify.out;
}

TEST_F(CommandLineTest, FileWhoseRecordsWereAllMergedIsRefusedAndNothingIsWritten) {
  const std::string a = Write("a.xml", {});
  // The same file twice: the second time all its records are in the merge already, so it would add
  // nothing. That is a refusal even without --no-duplicates, and one refused file keeps the whole
  // output from being written.
  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(a)});
  EXPECT_EQ(merge.status, 1);
  EXPECT_NE(merge.err.find(ShownName(a) + ": " + Worded(Notice::kAlreadyMerged)), std::string::npos) << merge.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml"}));
}

TEST_F(CommandLineTest, RecordsMergedBeforeAreSkippedWithAWarningOrTheFileRefusedWithNoDuplicates) {
  const std::string first = testing::MakeDeclaration({.records = {"1", "2"}});
  const std::string a = dir.Write("a.xml", first);
  // Two of the three records repeat the first file's and the new one stands between them, so the
  // records must be judged one by one. The repeats come in another order than in the first file.
  const std::string b = Write("b.xml", {.records = {"2", "3", "1"}});
  const std::string out = dir.Path("out_JK.XML");
  // The same sentence serves both runs: after the warning word when the records are skipped,
  // directly after the name when the file is refused.
  const std::string text = Worded(Notice::kSomeAlreadyMerged, 2);
  const std::string warning = ShownName(b) + ": " + WarningWorded() + text;

  // The strict run goes first, while the output does not exist, so that the listing can show that
  // nothing was written.
  const Outcome strict = Tessarine({"merge", "--no-duplicates", "-o", Q(out), Q(a), Q(b)});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find(ShownName(b) + ": " + text), std::string::npos) << strict.err;
  EXPECT_EQ(strict.err.find("warning"), std::string::npos) << strict.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "b.xml"}));

  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(a), Q(b)});
  EXPECT_EQ(merge.status, 0) << merge.err;
  EXPECT_NE(merge.err.find(warning), std::string::npos) << merge.err;
  // The expected file is built by hand: the first file up to its closing tag, the one new record,
  // then the closing tags.
  std::string expected = first.substr(0, first.find("</Records>")) +
                         "<Record FPDM=\"3\" MC=\"\xC9\xCC\xC6\xB7\"/></Records></TAXPAYER></Root>";
  // 15 is the length of RECORDCOUNT="2": 11 letters, the equals sign, two quotes and the digit.
  // The count goes from 2 to 3, for one record added and two skipped.
  expected.replace(expected.find("RECORDCOUNT=\"2\""), 15, "RECORDCOUNT=\"3\"");
  EXPECT_EQ(testing::ReadBytes(out), expected);
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find(Said("duplicates: none", "重复记录：无")), std::string::npos) << check.out;
}

// The declaration saved after an amount was corrected, merged again with the
// batch it came from: the old amount goes in with a warning, check fails
// the result, and --no-duplicates refuses the batch.
TEST_F(CommandLineTest, CorrectedInvoiceMergedBackInIsWarnedOfCheckedAndRefusedWithNoDuplicates) {
  using testing::PaymentBook;
  const std::string saved = Write("saved.xml", {.records = {PaymentBook("420200000000000001", "123456.14"),
                                                            PaymentBook("420200000000000002", "10.00")}});
  const std::string batch = Write("batch.xml", {.records = {PaymentBook("420200000000000001", "670587.14"),
                                                            PaymentBook("420200000000000003", "5.00")}});
  const std::string out = dir.Path("out_JK.XML");
  // The notice with its count, then the number of the invoice in parentheses, each worded by the
  // same functions the program uses and converted as its redirected output is.
  const std::string text =
      Worded(Notice::kInvoicesMergedBefore, 1) + " (" +
      testing::AsRedirected(ReasonWording(InvoiceMergedBefore{"JKSHM=\"420200000000000001\""}, LanguageHere())) + ")";

  const Outcome strict = Tessarine({"merge", "--no-duplicates", "-o", Q(out), Q(saved), Q(batch)});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find(ShownName(batch) + ": " + text + "\n"), std::string::npos) << strict.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"batch.xml", "saved.xml"}));

  const Outcome merge = Tessarine({"merge", "-o", Q(out), Q(saved), Q(batch)});
  EXPECT_EQ(merge.status, 0) << merge.err;
  // Compared whole: the one warning must be all there is on standard error, with no further line
  // about records that were skipped.
  EXPECT_EQ(merge.err, ShownName(batch) + ": " + WarningWorded() + text + "\n");
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find(Said("  invoices declared twice: 1 (9:1 repeats JKSHM=\"420200000000000001\" of 7:1, JE differs)\n",
                                "  重复申报的发票：1 条（9:1 与 7:1 的票号 JKSHM=\"420200000000000001\" 相同，JE不同）\n")),
            std::string::npos) << check.out;

  // The JSON report must carry the same finding in parts: count, both lines, the number as text
  // and the names of the differing attributes. It is parsed from outBytes, the output before any
  // decoding.
  const Outcome json = Tessarine({"check", "--json", Q(out)});
  const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json.outBytes)).array()[0].toObject();
  const QJsonObject same = report["sameInvoices"].toObject();
  EXPECT_EQ(same["count"].toInt(), 1) << json.outBytes;
  const QJsonObject pair = same["pairs"].toArray()[0].toObject();
  EXPECT_EQ(pair["first"].toObject()["line"].toInt(), 7);
  EXPECT_EQ(pair["repeat"].toObject()["line"].toInt(), 9);
  EXPECT_EQ(pair["number"].toObject()["text"].toString(), "JKSHM=\"420200000000000001\"");
  EXPECT_EQ(pair["differing"].toArray(), QJsonArray({"JE"}));
}

TEST_F(CommandLineTest, CheckOfAGoodSavedDeclarationSaysSoAndExitsZero) {
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {})), Q(Write("b.xml", {.records = {"3"}}))}).status, 0);
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 0) << check.out;
  // The report is compared whole, so a line that is added, dropped or moved fails here. The 3
  // records are the default two and the one from b.xml.
  EXPECT_EQ(check.out, ShownName(out) + Said(": OK\n"
                                             "  declaration: yes\n"
                                             "  encoding: GBK\n"
                                             "  keys: taxpayer \"123456789012345\", schema \"HGJKS\", period \"201901\"\n"
                                             "  file name: HGJKS201901_123456789012345_JK.XML\n"
                                             "  records: 3 declared, 3 found\n"
                                             "  duplicates: none\n"
                                             "  invoices declared twice: none\n"
                                             "  companion: OK (",
                                             ": 通过\n"
                                             "  申报文件：是\n"
                                             "  编码：GBK\n"
                                             "  纳税人识别号“123456789012345”、抵扣发票种类“HGJKS”、所属时期“201901”\n"
                                             "  文件名：HGJKS201901_123456789012345_JK.XML\n"
                                             "  记录数：声明 3 条，实际有 3 条\n"
                                             "  重复记录：无\n"
                                             "  重复申报的发票：无\n"
                                             "  CRC文件：通过（") +
                           ShownName(dir.Path("out_CRC.XML")) + Said(")\n", "）\n"));
  // Without its companion it still passes; the report says it is missing.
  const std::string lone = dir.Write("lone_JK.XML", testing::ReadBytes(out));
  // Unlike verify, check takes a missing companion as a remark and not as a failure, so the status
  // stays 0.
  const Outcome alone = Tessarine({"check", Q(lone)});
  EXPECT_EQ(alone.status, 0) << alone.out;
  EXPECT_NE(alone.out.find(Said("  companion: missing (", "  CRC文件：没有（") + ShownName(dir.Path("lone_CRC.XML")) +
                           Said(")\n", "）\n")),
            std::string::npos)
      << alone.out;
}

TEST_F(CommandLineTest, CheckNamesEachKindOfProblemAndExitsOne) {
  const std::string good = testing::MakeDeclaration({});
  // Changes the first occurrence of `from` in the good text. `from` must occur there: otherwise
  // find gives npos and replace throws std::out_of_range.
  const auto replaced = [&good](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    bool withCompanion;  // a companion written for the good text
    std::string english, chinese;
  } cases[] = {
      {"not a declaration", replaced("</Records>", ""), false, "  declaration: no, \"</Records>\" is missing\n",
       "  申报文件：否，缺少标记“</Records>”\n"},
      {"count disagrees", replaced("RECORDCOUNT=\"2\"", "RECORDCOUNT=\"3\""), false,
       "  records: 3 declared, 2 found, which differ\n", "  记录数：声明 3 条，实际有 2 条，两者不符\n"},
      {"duplicate records", testing::MakeDeclaration({.records = {"1", "2", "1"}}), false,
       "  duplicates: 1 (9:1 repeats 7:1)\n", "  重复记录：1 条（9:1 重复 7:1）\n"},
      {"an invoice declared twice",
       testing::MakeDeclaration({.records = {testing::PaymentBook("4202", "1.00"), testing::PaymentBook("4202", "2.00")}}),
       false, "  invoices declared twice: 1 (8:1 repeats JKSHM=\"4202\" of 7:1, JE differs)\n",
       "  重复申报的发票：1 条（8:1 与 7:1 的票号 JKSHM=\"4202\" 相同，JE不同）\n"},
      {"companion disagrees", replaced("MC=", "MC=  "), true, "  companion: FAILED (CRC differs: ",
       "  CRC文件：未通过（CRC不符："},
      {"empty period", testing::MakeDeclaration({.period = ""}), false,
       "  keys: taxpayer \"123456789012345\", schema \"HGJKS\", period \"\" (empty)\n",
       "  纳税人识别号“123456789012345”、抵扣发票种类“HGJKS”、所属时期“”（为空）\n"},
      {"taxpayer of blanks", testing::MakeDeclaration({.taxpayer = " \t "}), false,
       "  keys: taxpayer \" \t \" (empty), schema \"HGJKS\", period \"201901\"\n",
       "  纳税人识别号“ \t ”（为空）、抵扣发票种类“HGJKS”、所属时期“201901”\n"},
      {"another encoding", replaced("encoding=\"GBK\"", "encoding=\"UTF-8\""), false, "  encoding: UTF-8, not GBK\n",
       "  编码：UTF-8，不是 GBK\n"},
      {"no encoding", replaced(" encoding=\"GBK\"", ""), false, "  encoding: none declared, not GBK\n",
       "  编码：没有声明编码，不是 GBK\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("case_JK.XML", c.text);
    // To get a companion that belongs to the good text, the good text is written, merged onto
    // itself, and then replaced by the row's text. The file read and the file written by that
    // merge are the same.
    if (c.withCompanion) {
      dir.Write("case_JK.XML", good);
      ASSERT_EQ(Tessarine({"merge", "-o", Q(path), Q(path)}).status, 0) << c.name;
      dir.Write("case_JK.XML", c.text);
    }
    const Outcome check = Tessarine({"check", Q(path)});
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_TRUE(check.out.starts_with(ShownName(path) + Said(": FAILED\n", ": 未通过\n"))) << c.name << "\n" << check.out;
    EXPECT_NE(check.out.find(Said(c.english, c.chinese)), std::string::npos) << c.name << "\n" << check.out;
    // The rows share one file name, so a companion left from one would be checked against the next
    // row's text. Where there is none, remove fails without effect.
    std::remove(dir.Path("case_CRC.XML").c_str());
  }
  // An unreadable file gets status 2 instead of 1, yet its reason stands in the report on standard
  // output like the other findings.
  const Outcome missing = Tessarine({"check", Q(dir.Path("missing.xml"))});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find(Said("  cannot read: Cannot open file ", "  无法读取：无法打开文件 ") + ShownName(dir.Path("missing.xml"))),
            std::string::npos)
      << missing.out;
}

// The member names of a JSON object and of the objects in it, "keys.period"
// say, in one line.
std::string Members(const QJsonObject& object, const QString& prefix = {}) {
  // Recurses into objects but not into arrays, so the contents of lists do not count as shape.
  // QJsonObject iterates in key order, which makes two results comparable as strings. An object
  // "keys" that holds "period" gives "keys keys.period ".
  std::string names;
  for (auto member = object.begin(); member != object.end(); ++member) {
    names += (prefix + member.key()).toStdString() + " ";
    if (member->isObject()) names += Members(member->toObject(), prefix + member.key() + ".");
  }
  return names;
}

TEST_F(CommandLineTest, CheckReportsAsJson) {
  const std::string dup = dir.Write("dup.xml", testing::MakeDeclaration({.records = {"1", "2", "1"}}));
  // One file that fails its check and one that cannot be read. Both get a report in the array, in
  // the order of the arguments, and the worse outcome decides the status.
  const Outcome check = Tessarine({"check", "--json", Q(dup), Q(dir.Path("missing.xml"))});
  EXPECT_EQ(check.status, 2);
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(check.outBytes), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << check.outBytes;
  ASSERT_EQ(json.array().size(), 2);
  const QJsonObject first = json.array()[0].toObject();
  EXPECT_EQ(first["file"].toObject()["text"].toString(), QString::fromStdString(NameText(dup)));
  EXPECT_TRUE(first["file"].toObject()["hex"].isNull()) << "the name is text";
  EXPECT_FALSE(first["ok"].toBool());
  // "error" is for a file that could not be read; a declaration that was read and failed has null
  // here and false in "ok".
  EXPECT_TRUE(first["error"].isNull());
  EXPECT_TRUE(first["declaration"].toBool());
  EXPECT_EQ(first["keys"].toObject()["taxpayer"].toObject()["text"].toString(), "123456789012345");
  EXPECT_EQ(first["emptyKeys"].toArray().size(), 0);
  // The type is checked first because toInt gives 0 for a value that is not a number, which would
  // hide a count written as a string behind a puzzling difference.
  EXPECT_TRUE(first["records"].toObject()["declared"].isDouble());
  EXPECT_EQ(first["records"].toObject()["declared"].toInt(), 3);
  EXPECT_EQ(first["records"].toObject()["found"].toInt(), 3);
  // The repeated record is counted like the others, so 3 declared and 3 found agree; the failure
  // comes from the duplicates alone.
  EXPECT_TRUE(first["records"].toObject()["agree"].toBool());
  const QJsonObject duplicates = first["duplicates"].toObject();
  EXPECT_EQ(duplicates["count"].toInt(), 1);
  EXPECT_EQ(duplicates["pairs"].toArray()[0].toObject()["first"].toObject()["line"].toInt(), 7);
  EXPECT_EQ(duplicates["pairs"].toArray()[0].toObject()["repeat"].toObject()["line"].toInt(), 9);
  EXPECT_EQ(first["sameInvoices"].toObject()["count"].toInt(), 0);
  EXPECT_EQ(first["sameInvoices"].toObject()["pairs"].toArray().size(), 0);
  EXPECT_EQ(first["companion"].toObject()["status"].toString(), "missing");
  EXPECT_TRUE(first["companion"].toObject()["reason"].toString().startsWith("Cannot open file"));

  // An unreadable file has the same members, null where it cannot tell.
  const QJsonObject unread = json.array()[1].toObject();
  EXPECT_TRUE(unread["error"].toString().startsWith("Cannot open file"));
  // Same members in both reports, nested ones included: a program that reads the JSON can look up
  // a member without first asking whether the file was readable.
  EXPECT_EQ(Members(unread), Members(first));
  for (const char* unknown : {"declaration", "emptyKeys"}) EXPECT_TRUE(unread[unknown].isNull()) << unknown;
  EXPECT_TRUE(unread["keys"].toObject()["period"].toObject()["hex"].isNull());
  EXPECT_TRUE(unread["fileName"].toObject()["text"].isNull());
  EXPECT_TRUE(unread["records"].toObject()["found"].isNull());
  EXPECT_TRUE(unread["duplicates"].toObject()["count"].isNull());
  EXPECT_TRUE(unread["sameInvoices"].toObject()["count"].isNull());
  EXPECT_TRUE(unread["companion"].toObject()["status"].isNull());
}

// Whatever bytes a key holds, the report gives them all: in "hex" exactly,
// and as text as far as they make GBK characters.
TEST_F(CommandLineTest, CheckJsonGivesEveryByteOfTheKeys) {
  // The literals are split because a hex escape runs on over letters that are hex digits: "\x01E"
  // would be one character, and "\x80bad" would swallow the whole word.
  const std::string odd = dir.Write("odd.xml", testing::MakeDeclaration({.taxpayer = "D\x01" "E\x7f" "F",
                                                                         .schema = "\xff\xfe\x80" "bad",
                                                                         .period = "\xd6\xd0\xc4\xea"}));
  const Outcome check = Tessarine({"check", "--json", Q(odd)});
  const QJsonObject keys = QJsonDocument::fromJson(QByteArray::fromStdString(check.outBytes)).array()[0].toObject()["keys"].toObject();
  // D, 01, E, 7F and F in hex: control characters are kept in both forms.
  EXPECT_EQ(keys["taxpayer"].toObject()["hex"].toString(), "4401457f46") << check.outBytes;
  EXPECT_EQ(keys["taxpayer"].toObject()["text"].toString(), QString::fromUtf8("D\x01" "E\x7f" "F"));
  // The first three bytes are ff, fe and 80, then "bad" as 62 61 64. Only the end of the text is
  // pinned, since the leading bytes do not make plain GBK characters; the hex form is the exact
  // one.
  EXPECT_EQ(keys["schema"].toObject()["hex"].toString(), "fffe80626164");
  EXPECT_TRUE(keys["schema"].toObject()["text"].toString().endsWith("bad"));
  // These four bytes are valid GBK, so the text has to show two characters while the hex form
  // still gives the bytes from the file.
  EXPECT_EQ(keys["period"].toObject()["hex"].toString(), "d6d0c4ea");
  EXPECT_EQ(keys["period"].toObject()["text"].toString(), QString::fromUtf8("中年"));
}

// A companion that is there but cannot be read is no missing companion: the
// file fails, with the reason.
TEST_F(CommandLineTest, CheckFailsAFileWhoseCompanionCannotBeRead) {
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))}).status, 0);
  const std::string companion = dir.Path("out_CRC.XML");
  Outcome check;
#ifdef _WIN32
  // Another program holds the companion open without sharing it.
  QProcess holder;
  holder.start(TESSARINE_HOLD_FILE, {Q(companion)});
  // The helper prints "held" once it has the file open. Waiting for that keeps check from running
  // before the companion is locked.
  ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.errorString().toStdString();
  ASSERT_EQ(holder.readAll().trimmed(), "held");
  check = Tessarine({"check", Q(out)});
  // Closes the helper's standard input and waits for it to end, so that the companion is free
  // again before the scratch folder is removed.
  holder.closeWriteChannel();
  holder.waitForFinished(60000);
  const std::string reason = Said("in use by another program, nothing was changed", "文件正被其他程序使用，没有做任何更改");
#else
  const std::string reason = ErrnoReason(EACCES);
  // Permission bits do not stop root, so mode 0 makes the companion unreadable only when the tests
  // run as an ordinary user.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(companion.c_str(), 0), 0);
    check = Tessarine({"check", Q(out)});
  } else {
    // Root reads any file: the check runs as another user, who may enter
    // the folder and read the declaration, but not the companion.
    ASSERT_EQ(chmod(dir.Path("").c_str(), 0755), 0);
    ASSERT_EQ(chmod(out.c_str(), 0644), 0);
    ASSERT_EQ(chmod(companion.c_str(), 0600), 0);
    // setpriv starts the program as nobody, with root's groups dropped as well, so that the modes
    // set above apply to it.
    check = testing::Run("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", TESSARINE_PROGRAM, "check", Q(out)});
    // A complaint from setpriv itself means that the user could not be changed, as in a container
    // that forbids it. That says nothing about the program, so the test is skipped.
    if (check.err.find("setpriv") != std::string::npos || check.status == -2) GTEST_SKIP() << "cannot run as nobody: " << check.err;
  }
#endif
  // Status 1 and not 2: the declaration itself was read, and what failed is the check of its
  // companion.
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_TRUE(check.out.starts_with(ShownName(out) + Said(": FAILED\n", ": 未通过\n"))) << check.out;
  EXPECT_NE(check.out.find(Said("  companion: FAILED (Cannot open file ", "  CRC文件：未通过（无法打开文件 ") + ShownName(companion) +
                           Said(": ", "：") + reason + Said(")\n", "）\n")),
            std::string::npos)
      << check.out;
}

// Chinese names where the code page holds them, and refused, naming them,
// where it does not.
TEST_F(CommandLineTest, ChineseNamesAreUsedInTheSystemsCodePageOrRefused) {
  const std::string folder = ShownName(dir.Path(""));
  const QString out = QString::fromStdString(folder + "申报表JK.XML");
  const QString first = QString::fromStdString(folder + "一月.xml");
  const QString second = QString::fromStdString(folder + "二月.xml");
  // The code pages that hold these characters, each with the companion's name expected there. A
  // system whose code page is not listed takes the branch of the refusal below.
  const std::map<std::string, std::string> companions = {{"UTF-8", "申报表CRC.XML"}, {"code page 936", "申报表CRC.XML"}};
  const auto companion = companions.find(SystemCodePageName());
  if (companion == companions.end()) {
    const std::string a = Write("a.xml", {});
    const Outcome merge = Tessarine({"merge", "-o", out, Q(a)});
    EXPECT_EQ(merge.status, 2);
    // The expected sentence goes through the same conversion as the program's redirected output,
    // because it quotes characters that this code page cannot hold.
    EXPECT_NE(merge.err.find(testing::AsRedirected("Cannot use file name " + out.toStdString() + ": " +
                                                   SystemCodePageName() + " has no character \"申\"")),
              std::string::npos)
        << merge.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"}) << "nothing written";
    // A command that does each file alone refuses that name alone.
    const Outcome crc = Tessarine({"crc", first, Q(a)});
    EXPECT_EQ(crc.status, 2);
    // The file with a usable name still gets its line, while the refused name is reported on
    // standard error and raises the status to 2. merge above wrote nothing at all instead.
    EXPECT_TRUE(crc.out.starts_with(CrcText(FileCrc32(a)) + "  ")) << crc.out;
    EXPECT_NE(crc.err.find("Cannot use file name"), std::string::npos) << crc.err;
    return;
  }

  testing::DeclarationFields secondFields;
  secondFields.records = {"3"};
  // dir.Write takes a name as bytes; here the name is a QString, so LocalPath turns it into the
  // path the system uses.
  WriteWholeFile(LocalPath(first), testing::MakeDeclaration({}));
  WriteWholeFile(LocalPath(second), testing::MakeDeclaration(secondFields));
  const Outcome merge = Tessarine({"merge", "-o", out, first, second});
  ASSERT_EQ(merge.status, 0) << merge.err;
  const std::string merged = testing::ReadBytes(LocalPath(out));
  EXPECT_NE(merged.find("RECORDCOUNT=\"3\" CJLX="), std::string::npos);
  // The companion keeps the Chinese part of the output's name, 申报表, with CRC.XML in place of
  // JK.XML. The NAME inside it, checked next, comes from the keys and is plain ASCII whatever the
  // file is called.
  const std::string companionPath = LocalPath(QString::fromStdString(folder + companion->second));
  EXPECT_EQ(testing::ReadBytes(companionPath),
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<CRC>\r\n<FILE NAME=\"HGJKS201901_123456789012345_JK.XML\" CRCVALUE=\"" +
                CrcText(Crc32(0, merged)) + "\"/></CRC>\r\n");

  const Outcome verify = Tessarine({"verify", out});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(verify.out, out.toStdString() + Said(": OK\n", ": 通过\n"));
  const Outcome crc = Tessarine({"crc", out});
  EXPECT_EQ(crc.out, CrcText(Crc32(0, merged)) + "  " + out.toStdString() + "\n");
}

// Each usage error is one line naming the problem and a pointer to the help,
// and nothing is read or written.
TEST_F(CommandLineTest, UsageErrorsSayWhatIsWrongInOneLineAndExitWithTwo) {
  const std::string a = Write("a.xml", {});
  // A good output name, so that rows which use it fail for the fault they are about and not for
  // the name.
  const QString out = Q(dir.Path("out_JK.XML"));
  // Just the part of the message that differs. The loop adds the program's name before it and the
  // pointer to the help after it. The rows with --output expect "-o" in the message: an option is
  // named by its short form whichever form was typed.
  const struct {
    QStringList arguments;
    std::string english, chinese;
  } cases[] = {
      {{"--json"}, "no command given",
       "没有给出命令"},
      {{"frobnicate", "x"}, "unknown command frobnicate",
       "未知的命令 frobnicate"},
      {{"merge", Q(a)}, "merge needs -o OUT",
       "merge 需要 -o OUT"},
      {{"verify"}, "verify needs at least one FILE",
       "verify 至少需要一个文件 FILE"},
      {{"check"}, "check needs at least one FILE",
       "check 至少需要一个文件 FILE"},
      {{"merge", "-o", "-", Q(a)}, "merge cannot write to standard output: OUT needs its companion beside it",
       "merge 不能写到标准输出：OUT 的CRC文件要写在它旁边"},
      {{"check", "-0", Q(a)}, "-0 goes with --files-from only",
       "-0 只能用于 --files-from"},
      {{"merge", "-o", out, "--files-from"}, "--files-from needs LIST",
       "--files-from 需要 LIST"},
      {{"check", "-c", Q(a)}, "-c goes with crc only",
       "-c 只能用于 crc"},
      {{"crc", "--quiet", Q(a)}, "--quiet goes with verify and crc -c only",
       "--quiet 只能用于 verify 和 crc -c"},
      {{"merge", "--by-key", Q(a)}, "merge --by-key needs -d DIR",
       "merge --by-key 需要 -d DIR"},
      {{"merge", "--by-key", "-d", Q(dir.Path("")), "-o", out, Q(a)}, "--by-key takes no -o: it names each output by its keys",
       "--by-key 不能与 -o 同用：每个输出文件都按自己的纳税人识别号、抵扣发票种类和所属时期命名"},
      {{"merge", "-d", Q(dir.Path("")), "-o", out, Q(a)}, "-d goes with merge --by-key only",
       "-d 只能用于 merge --by-key"},
      {{"check", "--status", Q(a)}, "--status goes with crc, verify only",
       "--status 只能用于 crc、verify"},
      {{"crc", "-o", out, Q(a)}, "-o goes with merge only",
       "-o 只能用于 merge"},
      {{"verify", "--json", Q(a)}, "--json goes with check only",
       "--json 只能用于 check"},
      {{"check", "--no-duplicates", Q(a)}, "--no-duplicates goes with merge only",
       "--no-duplicates 只能用于 merge"},
      {{"--no-such-option"}, "unknown option --no-such-option",
       "未知的选项 --no-such-option"},
      {{"crc", "--no-such-option=x", Q(a)}, "unknown option --no-such-option",
       "未知的选项 --no-such-option"},
      {{"check", "-x", Q(a)}, "unknown option -x",
       "未知的选项 -x"},
      {{"check", "--json=yes", Q(a)}, "--json takes no value",
       "--json 不带值"},
      {{"merge", Q(a), "-o"}, "-o needs OUT",
       "-o 需要 OUT"},
      {{"merge", "-o", out, "-o", out, Q(a)}, "-o given twice",
       "-o 给出了两次"},
      {{"merge", "-o", out, "--output=" + out, Q(a)}, "-o given twice",
       "-o 给出了两次"},
      {{"merge", "-o", "", Q(a)}, "-o OUT is empty",
       "-o 的 OUT 为空"},
      {{"merge", "--output=", Q(a)}, "-o OUT is empty",
       "-o 的 OUT 为空"},
  };
  for (const auto& c : cases) {
    const std::string row = c.arguments.join(' ').toStdString();
    const Outcome run = Tessarine(c.arguments);
    EXPECT_EQ(run.status, 2) << row;
    // The whole of standard error is compared, so a second complaint about the same command line
    // would fail the row.
    EXPECT_EQ(run.err, "tessarine: " + Said(c.english, c.chinese) + "\n" +
                           Said("Try 'tessarine --help' for more information.", "请用 'tessarine --help' 查看用法。") + "\n")
        << row;
    EXPECT_EQ(run.out, "") << row;
    // a.xml stays the only file after each row, also in the rows that name a valid output: the
    // arguments are judged before anything is written.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"}) << row;
  }
}

TEST_F(CommandLineTest, OptionsAreTakenInEveryUsualForm) {
  const std::string a = Write("a.xml", {});
  const std::string out = dir.Path("out_JK.XML");
  // The value apart, joined to the short option, after the long option, after an equals sign, with
  // the option behind the files, and with the option before the command and "--" before the file.
  const QStringList cases[] = {
      {"merge", "-o", Q(out), Q(a)},     {"merge", "-o" + Q(out), Q(a)},      {"merge", "--output", Q(out), Q(a)},
      {"merge", "--output=" + Q(out), Q(a)}, {"merge", Q(a), "-o", Q(out)},  {"-o", Q(out), "merge", "--", Q(a)},
  };
  for (const QStringList& arguments : cases) {
    const std::string row = arguments.join(' ').toStdString();
    // Without this, a form that wrote nothing could pass on the result of the form before it.
    std::remove(out.c_str());
    const Outcome merge = Tessarine(arguments);
    EXPECT_EQ(merge.status, 0) << row << "\n" << merge.err;
    EXPECT_EQ(testing::ReadBytes(out), testing::MakeDeclaration({})) << row;
  }
  // After "--", what looks like an option is a file.
  const Outcome crc = Tessarine({"crc", "--", "--json"});
  // The file --json does not exist in the working folder, so the error that quotes it as a file
  // name shows that it was not taken as the option.
  EXPECT_EQ(crc.status, 2);
  EXPECT_NE(crc.err.find(Said("Cannot open file --json", "无法打开文件 --json")), std::string::npos) << crc.err;
}

// An output name that does not end in JK.XML (any letter case) would give
// a companion that may be another declaration's, or an input: a usage
// error that names that companion and the declaration's own name, and
// nothing is written.
TEST_F(CommandLineTest, AnOutputNameThatDoesNotEndInJkXmlIsRefused) {
  const std::string a = Write("a.xml", {});
  // The companion named in the message is the output's name with its last six characters, the
  // length of JK.XML, replaced by CRC.XML. From 2019-01.xml that leaves "2019-"; a.xml is shorter
  // than six and is replaced whole; out_JK.XML.bak loses "ML.bak" and leaves "out_JK.X".
  const struct {
    const char* out;
    const char* companion;
  } cases[] = {
      {"2019-01.xml", "2019-CRC.XML"},
      {"a.xml", "CRC.XML"},  // a forgotten -o: the first input
      {"out_JK.XML.bak", "out_JK.XCRC.XML"},
  };
  for (const auto& c : cases) {
    const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path(c.out)), Q(a)});
    EXPECT_EQ(merge.status, 2) << c.out;
    // Three lines, unlike the other usage errors: the complaint with the companion it would have,
    // the name the declaration should have by its own keys, and the pointer to the help. The
    // suggested name is given in the folder of the output.
    EXPECT_EQ(merge.err, "tessarine: -o " + ShownName(dir.Path(c.out)) +
                             Said(" does not end in JK.XML: its companion would be ",
                                  "：文件名不以JK.XML结尾，CRC文件可能会替换其他文件：") +
                             ShownName(dir.Path(c.companion)) + Said(", which may be another file's", "") + "\n" +
                             Said("tessarine: the declaration's own name is ", "tessarine: 申报文件自己的文件名为 ") +
                             ShownName(dir.Path("HGJKS201901_123456789012345_JK.XML")) + "\n" +
                             Said("Try 'tessarine --help' for more information.", "请用 'tessarine --help' 查看用法。") + "\n")
        << c.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"}) << c.out;
    // In the second row the output is the input itself, so the input's bytes must be unchanged as
    // well.
    EXPECT_EQ(testing::ReadBytes(a), testing::MakeDeclaration({})) << c.out;
  }
  // The ending is accepted in small letters, and the output keeps its spelling, but the
  // companion's ending is written in capitals all the same: out_CRC.XML beside out_jk.xml.
  const Outcome lowerCase = Tessarine({"merge", "-o", Q(dir.Path("out_jk.xml")), Q(a)});
  EXPECT_EQ(lowerCase.status, 0) << lowerCase.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "out_CRC.XML", "out_jk.xml"}));
}

// A save stopped for good between its two renames (a crash, kill -9)
// leaves the new declaration beside the old companion and the new companion
// staged: verify finishes the save, says so, and finds the pair in agreement;
// a save stopped before its switch is undone the same way by check.
TEST_F(CommandLineTest, VerifyAndCheckRepairAStoppedSaveAndSaySo) {
  const std::string a = Write("a.xml", {});
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(a)}).status, 0);
  // The companion that fits the saved declaration. It is put back below as a staged file, with a
  // wrong one in its place: the state after the declaration was renamed and before the companion
  // was.
  const std::string newCompanion = testing::ReadBytes(dir.Path("out_CRC.XML"));
  dir.Write("out_CRC.XML", "the old companion");
  dir.Write(".out_CRC.XML.tessarine-new", newCompanion);
  const Outcome verify = Tessarine({"verify", Q(out)});
  EXPECT_EQ(verify.status, 0) << verify.err;
  // The repair is announced on standard error and leaves the status at 0, so the pair is checked
  // after it was completed and not before.
  EXPECT_EQ(verify.err, ShownName(out) + ": " + Worded(Notice::kInterruptedSaveFinished) + "\n");
  EXPECT_EQ(testing::ReadBytes(dir.Path("out_CRC.XML")), newCompanion);

  // A staged declaration with no rename done yet: the pair on disk is still the earlier, complete
  // one. The half-written text must be dropped and not put in place.
  dir.Write(".out_JK.XML.tessarine-new", "a declaration half written");
  const Outcome check = Tessarine({"check", Q(out)});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.err, ShownName(out) + ": " + Worded(Notice::kInterruptedSaveUndone) + "\n");
  // Both staged files are gone, and the pair that was there before remains.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "out_CRC.XML", "out_JK.XML"}));
}

#ifndef _WIN32
// A file-size limit (ulimit -f) fails the write, which is reported as any
// failed write is, instead of ending the program by SIGXFSZ.
TEST_F(CommandLineTest, AFileSizeLimitFailsTheWriteWithItsReason) {
  testing::DeclarationFields large;  // well over the limit's 512 bytes
  large.records.clear();
  for (int record = 0; record < 200; ++record) large.records.push_back(std::to_string(1000000 + record));
  const std::string a = Write("a.xml", large);
  const std::string out = dir.Path("out_JK.XML");
  // An earlier output, to show below that a failed write leaves it as it was.
  dir.Write("out_JK.XML", "old");
  // The shell sets the limit and then replaces itself with the program by exec, so the status is
  // the program's own. Arguments after the script become $0 and $@, which spares quoting the paths
  // inside it.
  const Outcome merge = testing::Run("/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", TESSARINE_PROGRAM, "merge",
                                                 "-o", Q(out), Q(a)});
  EXPECT_EQ(merge.status, 2);
  // The message names the output the user asked for, not a staged file beside it, and gives EFBIG
  // as the reason.
  EXPECT_EQ(merge.err, "tessarine: Stream write error on " + ShownName(out) + ": " + ErrnoReason(EFBIG) + "\n");
  EXPECT_EQ(testing::ReadBytes(out), "old");
  // No companion and no staged file are left of the failed save.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "out_JK.XML"}));
}
#endif

#ifndef _WIN32
// The editor's capacity of 2 GiB is the window's: the command line takes a
// first file of any size. Here one just over it, sparse, its records
// followed by NUL bytes; a second file of another period is refused, so
// that nothing is written.
TEST_F(CommandLineTest, AFirstFileLargerThanTheEditorTakesIsMerged) {
  const std::string declaration = testing::MakeDeclaration({});
  // The declaration is cut before its closing tag, so that the padding comes to lie between the
  // records and the end.
  const std::size_t end = declaration.find("</Records>");
  const std::string large = dir.Write("large.xml", declaration.substr(0, end));
  // 2 to the power of 31 bytes, which is 2 GiB. The file is made one byte longer, and the closing
  // tags come on top of that.
  constexpr off_t kEditorCapacity = off_t{1} << 31;
  // Extending a file with truncate fills it with NUL bytes, which a file system with sparse files
  // does not store, so the test needs little disk space.
  ASSERT_EQ(truncate(large.c_str(), kEditorCapacity + 1), 0);
  // Append mode puts the closing tags after the hole, where the end of the declaration belongs.
  std::FILE* tail = std::fopen(large.c_str(), "ab");
  ASSERT_NE(tail, nullptr);
  std::fputs(declaration.substr(end).c_str(), tail);
  ASSERT_EQ(std::fclose(tail), 0);
  const std::string other = Write("other.xml", {.period = "201902"});

  const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(large), Q(other)});
  // Status 1, a refusal, and not 2: the large file was read, and its period 201901 is quoted as
  // the reference that the second file fails to match.
  EXPECT_EQ(merge.status, 1) << merge.err;
  EXPECT_EQ(merge.err, ShownName(other) + ": " + Worded(Notice::kOtherPeriod) +
                           " (the file has \"201902\", the reference \"201901\")\n"
                           "tessarine: 1 of 2 files refused; nothing written\n");
}
#endif

#ifndef _WIN32
// An output that may be written, in a folder that lets no file be made in
// it: the message names the folder, not the file.
TEST_F(CommandLineTest, AFolderThatRefusesNewFilesIsNamed) {
  const std::string a = Write("a.xml", {});
  const std::string folder = dir.Path("read-only");
  ASSERT_TRUE(QDir().mkdir(Q(folder)));
  const std::string out = folder + "/out_JK.XML";
  WriteWholeFile(out, "old");
  // The output itself may be written by anyone, but its folder may not be written to. Since saving
  // stages a new file beside the output, the folder's permission is the one that counts.
  ASSERT_EQ(chmod(out.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  Outcome merge;
  if (geteuid() != 0) {
    merge = Tessarine({"merge", "-o", Q(out), Q(a)});
  } else {
    // Root makes files anywhere: the merge runs as another user.
    ASSERT_EQ(chmod(dir.Path("").c_str(), 0755), 0);
    // The other user must be able to read the input, or the merge would fail for that reason
    // instead.
    ASSERT_EQ(chmod(a.c_str(), 0644), 0);
    merge = testing::Run("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", TESSARINE_PROGRAM, "merge",
                                     "-o", Q(out), Q(a)});
    if (merge.err.find("setpriv") != std::string::npos || merge.status == -2) GTEST_SKIP() << "cannot run as nobody: " << merge.err;
  }
  // The folder must be writable again before the scratch folder is cleaned up, since removing the
  // file in it needs that permission.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(merge.status, 2);
  // The output is named first, as in other failures, and then the folder as the thing that
  // refuses, with the system's reason in parentheses.
  EXPECT_EQ(merge.err, "tessarine: Cannot create file " + out + ": the folder " + folder + " lets no file be made in it (" +
                           ErrnoReason(EACCES) + ")\n");
  EXPECT_EQ(testing::ReadBytes(out), "old");
}
#endif

// --no-clobber: an output whose declaration or companion exists is refused.
TEST_F(CommandLineTest, NoClobberRefusesAnExistingOutput) {
  const std::string a = Write("a.xml", {});
  // Either file of the pair is enough for a refusal, also a companion without its declaration,
  // since the merge would replace both.
  for (const char* existing : {"out_JK.XML", "out_CRC.XML"}) {
    dir.Write(existing, "someone's");
    const Outcome merge = Tessarine({"merge", "--no-clobber", "-o", Q(dir.Path("out_JK.XML")), Q(a)});
    EXPECT_EQ(merge.status, 1) << existing;
    EXPECT_EQ(merge.err, "tessarine: " + ShownName(dir.Path(existing)) +
                             Said(" exists; nothing written (--no-clobber)\n", " 已存在，没有写入任何文件（--no-clobber）\n"))
        << existing;
    EXPECT_EQ(testing::ReadBytes(dir.Path(existing)), "someone's") << existing;
    // Cleared away so that the next round meets only its own file, and the run after the loop
    // meets neither.
    std::remove(dir.Path(existing).c_str());
  }
  // With neither file there, the option does not get in the way of a normal merge.
  EXPECT_EQ(Tessarine({"merge", "--no-clobber", "-o", Q(dir.Path("out_JK.XML")), Q(a)}).status, 0);
}

TEST_F(CommandLineTest, HelpAndVersion) {
  // --help is honoured although merge lacks its output and its files, so it is looked at before
  // the command's own demands.
  const Outcome help = Tessarine({"merge", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(Said("Usage: tessarine [COMMAND [OPTIONS] FILE...]\n",
                                        "用法：tessarine [COMMAND [OPTIONS] FILE...]\n")))
      << help.out;
  // Pieces of the help text, not the whole of it. Each begins with a line break, so an entry is
  // found only at the start of a line, with its indentation and column as shown.
  const struct {
    const char* english;
    const char* chinese;
  } entries[] = {
      {"\n  merge -o OUT FILE...  merge the declarations FILE... (the first is the\n"
       "                        reference) into OUT and write OUT's CRC companion\n",
       "\n  merge -o OUT FILE...  把申报文件 FILE...（第一个为参考文件）合并为 OUT，\n"
       "                        并写入 OUT 的CRC文件\n"},
      {"\n  crc [FILE...]         print the CRC-32 of each file; with no FILE, or\n"
       "                        FILE -, of standard input\n",
       "\n  crc [FILE...]         显示每个文件的 CRC-32；没有 FILE 或 FILE 为 -\n"
       "                        时，显示标准输入的 CRC-32\n"},
      {"\n  verify FILE...        check each saved declaration against its CRC companion\n",
       "\n  verify FILE...        用CRC文件核对每个已保存的申报文件\n"},
      {"\n  check FILE...         check saved declarations before handing them in: the\n",
       "\n  check FILE...         申报前检查已保存的申报文件：标记、纳税人识别号、\n"},
      {"\n  -o, --output OUT      where merge writes the merged declaration: a name\n"
       "                        ending in JK.XML, whose companion is CRC.XML in place\n",
       "\n  -o, --output OUT      merge 写入合并后的申报文件的位置：文件名须以\n"
       "                        JK.XML 结尾，其CRC文件名把 JK.XML 换成 CRC.XML\n"},
      {"\n  --no-clobber          merge refuses an OUT that exists, or whose\n",
       "\n  --no-clobber          OUT 或其CRC文件已存在时，merge 不写入\n"},
      {"\n  --json                check reports as JSON\n", "\n  --json                check 以 JSON 格式报告\n"},
      {"\nExit status: 0 all good; 1 a file refused, a check failed, a companion\n",
       "\n退出状态：0 全部正常；1 有文件被拒绝、检查未通过或CRC文件不符；\n"},
  };
  for (const auto& entry : entries) {
    const std::string expected = Said(entry.english, entry.chinese);
    EXPECT_NE(help.out.find(expected), std::string::npos) << expected << "\nnot in\n" << help.out;
  }
  // The short option without a command gives the same text as merge --help above.
  EXPECT_EQ(Tessarine({"-h"}).out, help.out);
  EXPECT_EQ(Tessarine({"--version"}).out, "tessarine 1.0.0\n");
  EXPECT_EQ(Tessarine({"-v"}).out, "tessarine 1.0.0\n");
}

#ifndef _WIN32
// Names that would break the one-line-per-file form are escaped as
// sha256sum escapes them.
TEST_F(CommandLineTest, CrcEscapesNamesAsSha256sumDoes) {
  const struct {
    const char* name;
    const char* shown;  // escaped; then the line starts with a backslash
  } cases[] = {
      {"plain", "plain"},
      {"line\nbreak", "line\\nbreak"},
      {"back\\slash", "back\\\\slash"},
      {"carriage\rreturn", "carriage\\rreturn"},
  };
  for (const auto& c : cases) {
    const Outcome crc = Tessarine({"crc", Q(dir.Write(c.name, "abc"))});
    EXPECT_EQ(crc.status, 0) << c.name;
    // The line starts with a backslash only when something in the name was escaped, which the
    // table shows by the two spellings being different. It tells a reader of the list that the
    // name has to be unescaped.
    const std::string mark = std::string_view(c.name) == c.shown ? "" : "\\";
    // The folder's own path needs no escaping, so only the last part of the name is taken from the
    // table.
    EXPECT_EQ(crc.out, mark + "352441C2  " + dir.Path("") + c.shown + "\n") << c.name;
  }
}

// Two names never print alike: verify escapes them as crc does, and check
// --json gives them as text, with their bytes where they are no text.
TEST_F(CommandLineTest, NamesThatLookAlikePrintApart) {
  const std::string declaration = testing::MakeDeclaration({});
  // The first name holds a real line break, the second the four characters \x0a after "nl". An
  // escape that wrote the break as \x0a and left backslashes alone would print both the same.
  const std::string lineBreak = dir.Write("nl\nname_JK.XML", declaration);
  const std::string lookAlike = dir.Write("nl\\x0aname_JK.XML", declaration);
  const std::string gbk = dir.Write("\xc4\xea_JK.XML", declaration);
  const Outcome verify = Tessarine({"verify", "--quiet", Q(lineBreak), Q(lookAlike)});
  // Neither file has a companion, so both lines appear despite --quiet. The break becomes \n and
  // the lone backslash is doubled, which keeps the two apart; the leading backslash marks both as
  // escaped.
  EXPECT_EQ(verify.out, "\\" + dir.Path("") + "nl\\nname_JK.XML: FAILED (companion missing: Cannot open file " +
                            ShownName(dir.Path("nl\nname_CRC.XML")) + ": " + testing::MissingFileReason() + ")\n" +
                            "\\" + dir.Path("") + "nl\\\\x0aname_JK.XML: FAILED (companion missing: Cannot open file " +
                            ShownName(dir.Path("nl\\x0aname_CRC.XML")) + ": " + testing::MissingFileReason() + ")\n");

  // A name that is no UTF-8 cannot be an argument here: it comes in a list.
  const Outcome check = testing::TessarineReading(QByteArray::fromStdString(lineBreak + '\0' + lookAlike + '\0' + gbk),
                                                  {"check", "--json", "-0", "--files-from", "-"});
  const QJsonArray reports = QJsonDocument::fromJson(QByteArray::fromStdString(check.outBytes)).array();
  ASSERT_EQ(reports.size(), 3) << check.outBytes;
  // "hex" is null where the text gives the name completely. For the name that is not valid UTF-8
  // the text shows its two odd bytes as escapes, and the hex form is what identifies the file.
  const struct {
    std::string text;
    QJsonValue hex;
  } names[] = {
      {lineBreak, QJsonValue::Null},
      {lookAlike, QJsonValue::Null},
      {dir.Path("") + "\\xc4\\xea_JK.XML", QString::fromLatin1(QByteArray::fromStdString(gbk).toHex())},
  };
  for (int i = 0; i < 3; ++i) {
    const QJsonObject file = reports[i].toObject()["file"].toObject();
    EXPECT_EQ(file["text"].toString().toStdString(), names[i].text) << i;
    EXPECT_EQ(file["hex"], names[i].hex) << i;
  }
  // The companion's path follows the same form: as JSON text it holds the real line break and not
  // an escape.
  EXPECT_EQ(reports[0].toObject()["companion"].toObject()["path"].toObject()["text"].toString().toStdString(),
            dir.Path("nl\nname_CRC.XML"));
}

// The wait status of the program run with its standard output a pipe whose
// reader has gone, as in `tessarine crc FILE | head -0`; its standard error
// goes to `errors`.
int StatusWritingToAClosedPipe(const std::vector<std::string>& arguments, const std::string& errors) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  // The reading end is closed before the program starts, so its first write already meets a broken
  // pipe and the outcome does not depend on timing.
  close(pipeEnds[0]);
  // posix_spawn wants pointers to non-const characters, hence the casts. The pointers lead into
  // `arguments`, which outlives the call, and the array must end in a null pointer.
  std::vector<char*> argv{const_cast<char*>(TESSARINE_PROGRAM)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipeEnds[1], STDOUT_FILENO);
  // O_TRUNC empties the file at each start, so that what it holds afterwards comes from this run
  // alone.
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // As a shell starts it: the signal's default action, whatever the test's.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The set of signals above takes effect only with this flag.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, TESSARINE_PROGRAM, &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  int status = -1;
  // posix_spawn returns an error number instead of setting errno. Any failure to start or to wait
  // is reported as -1, which the caller's check for SIGPIPE does not accept.
  if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

TEST_F(CommandLineTest, AReaderThatIsGoneEndsTheProgramQuietlyAsABrokenPipeDoes) {
  const std::string a = Write("a_JK.XML", {});
  const std::string errors = dir.Path("errors");
  // The commands that write to standard output in different ways: plain lines, a report, JSON,
  // verdicts and the help.
  const std::vector<std::string> cases[] = {{"crc", a, a}, {"check", a}, {"check", "--json", a}, {"verify", a}, {"--help"}};
  for (const auto& arguments : cases) {
    const std::string row = arguments.front() + " " + arguments.back();
    const int status = StatusWritingToAClosedPipe(arguments, errors);
    // Death by the signal itself is required, not an exit status: a shell can then tell a broken
    // pipe from a failure of the program.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << row << ": status " << status;
    // No complaint about the output that could not be written, in contrast to a full disk, where
    // the reason is printed.
    EXPECT_EQ(testing::ReadBytes(errors), "") << row;
  }
}

// Messages in the user's language, in the code set of the user's locale:
// English under C, POSIX and English locales, the window's Chinese under
// Chinese ones; converted to the locale's code set, file names included,
// where it lacks a character transliterated or "?".
// The Chinese locale of the tests that this machine lacks, or null.
const char* MissingChineseLocale() {
  for (const char* chinese : {"zh_CN.UTF-8", "zh_CN.GBK", "zh_CN.GB18030"}) {
    // newlocale asks for a locale without switching the process to it, so probing leaves the
    // tests' own locale as it was. The object is freed at once, as only its existence matters.
    locale_t available = newlocale(LC_ALL_MASK, chinese, nullptr);
    if (available == nullptr) return chinese;
    freelocale(available);
  }
  return nullptr;
}

// The program run under `locale`, its output decoded from the locale's
// code set `codeSet`.
Outcome TessarineUnder(const char* locale, const char* codeSet, const QStringList& arguments) {
  QProcessEnvironment environment = testing::NoDisplayEnvironment();
  // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine that runs the
  // tests has no influence.
  environment.insert("LC_ALL", locale);
  Outcome run = Tessarine(arguments, {}, environment);
  // Turns the bytes of the given code set into UTF-8, the encoding of the expected strings in this
  // source. `outBytes` is left as it came, for comparisons byte by byte.
  const auto decoded = [codeSet](const std::string& bytes) {
    return QStringDecoder(codeSet).decode(QByteArray::fromStdString(bytes)).operator QString().toStdString();
  };
  run.out = decoded(run.out);
  run.err = decoded(run.err);
  return run;
}

TEST_F(CommandLineTest, MessagesComeInTheLanguageAndCodeSetOfTheLocale) {
  if (const char* missing = MissingChineseLocale()) {
    GTEST_SKIP() << "no locale " << missing << " on this machine (tools/setup makes it)";
  }
  // A Latin-1 locale of the scratch folder's own, where localedef can make it.
  const std::string locales = dir.Path("locales");
  // False where localedef is absent or lacks its sources; the loop then leaves out the Latin-1 row
  // and still runs the others.
  const bool latin1 = QDir().mkdir(Q(locales)) &&
                      testing::Run("localedef", {"-i", "en_US", "-f", "ISO-8859-1", Q(locales + "/en_US.ISO-8859-1")})
                              .status == 0;
  // The refused file has a Chinese name, so each message mixes the language of the locale with
  // characters its code set may not hold.
  const std::string a = Write("a.xml", {}), other = Write("其他.xml", {.period = "201902"});
  const std::string english = ": not the same period as the first file (the file has \"201902\", the reference \"201901\")\n";
  const std::string chinese = ": 所选择的XML的所属时期不同！ (本文件为“201902”，参考文件为“201901”)\n";
  const std::string refusedInEnglish = "tessarine: 1 of 2 files refused; nothing written\n";
  const std::string refusedInChinese = "tessarine: 2 个文件中有 1 个被拒绝，没有写入任何文件\n";
  // The C and POSIX rows expect the name's bytes unchanged inside an English sentence. Latin-1 has
  // neither of the two characters 其他, so that name comes out as two question marks while the
  // folder, the ending and the sentence stay whole.
  const struct {
    const char* locale;
    const char* codeSet;
    std::string expected;  // UTF-8, before its conversion to the code set
  } cases[] = {
      {"C", "UTF-8", other + english + refusedInEnglish},
      {"POSIX", "UTF-8", other + english + refusedInEnglish},
      {"C.UTF-8", "UTF-8", other + english + refusedInEnglish},
      {"zh_CN.UTF-8", "UTF-8", other + chinese + refusedInChinese},
      {"zh_CN.GBK", "GBK", other + chinese + refusedInChinese},
      {"zh_CN.GB18030", "GB18030", other + chinese + refusedInChinese},
      {"en_US.ISO-8859-1", "ISO-8859-1", dir.Path("") + "??.xml" + english + refusedInEnglish},
  };
  for (const auto& c : cases) {
    const bool ownLocale = c.codeSet == std::string_view("ISO-8859-1");
    if (ownLocale && !latin1) continue;
    QProcessEnvironment environment = testing::NoDisplayEnvironment();
    environment.insert("LC_ALL", c.locale);
    // With LOCPATH, glibc looks nowhere else, not in its locale archive.
    if (ownLocale) environment.insert("LOCPATH", Q(locales));
    const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(other)}, {}, environment);
    EXPECT_EQ(merge.status, 1) << c.locale;
    // The expected text is converted to the row's code set and compared as bytes, which also
    // catches a message that has the right words in the wrong encoding.
    const QByteArray expected = QStringEncoder(c.codeSet).encode(QString::fromStdString(c.expected));
    EXPECT_EQ(merge.err, expected.toStdString()) << c.locale;
  }
}

// A missing input says so, in the user's language; verify of a file that
// is no declaration says that.
TEST_F(CommandLineTest, AMissingInputAndAFileThatIsNoDeclarationAreCalledSo) {
  const std::string a = Write("a.xml", {}), missing = dir.Path("missing.xml");
  // Each row holds all that follows the file's name: the reason and the closing line of the
  // refused merge. The sum of 1 of 2 shows that the good file is not counted as refused.
  const struct {
    const char* locale;
    std::string said;
  } cases[] = {{"C.UTF-8", "no such file\ntessarine: 1 of 2 files refused; nothing written"},
               {"zh_CN.UTF-8", "文件不存在！\ntessarine: 2 个文件中有 1 个被拒绝，没有写入任何文件"}};
  for (const auto& c : cases) {
    QProcessEnvironment environment = testing::NoDisplayEnvironment();
    environment.insert("LC_ALL", c.locale);
    const Outcome merge = Tessarine({"merge", "-o", Q(dir.Path("out_JK.XML")), Q(a), Q(missing)}, {}, environment);
    // Status 2 in both languages, because the input could not be read, although the wording is
    // that of a refusal.
    EXPECT_EQ(merge.status, 2) << c.locale;
    EXPECT_EQ(merge.err, missing + ": " + c.said + "\n") << c.locale;
  }
  const std::string notes = dir.Write("notes.txt", "no declaration");
  const Outcome verify = Tessarine({"verify", Q(notes)});
  // The text file could be read, so this is a failed check and not trouble. It yields no keys,
  // hence no name under which a companion could be sought.
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(verify.out, notes + ": FAILED (not a declaration: no taxpayer, schema or period)\n");
}

// The command line's own sentences follow the locale as the merge's
// messages do: usage errors, the help, the reports of check, verify and
// crc -c, merge --by-key's lines and merge's refusals. What programs read
// (crc's lines, check --json) is the same in every locale.
TEST_F(CommandLineTest, TheCommandLinesOwnWordsFollowTheLocaleAndWhatProgramsReadDoesNot) {
  if (const char* missing = MissingChineseLocale()) {
    GTEST_SKIP() << "no locale " << missing << " on this machine (tools/setup makes it)";
  }
  const std::string a = Write("a.xml", {});
  // Files for the reports below: one that repeats its first record, and one that shares record 2
  // with a.xml and adds record 3.
  const std::string twice = Write("twice_JK.XML", {.records = {"1", "2", "1"}});
  const std::string partly = Write("partly.xml", {.records = {"2", "3"}});
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(a)}).status, 0);
  // A copy of a good pair under another name, whose declaration then gets one more space. Its
  // companion is well-formed and has the right NAME but the CRC of the shorter text.
  const std::string changed = dir.Write("changed_JK.XML", testing::ReadBytes(out));
  dir.Write("changed_CRC.XML", testing::ReadBytes(dir.Path("out_CRC.XML")));
  dir.Write("changed_JK.XML", testing::ReadBytes(out) + " ");
  // Taken after the space was added: crcNow is the sum of the changed file, and crcThen the one
  // its companion and the list still give.
  const std::string crcNow = CrcText(FileCrc32(changed)), crcThen = CrcText(FileCrc32(out));
  const std::string list = dir.Write("list", crcThen + "  " + out + "\n" + crcThen + "  " + changed + "\nnot a line\n");
  ASSERT_TRUE(QDir().mkdir(Q(dir.Path("by-key"))));
  const std::string grouped = dir.Path("by-key/HGJKS201901_123456789012345_JK.XML");
  // The texts are standard output followed by standard error, as the loop joins them, and the
  // check is for equality. For by-key, a.xml has two records and partly.xml adds one and repeats
  // one: 3 records, 1 skipped. For out.xml the last six characters are replaced, which leaves
  // oCRC.XML.
  const struct {
    const char* row;
    QStringList arguments;
    std::string english, chinese;  // standard output, then standard error
  } cases[] = {
      {"a usage error", {"merge", Q(a)},
       "tessarine: merge needs -o OUT\nTry 'tessarine --help' for more information.\n",
       "tessarine: merge 需要 -o OUT\n请用 'tessarine --help' 查看用法。\n"},
      {"an option of other commands", {"check", "--status", Q(a)},
       "tessarine: --status goes with crc, verify only\nTry 'tessarine --help' for more information.\n",
       "tessarine: --status 只能用于 crc、verify\n请用 'tessarine --help' 查看用法。\n"},
      {"check", {"check", Q(twice)},
       twice + ": FAILED\n"
               "  declaration: yes\n"
               "  encoding: GBK\n"
               "  keys: taxpayer \"123456789012345\", schema \"HGJKS\", period \"201901\"\n"
               "  file name: HGJKS201901_123456789012345_JK.XML\n"
               "  records: 3 declared, 3 found\n"
               "  duplicates: 1 (9:1 repeats 7:1)\n"
               "  invoices declared twice: none\n"
               "  companion: missing (" + dir.Path("twice_CRC.XML") + ")\n",
       twice + ": 未通过\n"
               "  申报文件：是\n"
               "  编码：GBK\n"
               "  纳税人识别号“123456789012345”、抵扣发票种类“HGJKS”、所属时期“201901”\n"
               "  文件名：HGJKS201901_123456789012345_JK.XML\n"
               "  记录数：声明 3 条，实际有 3 条\n"
               "  重复记录：1 条（9:1 重复 7:1）\n"
               "  重复申报的发票：无\n"
               "  CRC文件：没有（" + dir.Path("twice_CRC.XML") + "）\n"},
      {"verify", {"verify", Q(out), Q(changed)},
       out + ": OK\n" + changed + ": FAILED (CRC differs: " + dir.Path("changed_CRC.XML") + " has " + crcThen +
           ", the file's CRC-32 is " + crcNow + ")\n",
       out + ": 通过\n" + changed + ": 未通过（CRC不符：" + dir.Path("changed_CRC.XML") + " 记录的是 " + crcThen +
           "，文件的 CRC-32 为 " + crcNow + "）\n"},
      {"crc -c", {"crc", "-c", Q(list)},
       out + ": OK\n" + changed + ": FAILED\ntessarine: " + list + ":3: not a line of crc's output\n",
       out + ": 通过\n" + changed + ": 未通过\ntessarine: " + list + ":3: 不是 crc 输出的行\n"},
      {"merge --by-key", {"merge", "--by-key", "-d", Q(dir.Path("by-key")), Q(a), Q(partly)},
       grouped + ": files 2, records 3, skipped 1\n" + partly + ": warning: 1 of its records is merged already, left out\n",
       grouped + ": 2 个文件，3 条记录，跳过 1 条\n" + partly + ": 警告：所选择的XML中有 1 条记录已经合并过，已跳过！\n"},
      {"--no-clobber", {"merge", "--no-clobber", "-o", Q(out), Q(a)},
       "tessarine: " + out + " exists; nothing written (--no-clobber)\n",
       "tessarine: " + out + " 已存在，没有写入任何文件（--no-clobber）\n"},
      {"an output not ending in JK.XML", {"merge", "-o", Q(dir.Path("out.xml")), Q(a)},
       "tessarine: -o " + dir.Path("out.xml") + " does not end in JK.XML: its companion would be " +
           dir.Path("oCRC.XML") + ", which may be another file's\n"
           "tessarine: the declaration's own name is " + dir.Path("HGJKS201901_123456789012345_JK.XML") + "\n"
           "Try 'tessarine --help' for more information.\n",
       "tessarine: -o " + dir.Path("out.xml") + "：文件名不以JK.XML结尾，CRC文件可能会替换其他文件：" +
           dir.Path("oCRC.XML") + "\n"
           "tessarine: 申报文件自己的文件名为 " + dir.Path("HGJKS201901_123456789012345_JK.XML") + "\n"
           "请用 'tessarine --help' 查看用法。\n"},
  };
  const struct {
    const char* locale;
    const char* codeSet;
    bool chinese;
  } locales[] = {
      {"C", "UTF-8", false},
      {"C.UTF-8", "UTF-8", false},
      {"zh_CN.UTF-8", "UTF-8", true},
      {"zh_CN.GBK", "GBK", true},
      {"zh_CN.GB18030", "GB18030", true},
  };
  // JSON in English: a companion that disagrees. (The system's reasons, as
  // for a missing companion, come in the user's language everywhere.)
  const Outcome json = Tessarine({"check", "--json", Q(changed)});
  // The output of crc and of the JSON report in the tests' own environment, taken once. The runs
  // under each locale must give the same bytes.
  const Outcome crc = Tessarine({"crc", Q(a), Q(out)});
  for (const auto& l : locales) {
    for (const auto& c : cases) {
      // The by-key output and its companion are removed so that each run finds the folder empty
      // and does not meet the result of the run before.
      std::remove(grouped.c_str());
      std::remove(CompanionPath(grouped).c_str());
      const Outcome run = TessarineUnder(l.locale, l.codeSet, c.arguments);
      // One comparison covers both streams: a sentence in the wrong language or with characters
      // lost in the code set fails the row, and the message names the locale.
      EXPECT_EQ(run.out + run.err, l.chinese ? c.chinese : c.english) << l.locale << ": " << c.row;
    }
    const Outcome help = TessarineUnder(l.locale, l.codeSet, {"--help"});
    EXPECT_TRUE(help.out.starts_with(l.chinese ? "用法：tessarine [COMMAND [OPTIONS] FILE...]\n"
                                                 "合并税务申报文件，并写入它们的CRC文件。\n"
                                               : "Usage: tessarine [COMMAND [OPTIONS] FILE...]\n"
                                                 "Merges tax declaration files and writes their CRC companion files.\n"))
        << l.locale << "\n" << help.out;
    EXPECT_NE(help.out.find(l.chinese ? "\n  verify FILE...        用CRC文件核对每个已保存的申报文件\n"
                                      : "\n  verify FILE...        check each saved declaration against its CRC companion\n"),
              std::string::npos)
        << l.locale << "\n" << help.out;
    // Compared before decoding: equal bytes show that neither the language nor the code set of the
    // locale reaches the JSON.
    EXPECT_EQ(TessarineUnder(l.locale, l.codeSet, {"check", "--json", Q(changed)}).outBytes, json.outBytes)
        << l.locale;
    // The lines of crc have to stay the same because crc -c reads them back, perhaps under another
    // locale.
    EXPECT_EQ(TessarineUnder(l.locale, l.codeSet, {"crc", Q(a), Q(out)}).outBytes, crc.outBytes) << l.locale;
  }
}
#endif

// Files named in a list, which no argument list limits and xargs would
// split: one a line or NUL-separated, from a file or standard input, after
// the files given as arguments.
TEST_F(CommandLineTest, FilesFromAListAreTakenAfterTheArguments) {
  std::vector<std::string> parts;
  for (int part = 0; part < 300; ++part) {
    // The records are numbered 1000 to 1299, so none repeats another and the count of the result
    // tells whether each file was taken.
    parts.push_back(Write("part-" + std::to_string(part) + ".xml", {.records = {std::to_string(1000 + part)}}));
  }
  const std::string first = Write("first.xml", {.records = {"1"}});
  std::string lines, nulls;
  for (const std::string& part : parts) {
    // The list in a file has Windows line ends, and an empty line is put before it below. Neither
    // may end up in a name or count as a file.
    lines += part + "\r\n";
    nulls += part + '\0';
  }
  const std::string list = dir.Write("list", "\n" + lines);
  const std::string out = dir.Path("out_JK.XML");
  // The first row gives the list before the argument and from a file, the second from standard
  // input with the value joined to the option. In the second, -0 stands before the option it
  // belongs to.
  const struct {
    const char* row;
    QStringList arguments;
    QByteArray input;
  } cases[] = {
      {"lines in a file", {"merge", "-o", Q(out), "--files-from", Q(list), Q(first)}, {}},
      {"NULs on standard input", {"merge", "-0", "--files-from=-", "-o", Q(out), Q(first)}, QByteArray::fromStdString(nulls)},
  };
  for (const auto& c : cases) {
    // Removes the result of the first row, so that the second cannot pass on it.
    std::remove(out.c_str());
    const Outcome merge = testing::TessarineReading(c.input, c.arguments);
    ASSERT_EQ(merge.status, 0) << c.row << "\n" << merge.err;
    const std::string merged = testing::ReadBytes(out);
    // 300 files from the list and the one argument, with one record each, make 301.
    EXPECT_NE(merged.find("RECORDCOUNT=\"301\" CJLX="), std::string::npos) << c.row;
    EXPECT_NE(merged.find("FPDM=\"1\""), std::string::npos) << c.row << ": the argument is the reference";
  }
  // The last name has no NUL after it and is taken all the same: the byte separates names and need
  // not end the list.
  const Outcome crc = testing::TessarineReading(QByteArray::fromStdString(parts[0] + '\0' + parts[1]),
                                                {"crc", "-0", "--files-from", "-"});
  EXPECT_EQ(crc.status, 0) << crc.err;
  EXPECT_EQ(crc.out, CrcText(FileCrc32(parts[0])) + "  " + parts[0] + "\n" + CrcText(FileCrc32(parts[1])) + "  " +
                         parts[1] + "\n");
  const Outcome unreadable = Tessarine({"check", "--files-from", Q(dir.Path("no-list"))});
  // A list that cannot be read is trouble like an unreadable file, and the message names the list.
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "tessarine: " + CannotOpenMissing(dir.Path("no-list")) + "\n");
}

// "-" is standard input for crc, check and verify, and crc without files
// reads it.
TEST_F(CommandLineTest, DashIsStandardInput) {
  // Without files crc reads standard input and prints "-" where the name would stand, the same
  // line it gives when "-" is named.
  const Outcome bare = testing::TessarineReading("abc", {"crc"});
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out, "352441C2  -\n");
  EXPECT_EQ(testing::TessarineReading("abc", {"crc", "-"}).out, "352441C2  -\n");

  const QByteArray declaration = QByteArray::fromStdString(testing::MakeDeclaration({}));
  const Outcome check = testing::TessarineReading(declaration, {"check", "-"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The declaration on standard input passes without a companion. There is no path to derive one
  // from, and the report says so instead of calling it missing.
  EXPECT_TRUE(check.out.starts_with(Said("-: OK\n  declaration: yes\n", "-: 通过\n  申报文件：是\n"))) << check.out;
  EXPECT_NE(check.out.find(Said("  companion: none (standard input)\n", "  CRC文件：无（标准输入）\n")), std::string::npos)
      << check.out;

  // Read from standard input, not from a file named "-": its companion is
  // sought under its own name, and is missing here.
  const Outcome verify = testing::TessarineReading(declaration, {"verify", "-"});
  // Verify has to have a companion, so it looks for one under the name made from the keys, in the
  // working folder. None is there, which makes it a failed check.
  EXPECT_EQ(verify.status, 1) << verify.err;
  EXPECT_TRUE(verify.out.starts_with(Said("-: FAILED (companion missing: ", "-: 未通过（缺少CRC文件：") +
                                     CannotOpenMissing("HGJKS201901_123456789012345_CRC.XML")))
      << verify.out;
}

// 0 all good; 1 a file refused, a check failed, a companion disagrees; 2
// trouble: a usage error, a file that cannot be read or written.
TEST_F(CommandLineTest, TheExitStatusTellsTheKindOfOutcome) {
  const std::string a = Write("a.xml", {}), other = Write("other.xml", {.period = "201902"});
  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(a)}).status, 0);
  // Two identical records in one file, so check has a repeat to fail.
  const std::string bad = dir.Write("bad_JK.XML", testing::MakeDeclaration({.records = {"1", "1"}}));
  // The declaration is an exact copy and so has the right CRC; only the companion is altered, by
  // one space after its end. The row below expects verify to fail even so, which means that the
  // sum alone does not settle it.
  const std::string altered = dir.Write("altered_JK.XML", testing::ReadBytes(out));
  dir.Write("altered_CRC.XML", testing::ReadBytes(dir.Path("out_CRC.XML")) + " ");
  // The last row joins a failed check, worth 1, with an unreadable file, worth 2: the higher one
  // wins. The rows that share x_JK.XML are both refused, so the file is not there for the second.
  const struct {
    const char* row;
    QStringList arguments;
    int status;
  } cases[] = {
      {"all good", {"verify", Q(out)}, 0},
      {"a file refused", {"merge", "-o", Q(dir.Path("x_JK.XML")), Q(a), Q(other)}, 1},
      {"a check failed", {"check", Q(bad)}, 1},
      {"a companion disagrees", {"verify", Q(altered)}, 1},
      {"a usage error", {"merge", Q(a)}, 2},
      {"a file that cannot be read", {"merge", "-o", Q(dir.Path("x_JK.XML")), Q(a), Q(dir.Path("missing.xml"))}, 2},
      {"a file that cannot be written", {"merge", "-o", Q(dir.Path("no/folder/x_JK.XML")), Q(a)}, 2},
      {"a failed check beside an unreadable file", {"check", Q(bad), Q(dir.Path("missing.xml"))}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Tessarine(c.arguments).status, c.status) << c.row;
}

// merge --by-key over a month's exports of three taxpayers for two periods:
// one declaration per taxpayer and period, under its own name, each merged
// by the usual rules with its first file as the reference; a file that is
// no declaration is refused alone.
TEST_F(CommandLineTest, MergeByKeyWritesOneDeclarationPerTaxpayerSchemaAndPeriod) {
  const std::string t1 = "111111111111111", t2 = "222222222222222", t3 = "333333333333333";
  // Four groups by taxpayer and period, their files mixed: a and d for the first, b, c, then e and
  // f. Files d and a do not follow each other, so grouping cannot rest on neighbours.
  const struct {
    const char* name;
    testing::DeclarationFields fields;
  } exports[] = {
      {"a.xml", {.taxpayer = t1, .period = "201901", .records = {"1", "2"}}},
      {"b.xml", {.taxpayer = t2, .period = "201901", .records = {"1"}}},
      {"c.xml", {.taxpayer = t1, .period = "201902", .records = {"4"}}},
      {"d.xml", {.taxpayer = t1, .period = "201901", .records = {"3"}}},
      {"e.xml", {.taxpayer = t3, .period = "201902", .records = {"1", "9"}}},
      {"f.xml", {.taxpayer = t3, .period = "201902", .records = {"9", "8"}}},
  };
  QStringList arguments{"merge", "--by-key", "-d", Q(dir.Path("out"))};
  for (const auto& file : exports) arguments << Q(Write(file.name, file.fields));
  const std::string junk = dir.Write("notes.txt", "no declaration");
  arguments << Q(junk);
  // The folder for the results is made beforehand and is empty, which the count at the end relies
  // on.
  ASSERT_TRUE(QDir().mkdir(Q(dir.Path("out"))));

  const Outcome merge = Tessarine(arguments);
  // The text file is refused and gives status 1, yet the four declarations are written: a refusal
  // does not reach beyond its own file here.
  EXPECT_EQ(merge.status, 1) << merge.err;
  const std::string out = dir.Path("out/");
  const auto written = [&out](const std::string& name) { return ShownName(out + name) + ": "; };
  const auto tally = [](int files, int records, int skipped) {
    const std::string f = std::to_string(files), r = std::to_string(records), s = std::to_string(skipped);
    return Said("files " + f + ", records " + r + ", skipped " + s + "\n",
                f + " 个文件，" + r + " 条记录，跳过 " + s + " 条\n");
  };
  // The tallies follow from the table: a and d have records 1, 2 and 3; b and c have one each; e
  // and f have 1, 9 and 8, with the second 9 skipped. The records counted are those in the result.
  EXPECT_EQ(merge.out, written("HGJKS201901_" + t1 + "_JK.XML") + tally(2, 3, 0) +
                           written("HGJKS201901_" + t2 + "_JK.XML") + tally(1, 1, 0) +
                           written("HGJKS201902_" + t1 + "_JK.XML") + tally(1, 1, 0) +
                           written("HGJKS201902_" + t3 + "_JK.XML") + tally(2, 3, 1));
  EXPECT_NE(merge.err.find(ShownName(junk) + ": " + Worded(Notice::kNotADeclaration)),
            std::string::npos)
      << merge.err;

  // Each is what merge -o makes of its group, and verify accepts it.
  const std::string alone = dir.Path("alone_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(alone), Q(dir.Path("e.xml")), Q(dir.Path("f.xml"))}).status, 0);
  // Byte for byte the same as a plain merge of e.xml and f.xml in that order, the group that also
  // has a repeat to skip.
  EXPECT_EQ(testing::ReadBytes(out + "HGJKS201902_" + t3 + "_JK.XML"), testing::ReadBytes(alone));
  const Outcome verify = Tessarine({"verify", "--quiet", Q(out + "HGJKS201901_" + t1 + "_JK.XML"),
                                    Q(out + "HGJKS201901_" + t2 + "_JK.XML"), Q(out + "HGJKS201902_" + t1 + "_JK.XML"),
                                    Q(out + "HGJKS201902_" + t3 + "_JK.XML")});
  EXPECT_EQ(verify.status, 0) << verify.out;
  // QDir counts "." and ".." as entries, hence the 2. The 8 are four declarations with their
  // companions.
  EXPECT_EQ(QDir(Q(out)).count(), 2u + 8u) << "four pairs and nothing else";
}

// crc -c checks a list in crc's own output form, as sha256sum -c does;
// --quiet prints only the failures, --status nothing, for crc -c and verify.
TEST_F(CommandLineTest, CrcChecksItsOwnListsAndVerifyAndCrcCheckCanBeQuiet) {
  const std::string good = dir.Write("good", "abc"), changed = dir.Write("changed", "abc");
  const std::string gone = dir.Write("gone", "abc");
  const std::string list = dir.Path("list");
  // The list is crc's real output, redirected into the file, so the test holds the printed form
  // and the form that is read together.
  ASSERT_EQ(Tessarine({"crc", Q(good), Q(changed), Q(gone)}, Q(list)).status, 0);
  // From here the list is out of date in two ways: one file has another content, and one no longer
  // exists.
  dir.Write("changed", "abd");
  std::remove(gone.c_str());
  dir.Write("list", testing::ReadBytes(list) + "not a line\n" + "352441c2 *" + good + "\n");
  const std::string ok = Said(": OK\n", ": 通过\n");
  const std::string failures =
      changed + Said(": FAILED\n", ": 未通过\n") + gone + Said(": FAILED open or read\n", ": 未通过（无法打开或读取）\n");
  const struct {
    const char* quietness;  // none, or the option
    std::string out;
  } cases[] = {
      {nullptr, good + ok + failures + good + ok},
      {"--quiet", failures},
      {"--status", ""},
  };
  for (const auto& c : cases) {
    QStringList arguments{"crc", "-c", Q(list)};
    if (c.quietness != nullptr) arguments << c.quietness;
    const Outcome check = Tessarine(arguments);
    const std::string row = c.quietness != nullptr ? c.quietness : "plain";
    // The status does not depend on how quiet the run is. The file that is gone makes it 2, which
    // outranks the mismatch of the changed one.
    EXPECT_EQ(check.status, 2) << row << ": a file cannot be read";
    EXPECT_EQ(check.out, c.out) << row;
    // Even --status leaves standard error alone: the reason for the unreadable file and the number
    // of the malformed line are printed in the three runs.
    EXPECT_EQ(check.err, "tessarine: " + CannotOpenMissing(gone) + "\n" + "tessarine: " + ShownName(list) +
                             Said(":4: not a line of crc's output\n", ":4: 不是 crc 输出的行\n"))
        << row;
  }
  // A fresh list with the sum of the new content, so that the same file passes now; this also
  // covers the long form of the option.
  dir.Write("list", CrcText(Crc32(0, "abd")) + "  " + changed + "\n");
  EXPECT_EQ(Tessarine({"crc", "--check", Q(list)}).status, 0);
  // The list comes from standard input when none is named, and one without a single usable line
  // does not count as a success.
  EXPECT_EQ(testing::TessarineReading("nothing of crc's\n", {"crc", "-c"}).status, 1);

  const std::string out = dir.Path("out_JK.XML");
  ASSERT_EQ(Tessarine({"merge", "-o", Q(out), Q(Write("a.xml", {}))}).status, 0);
  const std::string lone = dir.Write("lone_JK.XML", testing::ReadBytes(out));
  // One pair that agrees and one declaration without a companion: the output must begin with the
  // second, as the first passes and is left out.
  const Outcome quiet = Tessarine({"verify", "--quiet", Q(out), Q(lone)});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(quiet.out.starts_with(NameText(lone) + Said(": FAILED (companion missing", ": 未通过（缺少CRC文件"))) << quiet.out;
  EXPECT_EQ(quiet.out.find(Said(": OK", ": 通过")), std::string::npos) << quiet.out;
  const Outcome status = Tessarine({"verify", "--status", Q(out), Q(lone)});
  EXPECT_EQ(status.status, 1);
  EXPECT_EQ(status.out, "");
}

// Started with files and nothing else, as a file manager starts a program
// to open them, the program opens the window with them, each that cannot be
// opened said there; any other arguments are the command line's.
TEST_F(CommandLineTest, FilesToOpenAreEveryArgumentWhenTheFirstNamesNoCommand) {
  // The rule is tried by calling FilesToOpen directly, so no window has to open. Its result is the
  // list of files for the window; an empty one leaves the arguments to the command line.
  const std::string a = Write("a.xml", {}), b = Write("b.xml", {});
  const std::string folder = dir.Path("");
  const std::string missing = dir.Path("missing.xml");
  // A path that does not exist and a folder are passed on, so that the window can report them. A
  // bare unknown word is not: it stays with the command line, which calls it an unknown command.
  // An empty first argument counts as a file, while a leading option or "--" does not.
  const struct {
    std::vector<std::string> arguments;  // after the program's name
    std::vector<std::string> opened;
  } cases[] = {
      {{a}, {a}},
      {{b, a}, {b, a}},
      {{}, {}},
      {{a, missing}, {a, missing}},
      {{missing}, {missing}},
      {{folder}, {folder}},
      {{"", a}, {"", a}},
      {{"frobnicate", a}, {}},
      {{"crc", a}, {}},
      {{"-o", a, b}, {}},
      {{"--", a}, {}},
  };
  for (const auto& c : cases) {
    // The function gets the arguments as main does, with the program's name first, and that name
    // must not turn up in the result.
    std::vector<std::string> arguments{"tessarine"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(FilesToOpen(arguments), c.opened) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace tessarine
