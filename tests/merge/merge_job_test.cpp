/*
 * Checks how declaration files are merged into one text, which files are refused, and what is said
 * about them. The first file taken becomes the reference: later ones must match its keys and
 * encoding, lose the records already merged, and are spliced in with the record count rewritten.
 * Each test writes generated files to a scratch folder, opens them through a job, and compares the
 * merged text, the editor's text and the recorded messages. A job remembers its records and
 * reference from one open to the next, so the order of the opens matters. A refused file or a
 * stopped batch must leave all of that as it was.
 */
#include "merge/merge_job.h"

#include <gtest/gtest.h>

#include "files/read.h"
#include "files/replace.h"
#include "files/stop.h"
#include "merge/messages.h"
#include "merge/readers.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::ShownMessage;
using testing::TextOf;

using testing::DeclarationFields;
using testing::MakeDeclaration;

class MergeJobTest : public ::testing::Test {
 protected:
  std::string Write(std::string_view name, const DeclarationFields& fields) {
    return dir.Write(name, MakeDeclaration(fields));
  }
  // The merge of `second` into `first` as the rules build it, record count
  // rewritten to `count`.
  static std::string Spliced(const std::string& first, const std::string& second, int count) {
    // Keeps the first text up to its closing tag and goes on with the second behind its opening
    // tag (9 is the length of <Records>). The closing tag and everything after it therefore come
    // from the second file, with lines joined.
    std::string text = first.substr(0, first.find("</Records>")) +
                       JoinLines(second).substr(JoinLines(second).find("<Records>") + 9);
    const std::size_t p = text.find("RECORDCOUNT=");
    // Whatever stands between RECORDCOUNT= and the first CJLX= is replaced, so a count of 5 gives
    // RECORDCOUNT="5" and one blank.
    return text.substr(0, p) + "RECORDCOUNT=\"" + std::to_string(count) + "\" " + text.substr(text.find("CJLX="));
  }

  testing::ScratchDir dir;
  testing::MemoryEditor editor;
  testing::RecordingMessages messages;
  // Declared last because it is built from the editor and messages above; members are constructed
  // in order of declaration and destroyed in reverse.
  MergeJob job{editor, messages};
};

// The user's 取消 in the middle of a batch: the first message asks the work
// to stop, and the next read obeys.
class StopAtFirstMessage final : public MessageSink {
 public:
  // Only raises the flag: the file being handled is finished, and the stop takes effect at the
  // next read.
  void ShowError(const Message&) override { stop = true; }
  void ShowInformation(const Message&) override { stop = true; }
  std::atomic<bool> stop = false;
};

TEST_F(MergeJobTest, StoppedBatchLeavesTheMergeAsItWas) {
  const std::string a = Write("a.xml", {});
  const std::string b = Write("b.xml", {.records = {"3"}});
  const std::string c = Write("c.xml", {.records = {"4"}});
  ASSERT_TRUE(job.Open(a));
  const std::string before = job.MergedText();

  StopAtFirstMessage stopping;
  // A second job on the same editor has merged nothing yet, so it takes `a` again and arrives at
  // the same text as `job`.
  MergeJob stopped{editor, stopping};
  ASSERT_TRUE(stopped.Open(a));
  {
    const StopRequestScope scope(stopping.stop);
    EXPECT_THROW(stopped.OpenAll({b, a, c}), WorkStopped);  // b merged, a refused, c stopped
  }
  // b had already gone in when the stop came, so this holds only if the whole batch is undone and
  // not just the file in progress.
  EXPECT_EQ(stopped.MergedText(), before);
  EXPECT_EQ(editor.GetText(), before);
  // b's records were not kept: it merges again.
  stopping.stop = false;
  // OpenAll returns how many files were not taken; had b's records been remembered, b would be
  // refused and this would be 1.
  EXPECT_EQ(stopped.OpenAll({b}), 0);
}

TEST_F(MergeJobTest, StoppedFirstBatchLeavesNoReference) {
  const std::string a = Write("a.xml", {});
  // Text shown before there is any reference has to come back too when the first batch is stopped.
  editor.SetText("the usage notes");
  StopAtFirstMessage stopping;
  MergeJob stopped{editor, stopping};
  {
    const StopRequestScope scope(stopping.stop);
    // The first `a` becomes the reference, the second is refused, and that message asks for the
    // stop before c is read.
    EXPECT_THROW(stopped.OpenAll({a, a, Write("c.xml", {.period = "201902"})}), WorkStopped);
  }
  EXPECT_EQ(stopped.OpenCount(), 0);
  EXPECT_EQ(stopped.CurrentPath(), "");
  EXPECT_EQ(editor.GetText(), "the usage notes");
  // Another period is a new reference, not refused against a.
  stopping.stop = false;
  EXPECT_EQ(stopped.OpenAll({Write("d.xml", {.period = "201903"})}), 0);
  EXPECT_EQ(stopped.PeriodKey(), "201903");
}

// The window's editor, asked to stop while it makes the result ready to
// show, leaves its text as it was.
class EditorStoppedWhileShowing final : public testing::MemoryEditor {
 public:
  void SetText(std::string_view text) override {
    // Thrown before the base class is called, so the editor's text cannot have changed when the
    // job has to undo its work.
    if (stopAsked) throw WorkStopped{};
    MemoryEditor::SetText(text);
  }
  bool stopAsked = false;
};

TEST_F(MergeJobTest, StopBeforeTheEditorShowsTheResultUndoesTheBatch) {
  const std::string a = Write("a.xml", {});
  const std::string b = Write("b.xml", {.records = {"3"}});
  EditorStoppedWhileShowing shown;
  MergeJob stopped{shown, messages};
  // Here reading and merging run to their end, and the stop comes only as the result is to be
  // shown, which is the last point where the batch can be undone.
  shown.stopAsked = true;
  EXPECT_THROW(stopped.OpenAll({a}), WorkStopped);
  EXPECT_EQ(stopped.OpenCount(), 0);
  EXPECT_EQ(stopped.CurrentPath(), "");

  shown.stopAsked = false;
  // Taking `a` as a first file again shows that the stopped batch left no reference and no records
  // behind.
  ASSERT_TRUE(stopped.Open(a));
  const std::string before = stopped.MergedText();
  shown.stopAsked = true;
  EXPECT_THROW(stopped.OpenAll({b}), WorkStopped);
  EXPECT_EQ(stopped.MergedText(), before);
  EXPECT_EQ(shown.GetText(), before);
  // b's records were not kept: it merges again.
  shown.stopAsked = false;
  EXPECT_EQ(stopped.OpenAll({b}), 0);
  // A stop is the user's own wish and is passed on as an exception, not reported as a message.
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MergeJobTest, FirstOpenShowsTheFileAndTakesItsTrimmedKeys) {
  DeclarationFields fields;
  // The blanks are trimmed from the key used for comparing, while the text shown keeps them.
  fields.taxpayer = " 123 \t";
  fields.lineBreak = "\n";
  const std::string path = Write("a.xml", fields);

  ASSERT_TRUE(job.Open(path));
  // The file was written with LF; the expected text is the same declaration with CRLF, as the job
  // turns line breaks into CRLF on opening.
  fields.lineBreak = "\r\n";
  EXPECT_EQ(editor.GetText(), MakeDeclaration(fields));
  EXPECT_EQ(job.MergedText(), editor.GetText());
  EXPECT_EQ(job.TaxpayerKey(), "123");
  EXPECT_EQ(job.SchemaKey(), "HGJKS");
  EXPECT_EQ(job.PeriodKey(), "201901");
  EXPECT_EQ(job.CurrentPath(), path);
  EXPECT_EQ(job.OpenCount(), 1);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MergeJobTest, MatchingFileIsSplicedInWithItsLinesJoinedAndTheCountRewritten) {
  const std::string first = MakeDeclaration({});
  DeclarationFields secondFields;
  // The trailing blank must not make this another taxpayer, as the keys are compared after
  // trimming.
  secondFields.taxpayer = "123456789012345 ";  // equal once trimmed
  secondFields.records = {"3", "4", "5"};
  const std::string second = MakeDeclaration(secondFields);
  ASSERT_TRUE(job.Open(dir.Write("a.xml", first)));
  ASSERT_TRUE(job.Open(dir.Write("b.xml", second)));

  // The default declaration has two records, so with three more the count becomes 5.
  EXPECT_EQ(job.MergedText(), Spliced(first, second, 5));
  EXPECT_EQ(editor.GetText(), job.MergedText());
  // The reference keeps its own line breaks; only the part spliced in has its lines joined.
  EXPECT_NE(job.MergedText().find("<Head RECORDCOUNT=\"5\" CJLX=\"1\"/>\r\n"), std::string::npos);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MergeJobTest, SameFileTwiceIsRefusedAndChangesNothing) {
  const std::string path = Write("a.xml", {});
  ASSERT_TRUE(job.Open(path));
  const std::string before = job.MergedText();
  // When all of a file's records are known, the file is refused with an error, unlike one that
  // still brings something new.
  EXPECT_FALSE(job.Open(path));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kAlreadyMerged));
  EXPECT_EQ(messages.shown[0].path, path);
  EXPECT_EQ(job.MergedText(), before);
  EXPECT_EQ(editor.GetText(), before);
}

TEST_F(MergeJobTest, RecordsMergedBeforeAreSkippedAndTheMessageCountsThem) {
  const std::string first = MakeDeclaration({.records = {"1", "2", "3"}});
  ASSERT_TRUE(job.Open(dir.Write("a.xml", first)));
  // 3 and 1 are known and skipped, 4 and 5 go in, which makes 3 + 2 = 5 records.
  const std::string path = Write("b.xml", {.records = {"3", "4", "1", "5"}});
  ASSERT_TRUE(job.Open(path));
  // As if the file had brought only its new records.
  EXPECT_EQ(job.MergedText(), Spliced(first, MakeDeclaration({.records = {"4", "5"}}), 5));
  EXPECT_EQ(Countrecord(job.MergedText()), 5u);
  EXPECT_EQ(editor.GetText(), job.MergedText());
  ASSERT_EQ(messages.shown.size(), 1u);
  // Told as information and not as an error, since the file itself was taken.
  EXPECT_FALSE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, "所选择的XML中有 2 条记录已经合并过，已跳过！");
  EXPECT_EQ(messages.shown[0].path, path);

  // Its new records are the job's now: a file of them and an earlier one is
  // refused whole.
  messages.shown.clear();
  // 5 came with b and 2 with a, so together they are all known, though no single earlier file held
  // both.
  EXPECT_FALSE(job.Open(Write("c.xml", {.records = {"5", "2"}})));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kAlreadyMerged));
}

TEST_F(MergeJobTest, AFilesOwnRepeatsStayWhileItsRecordsMergedBeforeGo) {
  const std::string first = MakeDeclaration({.records = {"1", "2"}});
  ASSERT_TRUE(job.Open(dir.Write("a.xml", first)));
  // Records are compared with those merged before this file, not with each other. Both 2s are
  // known and go, both 3s are new and stay, which leaves 2 + 2 records and a message that counts
  // 2.
  ASSERT_TRUE(job.Open(Write("b.xml", {.records = {"2", "3", "2", "3"}})));
  EXPECT_EQ(job.MergedText(), Spliced(first, MakeDeclaration({.records = {"3", "3"}}), 4));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kSomeAlreadyMerged, 2));
}

TEST_F(MergeJobTest, PartlyMergedFileCanBeRefusedInstead) {
  job.RefusePartlyMergedFiles(true);
  ASSERT_TRUE(job.Open(Write("a.xml", {.records = {"1", "2"}})));
  const std::string before = job.MergedText();
  const std::string path = Write("b.xml", {.records = {"2", "3"}});
  // With the setting on, one known record is enough to refuse the whole file; the notice is the
  // same as for skipping, but shown as an error.
  EXPECT_FALSE(job.Open(path));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kSomeAlreadyMerged, 1));
  EXPECT_EQ(job.MergedText(), before);
  EXPECT_TRUE(job.Open(Write("c.xml", {.records = {"3"}}))) << "the refused file's records did not join the job";
  EXPECT_TRUE(messages.shown.size() == 1u);
}

// A batch declares the payment book ...0001 with 670587.14; the clerk
// corrected it to 123456.14 and saved. The batch merged back in brings the
// invoice again with the old amount: it goes in, and is said.
TEST_F(MergeJobTest, ACorrectedInvoiceMergedBackInIsTakenAndSaid) {
  using testing::PaymentBook;
  const std::string uncorrected = PaymentBook("420200000000000001", "670587.14");
  const std::string other = PaymentBook("420200000000000002", "10.00");
  // The batch and the saved file agree on payment book ...0002 and differ only in the amount of
  // ...0001, so one record is a plain repeat and the other a changed invoice.
  const std::string saved = MakeDeclaration({.records = {PaymentBook("420200000000000001", "123456.14"), other}});
  const std::string batch = dir.Write("batch.xml", MakeDeclaration({.records = {uncorrected, other}}));
  const Message said{Notice::kInvoicesMergedBefore, batch, InvoiceMergedBefore{"JKSHM=\"420200000000000001\""}, 1};
  const auto expectSaid = [&](const ShownMessage& shown) {
    EXPECT_FALSE(shown.error);
    EXPECT_EQ(shown.text, "所选择的XML中有 1 条记录的票号已合并过但内容不同，请核对！");
    EXPECT_EQ(shown.message.path, said.path);
    EXPECT_EQ(shown.message.reason, said.reason);
  };

  ASSERT_TRUE(job.Open(dir.Write("saved.xml", saved)));
  ASSERT_TRUE(job.Open(batch));
  // The repeat is left out, while the record with the old amount goes in beside the corrected one:
  // 2 + 1 = 3.
  EXPECT_EQ(job.MergedText(), Spliced(saved, MakeDeclaration({.records = {uncorrected}}), 3));
  // The skipped repeat is told first, the changed invoice second, both for the same file.
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kSomeAlreadyMerged, 1));
  expectSaid(messages.shown[1]);

  // The same when the correction was made in the editor and not yet saved.
  testing::MemoryEditor edited;
  testing::RecordingMessages editedMessages;
  MergeJob editing(edited, editedMessages);
  ASSERT_TRUE(editing.Open(batch));
  // The job is not told of this edit; it has to read the editor at the next open. Had it gone by
  // the batch as first loaded, the second open would be refused as already merged.
  edited.SetText(MakeDeclaration({.records = {PaymentBook("420200000000000001", "123456.14"), other}}));
  ASSERT_TRUE(editing.Open(batch));
  ASSERT_EQ(editedMessages.shown.size(), 2u);
  expectSaid(editedMessages.shown[1]);
}

TEST_F(MergeJobTest, ACorrectedInvoiceMergedBackInCanBeRefusedInstead) {
  using testing::PaymentBook;
  job.RefusePartlyMergedFiles(true);
  ASSERT_TRUE(job.Open(Write("saved.xml", {.records = {PaymentBook("420200000000000001", "123456.14")}})));
  const std::string before = job.MergedText();
  // No record here equals a merged one, as the amounts differ; the shared invoice number alone has
  // the file refused under this setting.
  const std::string path = Write("batch.xml", {.records = {PaymentBook("420200000000000001", "670587.14")}});
  EXPECT_FALSE(job.Open(path));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kInvoicesMergedBefore, 1));
  EXPECT_EQ(messages.shown[0].message.reason, Reason(InvoiceMergedBefore{"JKSHM=\"420200000000000001\""}));
  EXPECT_EQ(job.MergedText(), before);
  // Another invoice is taken, without a word.
  EXPECT_TRUE(job.Open(Write("next.xml", {.records = {PaymentBook("420200000000000003", "670587.14")}})));
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MergeJobTest, RecordsAreTheSameWhenEqualOnceLineBreaksAndEndBlanksGo) {
  ASSERT_TRUE(job.Open(Write("a.xml", {.records = {"1", "2"}})));
  struct Case {
    const char* name;
    std::string second;
    std::string expected;  // message
  } cases[] = {
      {"LF line breaks", MakeDeclaration({.records = {"1", "2"}, .lineBreak = "\n"}), TextOf(Notice::kAlreadyMerged)},
      {"a line break inside a record",
       [] {
         // The records are also in the other order, which makes no difference: each is looked up
         // by its own content.
         std::string text = MakeDeclaration({.records = {"2", "1"}});
         text.insert(text.find("MC=\""), "\r\n");
         return text;
       }(),
       TextOf(Notice::kAlreadyMerged)},
      {"blanks at a record's end", MakeDeclaration({.records = {"1", "2"}, .lineBreak = " \t\r\n"}), TextOf(Notice::kAlreadyMerged)},
      {"one byte differs", MakeDeclaration({.records = {"1", "2x"}}), TextOf(Notice::kSomeAlreadyMerged, 1)},
  };
  for (const Case& c : cases) {
    messages.shown.clear();
    // The result is not checked because it differs by row: the first three files are refused,
    // while the last has 1 skipped and 2x merged.
    job.Open(dir.Write("b.xml", c.second));
    ASSERT_EQ(messages.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages.shown[0].text, c.expected) << c.name;
  }
}

TEST_F(MergeJobTest, FileWithoutRecordsIsMergedWithoutMessage) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  // A file with no records has none that were merged before, so it must not fall under the refusal
  // for files whose records are all known.
  EXPECT_TRUE(job.Open(Write("b.xml", {.records = {}})));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Countrecord(job.MergedText()), 2u);
}

TEST_F(MergeJobTest, MismatchesAreReportedInOrderAndChangeNothing) {
  struct Case {
    const char* name;
    DeclarationFields fields;
    std::string message;
  } cases[] = {
      {"taxpayer", {"999", "HGJKS", "201901"}, TextOf(Notice::kOtherTaxpayer)},
      {"schema", {"123456789012345", "OTHER", "201901"}, TextOf(Notice::kOtherSchema)},
      {"period", {"123456789012345", "HGJKS", "201902"}, TextOf(Notice::kOtherPeriod)},
      {"all three: taxpayer first", {"999", "OTHER", "201902"}, TextOf(Notice::kOtherTaxpayer)},
      {"letter case counts", {"123456789012345", "hgjks", "201901"}, TextOf(Notice::kOtherSchema)},
  };
  // The reference has the default keys, and each row below departs from them in one or more
  // fields.
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  const std::string before(editor.GetText());
  for (const Case& c : cases) {
    // Cleared for each row, so that a size of 1 shows that a file with several mismatches still
    // gives a single message, the first in the order taxpayer, schema, period.
    messages.shown.clear();
    const std::string path = Write("b.xml", c.fields);
    EXPECT_FALSE(job.Open(path)) << c.name;
    ASSERT_EQ(messages.shown.size(), 1u) << c.name;
    EXPECT_TRUE(messages.shown[0].error) << c.name;
    EXPECT_EQ(messages.shown[0].text, c.message) << c.name;
    EXPECT_EQ(messages.shown[0].path, path) << c.name;
    EXPECT_EQ(editor.GetText(), before) << c.name;
    EXPECT_EQ(job.MergedText(), before) << c.name;
  }
}

TEST_F(MergeJobTest, CountRewriteReplacesWhateverStoodBeforeCjlx) {
  std::string first = MakeDeclaration({});
  // 16 is the length of RECORDCOUNT="2" with its blank; in its place come a double blank, a
  // further attribute and a tab, all of which stand before CJLX.
  first.replace(first.find("RECORDCOUNT=\"2\" "), 16, "RECORDCOUNT=\"2\"  X=\"y\"\t");
  ASSERT_TRUE(job.Open(dir.Write("a.xml", first)));
  ASSERT_TRUE(job.Open(dir.Write("b.xml", MakeDeclaration({.records = {"3", "4"}}))));
  // The foreign attribute and the odd blanks are gone, because the rewrite covers everything from
  // RECORDCOUNT= up to CJLX=. The count is 2 + 2.
  EXPECT_NE(job.MergedText().find("<Head RECORDCOUNT=\"4\" CJLX=\"1\"/>"), std::string::npos) << job.MergedText();
}

TEST_F(MergeJobTest, RecordTagsCountOnlyWithOneSpaceAfterTheName) {
  std::string first = MakeDeclaration({});
  // A tag broken after its name counts once the lines are joined, in a merged
  // part, but not in the first file's part where the line break stays.
  const std::string odd = "<Record\r\n FPDM=\"x\"/><Record\tFPDM=\"y\"/><Record>z</Record>";
  first.insert(first.find("</Records>"), odd);
  std::string second = MakeDeclaration({.records = {"3", "4"}});
  second.insert(second.find("</Records>"), odd);
  ASSERT_TRUE(job.Open(dir.Write("a.xml", first)));
  ASSERT_TRUE(job.Open(dir.Write("b.xml", second)));
  // The first file counts 2, as its broken tag keeps the line break. The second counts 3 and 4 and
  // the broken tag, whose name is followed by one blank once joined, so 2 + 3 = 5. The tags with a
  // tab or no blank count in neither part.
  EXPECT_NE(job.MergedText().find("RECORDCOUNT=\"5\" "), std::string::npos);
}

TEST_F(MergeJobTest, NonDeclarationsAreRefusedAndChangeNothing) {
  const std::string good = MakeDeclaration({});
  // Removes only the first occurrence, and the marker has to be in the text, as erase throws when
  // find returns npos.
  const auto without = [&good](std::string_view marker) {
    std::string text = good;
    text.erase(text.find(marker), marker.size());
    return text;
  };
  std::string countAfterCjlx = good;
  countAfterCjlx.replace(countAfterCjlx.find("RECORDCOUNT=\"2\" CJLX=\"1\""), 23, "CJLX=\"1\" RECORDCOUNT=\"2\"");
  std::string closingFirst = good;
  // The regular closing tag is still there further on; the first one found decides the order, so
  // the text is refused.
  closingFirst.insert(closingFirst.find("<Records>"), "</Records>");
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"no taxpayer marker", without("TAXPAYER SWSBH=")},
      {"no NSRMC", without("\" NSRMC")},
      {"no schema marker", without("SCHEMA NAME=")},
      {"no CHSNAME", without("\" CHSNAME")},
      {"no period marker", without("\" SSSQ=\"")},
      {"no CRC attribute", without("\" CRC=")},
      {"no <Records>", without("<Records>")},
      {"no </Records>", without("</Records>")},
      {"no RECORDCOUNT", without("RECORDCOUNT=")},
      {"no CJLX", without("CJLX=")},
      {"CJLX before RECORDCOUNT", countAfterCjlx},
      {"</Records> before <Records>", closingFirst},
  };
  editor.SetText("usage notes");
  for (const Case& c : cases) {
    messages.shown.clear();
    // A refused first file leaves no reference, so each row starts again as a first file, with the
    // usage notes still in the editor.
    EXPECT_FALSE(job.Open(dir.Write("bad.xml", c.text))) << c.name << " as a first file";
    EXPECT_EQ(job.OpenCount(), 0) << c.name;
    EXPECT_EQ(editor.GetText(), "usage notes") << c.name;
    ASSERT_EQ(messages.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kNotADeclaration)) << c.name;
    EXPECT_FALSE(messages.shown[0].reason.empty()) << c.name;
  }
  // The second round runs the same texts against a reference, where the merged text must survive
  // them as the usage notes did before.
  ASSERT_TRUE(job.Open(dir.Write("a.xml", good)));
  const std::string before = job.MergedText();
  for (const Case& c : cases) {
    messages.shown.clear();
    EXPECT_FALSE(job.Open(dir.Write("bad.xml", c.text))) << c.name << " as a later file";
    EXPECT_EQ(job.MergedText(), before) << c.name;
    EXPECT_EQ(editor.GetText(), before) << c.name;
    ASSERT_EQ(messages.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kNotADeclaration)) << c.name;
  }
}

// A file that cannot be read is reported alike in any place, and the files
// after it are opened in order: until one is taken, the next is the
// reference's candidate.
TEST_F(MergeJobTest, UnreadableFilesAreReportedAndTheOthersOpenedInOrder) {
  editor.SetText("usage notes");
  const std::string missing = dir.Path("missing.xml");
  const std::string gone = dir.Path("gone.xml");
  // The two missing files are the 2 not taken. The first stands before there is a reference, so
  // the next file, a.xml, takes that place.
  EXPECT_EQ(job.OpenAll({missing, Write("a.xml", {}), gone, Write("b.xml", {.records = {"3"}})}), 2);
  ASSERT_EQ(messages.shown.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Unlike a file refused for its content, one that cannot be read is told as information.
    EXPECT_FALSE(messages.shown[i].error);
    EXPECT_EQ(messages.shown[i].text, TextOf(Notice::kNoFileOpened));
    EXPECT_EQ(messages.shown[i].path, i == 0 ? missing : gone);
    EXPECT_EQ(messages.shown[i].reason, "Cannot open file " + ShownName(messages.shown[i].path) + ": " + testing::MissingFileReason());
  }
  EXPECT_EQ(job.OpenCount(), 1);
  // The current path is the reference's and does not move on to b.xml, the last file taken.
  EXPECT_EQ(job.CurrentPath(), dir.Path("a.xml"));
  EXPECT_EQ(Countrecord(job.MergedText()), 3u);
  EXPECT_EQ(editor.GetText(), job.MergedText());
}

TEST_F(MergeJobTest, UnreadableLaterFileShowsOneMessageAndChangesNothing) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  const std::string before = job.MergedText();
  EXPECT_FALSE(job.Open(dir.Path("missing.xml")));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kNoFileOpened));
  EXPECT_EQ(job.MergedText(), before);
}

TEST_F(MergeJobTest, OpenAllTakesMatchesRefusesTheRestAndShowsTheResult) {
  DeclarationFields other;
  other.period = "201902";
  const std::vector<std::string> paths = {Write("a.xml", {}), Write("b.xml", other),
                                          Write("c.xml", {.records = {"3", "4"}}), dir.Path("missing.xml"),
                                          Write("d.xml", {.records = {"5", "6"}})};
  // b.xml has another period and missing.xml cannot be read, so 2 are not taken; the others add up
  // to 2 + 2 + 2 = 6 records.
  EXPECT_EQ(job.OpenAll(paths), 2);
  EXPECT_EQ(Countrecord(job.MergedText()), 6u);
  EXPECT_EQ(editor.GetText(), job.MergedText());
  EXPECT_EQ(job.CurrentPath(), paths[0]);
}

// The merge goes on from what the editor shows: the user's edits are kept,
// and the records they added count as merged.
TEST_F(MergeJobTest, NextMergeGoesOnFromTheEditedText) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  std::string edited(editor.GetText());
  // Only a record is typed in; the count attribute still says 2, and the next merge has to correct
  // it.
  edited.insert(edited.find("</Records>"), "<Record FPDM=\"typed\"/>\r\n");
  editor.SetText(edited);

  ASSERT_TRUE(job.Open(Write("b.xml", {.records = {"3"}})));
  EXPECT_NE(editor.GetText().find("typed"), std::string_view::npos);
  EXPECT_EQ(job.MergedText(), editor.GetText());
  // Two records from a.xml, the typed one and the one from b.xml.
  EXPECT_EQ(Countrecord(editor.GetText()), 4u);
  EXPECT_NE(editor.GetText().find("RECORDCOUNT=\"4\" "), std::string_view::npos);
}

TEST_F(MergeJobTest, WhileTheEditorShowsTheCompanionTheMergeGoesOnFromTheDeclarationSaved) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  std::string saved(editor.GetText());
  saved.insert(saved.find("</Records>"), "<Record FPDM=\"typed\"/>\r\n");
  // A false result means the text was accepted as the one to go on from.
  ASSERT_FALSE(job.ContinueFrom(saved));
  editor.SetText("<?xml?><CRC/>");
  // Tells the job that the editor's text is not the merge. Otherwise the next open would take it
  // for an edited declaration and refuse it for its missing markers.
  job.ShowsCompanion(editor.GetText());

  ASSERT_TRUE(job.Open(Write("b.xml", {.records = {"3"}})));
  EXPECT_NE(editor.GetText().find("typed"), std::string_view::npos);
  // 2 + 1 typed + 1 from b.xml: the saved text, and not the one first opened, was carried on.
  EXPECT_EQ(Countrecord(editor.GetText()), 4u);
}

TEST_F(MergeJobTest, EditedTextThatIsNoDeclarationRefusesTheOpenAndChangesNothing) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  const std::string before = job.MergedText();
  std::string edited(editor.GetText());
  // 10 is the length of </Records>, so just the closing tag goes.
  edited.erase(edited.find("</Records>"), 10);
  editor.SetText(edited);

  // Neither file is taken, but there is one message for the batch, as the fault lies in the
  // editor's text and would be the same for each file.
  EXPECT_EQ(job.OpenAll({Write("b.xml", {.records = {"3"}}), Write("c.xml", {.records = {"4"}})}), 2);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].error);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kMergeNotADeclaration));
  EXPECT_EQ(messages.shown[0].reason, "\"</Records>\" is missing");
  // The edits stay in the editor, so the user can repair them, while the job keeps its last good
  // merge.
  EXPECT_EQ(editor.GetText(), edited);
  EXPECT_EQ(job.MergedText(), before);
}

// A later file whose XML declaration names another encoding than the
// reference's is refused like one of another period; letter case is no
// difference.
TEST_F(MergeJobTest, FileOfAnotherEncodingIsRefusedNamingBoth) {
  ASSERT_TRUE(job.Open(Write("a.xml", {})));
  const auto withEncoding = [](std::string_view encoding, std::string_view record) {
    std::string text = MakeDeclaration({.records = {std::string(record)}});
    // Replaces the first GBK, 3 bytes long, with a name that may be of another length.
    text.replace(text.find("GBK"), 3, encoding);
    return text;
  };
  // Taken although the reference says GBK in capitals; `before` below therefore includes its
  // record 3.
  EXPECT_TRUE(job.Open(dir.Write("lower.xml", withEncoding("gbk", "3"))));
  const std::string before = job.MergedText();
  EXPECT_FALSE(job.Open(dir.Write("utf8.xml", withEncoding("UTF-8", "4"))));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, TextOf(Notice::kOtherEncoding));
  EXPECT_EQ(messages.shown[0].reason, "the file has \"UTF-8\", the reference \"GBK\"");
  EXPECT_EQ(job.MergedText(), before);
}

// The value counts only inside an XML declaration that opens the text, with nothing but a UTF-8
// byte order mark before it. An encoding attribute of a later element, a declaration after other
// text, or a value without quotes gives an empty result. The value comes back in its own letter
// case, so ignoring case is left to the comparison.
TEST(DeclaredEncoding, IsTheValueInTheXmlDeclarationAtTheStart) {
  const struct {
    const char* start;
    const char* encoding;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><Root/>", "GBK"},
      {"<?xml version='1.0' encoding='utf-8'?>", "utf-8"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "UTF-8"},
      {"<?xml version=\"1.0\"?><a encoding=\"GBK\"/>", ""},
      {"<Root><?xml encoding=\"GBK\"?>", ""},
      {"<?xml encoding=GBK?>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeclaredEncoding(c.start), c.encoding) << c.start;
}

}  // namespace
}  // namespace tessarine
