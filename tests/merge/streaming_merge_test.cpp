#include "merge/streaming_merge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "crc/crc32.h"
#include "files/read.h"
#include "files/replace.h"
#include "merge/merge_job.h"
#include "merge/messages.h"
#include "tests/reference/reference.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::MakeDeclaration;

// The merge of the files at `paths` into memory: how many were refused,
// and the text written.
struct Merged {
  int refused;
  std::string text;
};
Merged MergeInMemory(const std::vector<std::string>& paths, MessageSink& messages) {
  StringOutput output;
  StreamingMerge merge(messages, output);
  const int refused = merge.OpenAll(paths);
  const std::uint32_t crc = merge.Finish();
  // Taken as the text was written, rewritten and cut back.
  EXPECT_EQ(CrcText(crc), CrcText(TableCrc32(0, output.Text())));
  return {refused, output.Text()};
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// In a sequence, a file that is not there.
constexpr std::string_view kMissing = "(missing)";

struct Sequence {
  const char* name;
  std::vector<std::string> files;
};

std::vector<Sequence> Sequences() {
  std::vector<Sequence> sequences = {
      {"three files", {MakeDeclaration({}), MakeDeclaration({.records = {"3", "4"}}), MakeDeclaration({.records = {"5"}})}},
      {"LF line breaks, some records merged before",
       {MakeDeclaration({.lineBreak = "\n"}), MakeDeclaration({.records = {"2", "3"}, .lineBreak = "\n"})}},
      {"files that cannot be read, first, between and last",
       {std::string(kMissing), MakeDeclaration({}), std::string(kMissing), MakeDeclaration({.records = {"3"}}),
        std::string(kMissing)}},
      {"refusals between takes",
       {"not a declaration", MakeDeclaration({}), MakeDeclaration({.period = "201902"}), MakeDeclaration({}),
        MakeDeclaration({.records = {"9"}})}},
      {"another encoding refused, the same in other letters taken",
       {MakeDeclaration({}), Replaced(MakeDeclaration({.records = {"3"}}), "GBK", "UTF-8"),
        Replaced(MakeDeclaration({.records = {"4"}}), "GBK", "gbk")}},
      {"count attribute only after the first file's records, then only among the later's",
       {Replaced(Replaced(MakeDeclaration({}), "<Head RECORDCOUNT=\"2\" CJLX=\"1\"/>", "<Head/>"), "</Root>",
                 "</Root>RECORDCOUNT=\"\" CJLX=\"\""),
        Replaced(MakeDeclaration({.records = {"3"}}), "<Records>", "<Records>RECORDCOUNT=\"0\" CJLX=\"1\" ")}},
      {"a record tag joined across the seam",
       {Replaced(MakeDeclaration({}), "\r\n</Records>", "<Rec</Records>"),
        Replaced(MakeDeclaration({.records = {"3"}}), "<Records>\r\n", "<Records>ord X=\"1\"/>")}},
  };
  // The room for the record count is foretold from the first file's
  // records for its bytes; a later file long beyond its records makes the
  // guess too wide, and the text after the count moves once.
  sequences.push_back({"a later file far longer than its records",
                       {MakeDeclaration({}), Replaced(MakeDeclaration({.records = {"3"}}), "</Root>",
                                                      "</Root>" + std::string(20'000, ' '))}});
  sequences.push_back({"only the first of three files taken",
                       {MakeDeclaration({}), MakeDeclaration({}), MakeDeclaration({.period = "201902"})}});
  sequences.push_back(
      {"records merged before: two neighbours, the first record, the last, a file's own repeats",
       {MakeDeclaration({.records = {"1", "2", "3"}}), MakeDeclaration({.records = {"4", "1", "2", "5"}}),
        MakeDeclaration({.records = {"1", "6"}}), MakeDeclaration({.records = {"7", "3"}}),
        MakeDeclaration({.records = {"8", "6", "8", "7", "6"}}), MakeDeclaration({.records = {"8", "9"}})}});
  // Line breaks inside a record: the first file keeps its own, a later
  // file's go in the joined read, and a lone LF stays in its text.
  std::string broken = MakeDeclaration({.records = {"1", "2"}});
  broken.insert(broken.find("MC=", broken.find("FPDM=\"2\"")), "\r\n");
  std::string lone = MakeDeclaration({.records = {"3", "2", "4"}, .lineBreak = "\n"});
  lone.insert(lone.find("MC=", lone.find("FPDM=\"2\"")), "\n ");
  sequences.push_back({"records merged before with line breaks inside", {broken, MakeDeclaration({.records = {"2", "3"}}), lone}});
  // The record merged before holds the later file's first count attribute
  // and "CJLX=" after its "<Records>"; the first file has them split by line
  // breaks, where no splice finds them. Left out, it leaves the splice those
  // after "</Records>".
  const std::string countOutside = Replaced(Replaced(MakeDeclaration({.records = {"1"}}), "<Head RECORDCOUNT=\"1\" CJLX=\"1\"/>", "<Head/>"),
                                            "</Root>", "</Root>RECORDCOUNT=\"\" CJLX=\"\"");
  sequences.push_back(
      {"a record merged before held the count attribute",
       {Replaced(countOutside, "<Record FPDM=\"1\"", "<Record FPDM=\"1\" RECORD\r\nCOUNT=\"0\" CJ\r\nLX=\"1\""),
        Replaced(Replaced(countOutside, "<Record FPDM=\"1\"", "<Record FPDM=\"1\" RECORDCOUNT=\"0\" CJLX=\"1\""),
                 "</Records>", "<Record FPDM=\"2\"/>\r\n</Records>")}});
  // A corrected invoice merged back in, once written across lines in the
  // first file, and a file that brings it twice.
  using testing::PaymentBook;
  std::string corrected = MakeDeclaration({.records = {PaymentBook("4202", "123456.14"), PaymentBook("4203", "1")}});
  corrected.insert(corrected.find("2\" JE=\"123456.14"), "\r\n");
  sequences.push_back({"a corrected invoice merged back in",
                       {corrected, MakeDeclaration({.records = {PaymentBook("4203", "1"), PaymentBook("4202", "670587.14")}}),
                        MakeDeclaration({.records = {PaymentBook("4204", "1"), PaymentBook("4202", "9"), PaymentBook("4202", "9")}})}});
  // Records longer than the blocks files are read in: what is left out
  // starts in one block and ends two blocks on.
  const std::string x(700'000, 'x');
  const std::string y(700'000, 'y');
  const std::string z(700'000, 'z');
  sequences.push_back({"records merged before across blocks",
                       {MakeDeclaration({.records = {"1", x, y, z}}), MakeDeclaration({.records = {"2", x, y, z, "3"}}),
                        MakeDeclaration({.records = {y + "2", "1", y + "3"}})}});
  // Each later file's "ords>" closes the "</Rec" the head ends with, so that
  // each merge cuts the head a little shorter: in the end further back than
  // the bytes the first pass keeps beside the splice points.
  Sequence chain{"a chain of closing tags joined across the seam", {}};
  std::string first = MakeDeclaration({});
  for (int i = 0; i < 10; ++i) first.insert(first.find("</Records>"), "</Rec");
  chain.files.push_back(first);
  for (int i = 0; i < 10; ++i) {
    chain.files.push_back(Replaced(MakeDeclaration({.records = {std::to_string(10 + i)}}), "<Records>\r\n", "<Records>ords>"));
  }
  sequences.push_back(chain);
  return sequences;
}

TEST(StreamingMerge, WritesWhatTheMergeJobMakesWithTheSameMessages) {
  for (const Sequence& sequence : Sequences()) {
    testing::ScratchDir dir;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < sequence.files.size(); ++i) {
      const std::string name = "file" + std::to_string(i) + ".xml";
      paths.push_back(sequence.files[i] == kMissing ? dir.Path(name) : dir.Write(name, sequence.files[i]));
    }
    testing::MemoryEditor editor;
    testing::RecordingMessages jobMessages;
    MergeJob job(editor, jobMessages);
    const int jobRefused = job.OpenAll(paths);
    reference::ReferenceMerge model;
    for (const std::string& file : sequence.files) {
      if (file != kMissing) model.Open(file);
    }
    ASSERT_EQ(job.MergedText(), model.MergedText()) << sequence.name;

    testing::RecordingMessages messages;
    const Merged merged = MergeInMemory(paths, messages);
    EXPECT_EQ(merged.refused, jobRefused) << sequence.name;
    ASSERT_EQ(messages.shown.size(), jobMessages.shown.size()) << sequence.name;
    for (std::size_t i = 0; i < messages.shown.size(); ++i) {
      EXPECT_EQ(messages.shown[i].text, jobMessages.shown[i].text) << sequence.name << " message " << i;
      EXPECT_EQ(messages.shown[i].path, jobMessages.shown[i].path) << sequence.name << " message " << i;
      EXPECT_EQ(messages.shown[i].error, jobMessages.shown[i].error) << sequence.name << " message " << i;
      EXPECT_EQ(messages.shown[i].reason, jobMessages.shown[i].reason) << sequence.name << " message " << i;
    }
    EXPECT_EQ(merged.text, job.MergedText()) << sequence.name;
  }
}

TEST(StreamingMerge, FileChangedWhileMergedIsNotWritten) {
  testing::ScratchDir dir;
  const std::string a = dir.Write("a.xml", MakeDeclaration({}));
  const std::string b = dir.Write("b.xml", MakeDeclaration({.records = {"3"}}));
  testing::RecordingMessages messages;
  StringOutput output;
  StreamingMerge merge(messages, output);
  ASSERT_EQ(merge.OpenAll({a, b}), 0);
  // As long as before: only the time it was written tells.
  std::filesystem::last_write_time(b, std::filesystem::last_write_time(b) - std::chrono::hours(1));
  try {
    merge.Finish();
    FAIL() << "a changed file was merged";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Fault().problem, FileProblem::kChanged);
    EXPECT_EQ(std::string(e.what()), "File " + ShownName(b) + " changed while it was merged");
  }
}

// An output whose disk fills once it holds `room` bytes.
class FullOutput final : public MergeOutput {
 public:
  explicit FullOutput(std::size_t room) : room_(room) {}
  void Append(std::string_view bytes) override {
    if (text_.Text().size() + bytes.size() > room_) {
      throw FileError(FileFault{.operation = FileOperation::kWrite, .path = "out_JK.XML", .systemCode = ENOSPC});
    }
    text_.Append(bytes);
  }
  void WriteAt(std::uint64_t offset, std::string_view bytes) override { text_.WriteAt(offset, bytes); }
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    return text_.ReadAt(offset, into, size);
  }
  void Truncate(std::uint64_t size) override { text_.Truncate(size); }

 private:
  std::size_t room_;
  StringOutput text_;
};

// The output's fault is the output's: the files being read are not said to
// be unreadable for it.
TEST(StreamingMerge, AnOutputThatCannotBeWrittenIsNotTheInputsFault) {
  testing::ScratchDir dir;
  const std::string a = dir.Write("a.xml", MakeDeclaration({}));
  const std::string b = dir.Write("b.xml", MakeDeclaration({.records = {"3"}}));
  for (const std::size_t room : {std::size_t{0}, MakeDeclaration({}).size()}) {
    testing::RecordingMessages messages;
    FullOutput output(room);
    StreamingMerge merge(messages, output);
    try {
      merge.OpenAll({a, b});
      merge.Finish();
      FAIL() << "written to a full disk, room " << room;
    } catch (const FileError& e) {
      EXPECT_EQ(e.Fault().path, "out_JK.XML");
    }
    EXPECT_TRUE(messages.shown.empty()) << "room " << room;
  }
}

}  // namespace
}  // namespace tessarine
