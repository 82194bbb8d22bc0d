// The reference is only worth checking against when it is right itself:
// these cases are worked out by hand from the rules.
#include "tests/reference/reference.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine::reference {
namespace {

using namespace std::string_literals;

// The two ends of the signed 64-bit range, where `start - 1` or `start + count` would overflow if
// it were computed before clamping.
constexpr Position kLowest = std::numeric_limits<Position>::min();
constexpr Position kHighest = std::numeric_limits<Position>::max();

TEST(ReferenceText, FindAndSubstringClampAsTheRulesSay) {
  EXPECT_EQ(Find("ab", "xxabab"), 3);
  EXPECT_EQ(Find("", "abc"), 0);
  EXPECT_EQ(Find("abcd", "abc"), 0);
  // The `s` suffix keeps the zero byte. As a plain literal the pattern would end at it, count as
  // empty and give 0.
  EXPECT_EQ(Find("\0"s, "a\0"s), 2);

  EXPECT_EQ(Substring("abcdef", 3, 2), "cd");
  // The start -5 becomes 1 and the count stays 3. A count reduced by the skipped positions would
  // cover only -5 to -3 and leave nothing.
  EXPECT_EQ(Substring("abcdef", -5, 3), "abc") << "the count is not shortened";
  EXPECT_EQ(Substring("abcdef", 6, 100), "f");
  EXPECT_EQ(Substring("abcdef", 7, 1), "");
  EXPECT_EQ(Substring("abcdef", 2, -1), "");
  // The start must be clamped before the end is worked out: the raw sum is -1, before the text,
  // while 1 plus the highest count overflows. So the count has to be held to the bytes that
  // remain.
  EXPECT_EQ(Substring("abcdef", kLowest, kHighest), "abcdef");
  EXPECT_EQ(Substring("abcdef", kHighest, kHighest), "");
}

TEST(ReferenceText, TrimAndDecimal) {
  EXPECT_EQ(TrimBlanks("\r\n a b\t\0"s), "a b");
  EXPECT_EQ(TrimBlanks(" \x01 "), "");
  // 0x80 is negative where `char` is signed, so a signed comparison with 0x20 would wrongly trim
  // it.
  EXPECT_EQ(TrimBlanks("\x80x\x7F"), "\x80x\x7F");
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

// A key runs from the end of its start marker to the next marker's position, and a marker that is
// not found counts as position 0. The values come back untrimmed; the merge job trims them.
TEST(ReferenceText, KeysFollowTheFormulaEvenWhenMarkersAreMisplaced) {
  EXPECT_EQ(GetTaxpayerId("<TAXPAYER SWSBH=\" 1 \" NSRMC=\"x\">"), " 1 ");
  // Without the 16-byte marker `TAXPAYER SWSBH="` the value starts at 0 + 16 = 16, the "f", and
  // runs to the quote at 21: five bytes.
  EXPECT_EQ(GetTaxpayerId("0123456789abcdefghij\" NSRMC"), "fghij");
  EXPECT_EQ(GetSchemaName("SCHEMA NAME=\"S\" CHSNAME"), "S");
  EXPECT_EQ(GetPeriod("x\" SSSQ=\"201901\" CRC=\"0\""), "201901");
  // The end marker is at 1 and the value would start at 8 + 8 = 16, so the count is -15 and the
  // result is empty.
  EXPECT_EQ(GetPeriod("\" CRC= \" SSSQ=\"201901"), "");
}

TEST(ReferenceReaders, EditorLoadAndJoinedRead) {
  EXPECT_EQ(ConvertLineBreaks("a\r\nb\nc\rd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  // 0xB0 is the first byte of a two-byte character and takes the CR as its second, so that CR is
  // copied and the LF alone becomes CR LF. A lead byte at the very end is kept as it is.
  EXPECT_EQ(ConvertLineBreaks("\xB0\r\n\xB0\xA1\n\xFE"), "\xB0\r\r\n\xB0\xA1\r\n\xFE");
  // 0x80 and 0xFF start no two-byte character, so the break after them is converted.
  EXPECT_EQ(ConvertLineBreaks("\x80\n\xFF\r"), "\x80\r\n\xFF\r\n");
  // CR and CR LF end a line and vanish, a lone LF stays inside its line, and 0x1A ends the input,
  // so "d" is never read.
  EXPECT_EQ(JoinLines("a\r\r\nb\n\rc\x1A\r\nd"), "ab\nc");
  EXPECT_EQ(JoinLines("\n\r\n"), "\n");
}

TEST(ReferenceMergeText, CutsCountAndDeclarationCheck) {
  EXPECT_EQ(CutHead("ab<Records>cd<Records>"), "cd<Records>");
  // The missing marker's position 0 plus its length 9 gives byte 9, the digit "8".
  EXPECT_EQ(CutHead("0123456789abc"), "89abc") << "no marker: from byte 9 on";
  EXPECT_EQ(CutBottom("ab</Records>cd</Records>"), "ab");
  // With no marker the count before it is 0 - 1, which is clamped to nothing.
  EXPECT_EQ(CutBottom("abc"), "");
  // What is counted is "Record" followed by a space. A "<", a line feed or an "s" after the word
  // does not match, which leaves the first and the last.
  EXPECT_EQ(Countrecord("Record Record<Record\n Records Record "), 2u);

  const std::string keys = "TAXPAYER SWSBH=\" NSRMC SCHEMA NAME=\" CHSNAME\" SSSQ=\"\" CRC=";
  EXPECT_TRUE(IsDeclaration(keys + "RECORDCOUNT=CJLX=<Records></Records>"));
  // The two order rules are independent: the records may come before the count attribute.
  EXPECT_TRUE(IsDeclaration(keys + "<Records></Records>RECORDCOUNT=CJLX="));
  // Order is judged by first occurrences, so the later CJLX= does not make up for the early one.
  EXPECT_FALSE(IsDeclaration(keys + "CJLX=RECORDCOUNT=CJLX=<Records></Records>"));
  EXPECT_FALSE(IsDeclaration(keys + "RECORDCOUNT=CJLX=</Records><Records></Records>"));
  const std::string withoutCrc = keys.substr(0, keys.find("\" CRC="));
  EXPECT_FALSE(IsDeclaration(withoutCrc + "RECORDCOUNT=CJLX=<Records></Records>"));
}

TEST(ReferenceCompanion, PathAndCrc) {
  EXPECT_EQ(CompanionPath("/data/X_JK.XML"), "/data/X_CRC.XML");
  EXPECT_EQ(CompanionPath("/data/abcdef"), "/data/CRC.XML");
  EXPECT_EQ(CompanionPath("/a.b/c"), "/a.b/CRC.XML");
  // The second character goes whole, with no stray 0xE5 left behind. The literal is split because
  // "C" is a hex digit and would otherwise be read as part of `\x88`.
  EXPECT_EQ(CompanionPath("/data/\xE5\x90\x88\xE5\xB9\xB6.xml"), "/data/\xE5\x90\x88" "CRC.XML");
  EXPECT_EQ(CompanionPath(""), "CRC.XML");

  // The standard CRC-32 check value. Passing a result back in as `crc` continues it, so the text
  // may be fed in pieces.
  EXPECT_EQ(Crc32(0, "123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(Crc32(0, "1234"), "56789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(0, ""), 0u);
}

// A declaration whose header and records are given.
std::string Declaration(std::string_view taxpayer, std::string_view head, std::string_view records) {
  // `head` lands between the keys and "<Records>". It has to bring RECORDCOUNT= and CJLX= itself,
  // or the text is no declaration unless the caller appends them.
  return "<TAXPAYER SWSBH=\"" + std::string(taxpayer) +
         "\" NSRMC=\"n\"><SCHEMA NAME=\"S\" CHSNAME=\"c\" SSSQ=\"201901\" CRC=\"0\"/>" + std::string(head) +
         "<Records>" + std::string(records) + "</Records></TAXPAYER>";
}

TEST(ReferenceMergeJob, LoadsMergesAndRefusesAsTheRulesSay) {
  ReferenceMerge merge;
  EXPECT_EQ(merge.Open("no markers").message, "所选择的XML不是有效的申报文件！");
  EXPECT_EQ(merge.OpenCount(), 0);
  EXPECT_EQ(merge.EditorText(), "");

  // The blanks around the taxpayer show that keys are compared trimmed: the second file's "1"
  // still matches. The lone LF shows the editor's conversion.
  const std::string first = Declaration(" 1 ", "<H RECORDCOUNT=\"1\" CJLX=\"1\"/>\n", "<Record a/>\n");
  ASSERT_TRUE(merge.Open(first).taken);
  EXPECT_EQ(merge.MergedText(), ConvertLineBreaks(first));
  EXPECT_EQ(merge.TaxpayerKey(), "1");
  EXPECT_EQ(merge.OpenCount(), 1);

  // The second file's lines are joined and whatever stood between its count
  // attribute and CJLX= goes.
  const std::string second =
      Declaration("1", "<H RECORDCOUNT=\"9\" X CJLX=\"1\"/>", "<Record b/>\r\n<Record c/>\r\n");
  ASSERT_TRUE(merge.Open(second).taken);
  // The new count is taken from the spliced text, 1 + 2 = 3 records; the 9 the second file claims
  // is ignored.
  EXPECT_EQ(merge.MergedText(),
            "<TAXPAYER SWSBH=\" 1 \" NSRMC=\"n\"><SCHEMA NAME=\"S\" CHSNAME=\"c\" SSSQ=\"201901\" CRC=\"0\"/>"
            "<H RECORDCOUNT=\"3\" CJLX=\"1\"/>\r\n"
            "<Records><Record a/>\r\n<Record b/><Record c/></Records></TAXPAYER>");
  EXPECT_EQ(merge.EditorText(), merge.MergedText());
  EXPECT_EQ(merge.OpenCount(), 1) << "only the reference counts";

  const std::string before = merge.MergedText();
  // All markers are present and in order here, so only the differing taxpayer can cause the
  // refusal.
  EXPECT_EQ(merge.Open(Declaration("2", "RECORDCOUNT=CJLX=", "")).message,
            "所选择的XML和上次的不是同一个企业！");
  const OpenOutcome unreadable = merge.OpenUnreadable();
  EXPECT_FALSE(unreadable.taken);
  EXPECT_FALSE(unreadable.isError);
  EXPECT_EQ(unreadable.message, "无目标文件被打开！请先新选择！");
  EXPECT_EQ(merge.MergedText(), before);
}

TEST(ReferenceMergeJob, RefusesASpliceThatLosesTheRecordCount) {
  ReferenceMerge merge;
  // The count attribute after "</Records>" is cut off by the splice, and the
  // new file's stands before its "<Records>", so neither survives.
  ASSERT_TRUE(merge.Open(Declaration("1", "", "") + "RECORDCOUNT=CJLX=").taken);
  const std::string before = merge.MergedText();
  // This file is valid by itself; the refusal comes from checking the spliced result, which must
  // happen before the merged text is replaced.
  const OpenOutcome outcome = merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", ""));
  EXPECT_FALSE(outcome.taken);
  EXPECT_TRUE(outcome.isError);
  EXPECT_EQ(outcome.message, "所选择的XML不是有效的申报文件！");
  EXPECT_EQ(merge.MergedText(), before);
}

TEST(ReferenceMergeJob, RecordsRunFromTheirMarkerToTheNext) {
  // Records outside the "<Records>" element and the text before its first record are left out.
  // Only CR and LF go from inside a record, so the blank before "b" stays.
  EXPECT_EQ(NormalisedRecords("<Record x/><Records>lead<Record a\r\n b/>\t\r\n<Record c/></Records><Record d/>"),
            (std::vector<std::string>{"<Record a b/>", "<Record c/>"}));
  const std::vector<ListRecord> records = ListRecords("<Records>lead<Record a\r\n b/>\t<Record c/></Records>");
  ASSERT_EQ(records.size(), 2u);
  // 9 bytes of "<Records>" and 4 of "lead" give 13; the first record's 15 bytes and the tab give
  // 29, and the 11 of the second give 40.
  EXPECT_EQ(records[0].start, 13);
  EXPECT_EQ(records[0].end, 29) << "up to the next marker, blanks and line breaks included";
  EXPECT_EQ(records[1].start, 29);
  EXPECT_EQ(records[1].end, 40) << "up to the closing tag";
  EXPECT_EQ(ListRecords("<Records><Record a/> ")[0].end, 21) << "up to the end without a closing tag";
}

TEST(ReferenceMergeJob, RecordsMergedBeforeAreSkippedOrTheFileRefused) {
  for (const bool refusePartly : {false, true}) {
    ReferenceMerge merge(refusePartly);
    ASSERT_TRUE(merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", "<Record a/>\n<Record b/>\n")).taken);
    // The order and the line breaks differ from the first file, yet both normalised records are
    // known. A file with nothing new is refused in either mode.
    const OpenOutcome again = merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", "<Record b/><Record a/>"));
    EXPECT_FALSE(again.taken);
    EXPECT_EQ(again.message, "所选择的XML已经合并过！");

    // b goes with the blanks after it; the file's own two c stay.
    const std::string before = merge.MergedText();
    const OpenOutcome partly =
        merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", "<Record c/><Record b/> \t\r\n<Record c/>"));
    EXPECT_EQ(partly.taken, !refusePartly);
    EXPECT_EQ(partly.isError, refusePartly);
    EXPECT_EQ(partly.message, "所选择的XML中有 1 条记录已经合并过，已跳过！");
    // Two records held plus two c make 4. Duplicates are looked for among earlier files' records,
    // not within the file being merged.
    EXPECT_EQ(merge.MergedText(),
              refusePartly ? before
                           : "<TAXPAYER SWSBH=\"1\" NSRMC=\"n\"><SCHEMA NAME=\"S\" CHSNAME=\"c\" SSSQ=\"201901\" CRC=\"0\"/>"
                             "RECORDCOUNT=\"4\" CJLX=<Records><Record a/>\r\n<Record b/>\r\n<Record c/><Record c/>"
                             "</Records></TAXPAYER>");
  }
}

TEST(ReferenceInvoiceNumber, TheKindReadWholeFirstFromTheStartTag) {
  // The pair is written FPDM first whatever the order read, and it is complete before JKSHM is
  // reached.
  EXPECT_EQ(InvoiceNumber("<Record FPHM=' 2 ' FPDM=\"1\" JKSHM=\"9\"/>"), "FPDM=\"1\" FPHM=\"2\"");
  // JKSHM is complete while FPDM is still to come, so it wins.
  EXPECT_EQ(InvoiceNumber("<Record FPHM=\"2\" JKSHM=\"9\" FPDM=\"1\"/>"), "JKSHM=\"9\"");
  // The quoted run opens before JKSHM. Taking the quote after "=" as an opening one would give the
  // value " X=".
  EXPECT_EQ(InvoiceNumber("<Record \"JKSHM=\" X=\"1\"/>"), "");
  EXPECT_EQ(InvoiceNumber("<Record FPDM=\"1\" JKSHM=\"9\"/>"), "JKSHM=\"9\"");
  EXPECT_EQ(InvoiceNumber("<Record XJKSHM=\"9\" A=\"a JKSHM='8'\"/>"), "");
  // The quoted ">" does not end the start tag, but the next one does, so the inner tag's JKSHM is
  // not read.
  EXPECT_EQ(InvoiceNumber("<Record A=\">\"><B JKSHM=\"9\"/>"), "");
  EXPECT_EQ(InvoiceNumber("<Record A=\"1\"JKSHM=\"9\"/>"), "JKSHM=\"9\"");
}

TEST(ReferenceMergeJob, InvoiceMergedBeforeWithOtherBytesIsTakenWithARemarkOrTheFileRefused) {
  for (const bool refusePartly : {false, true}) {
    ReferenceMerge merge(refusePartly);
    ASSERT_TRUE(merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", "<Record JKSHM=\"9\" JE=\"1\"/>")).taken);
    const std::string before = merge.MergedText();
    const OpenOutcome again =
        merge.Open(Declaration("1", "RECORDCOUNT=CJLX=", "<Record JKSHM=\"9\" JE=\"2\"/><Record JKSHM=\"8\"/>"));
    EXPECT_EQ(again.taken, !refusePartly);
    EXPECT_EQ(again.isError, refusePartly);
    const std::string said = "所选择的XML中有 1 条记录的票号已合并过但内容不同，请核对！";
    EXPECT_EQ(refusePartly ? again.message : again.remark, said);
    EXPECT_EQ(refusePartly ? again.remark : again.message, "");
    // The record with the known number is still merged, since its bytes differ: 1 + 2 = 3.
    EXPECT_EQ(Countrecord(merge.MergedText()), refusePartly ? 1u : 3u);
    if (refusePartly) {
      EXPECT_EQ(merge.MergedText(), before);
    }
  }
}

}  // namespace
}  // namespace tessarine::reference
