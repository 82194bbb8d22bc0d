#include "merge/streaming_merge.h"

#include <gtest/gtest.h>

#include "files/read.h"
#include "files/replace.h"
#include "merge/merge_job.h"
#include "merge/messages.h"
#include "tests/reference/reference.h"
#include "tests/support/fixtures.h"

namespace tessarine {
namespace {

using testing::MakeDeclaration;

std::string Written(StreamingMerge& merge) {
  std::string text;
  merge.Write([&text](std::string_view bytes) { text += bytes; });
  return text;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct Sequence {
  const char* name;
  std::vector<std::string> files;
};

std::vector<Sequence> Sequences() {
  std::vector<Sequence> sequences = {
      {"three files", {MakeDeclaration({}), MakeDeclaration({.records = {"3", "4"}}), MakeDeclaration({.records = {"5"}})}},
      {"LF line breaks, some records merged before",
       {MakeDeclaration({.lineBreak = "\n"}), MakeDeclaration({.records = {"2", "3"}, .lineBreak = "\n"})}},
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
      paths.push_back(dir.Write("file" + std::to_string(i) + ".xml", sequence.files[i]));
    }
    testing::MemoryEditor editor;
    testing::RecordingMessages jobMessages;
    MergeJob job(editor, jobMessages);
    const int jobRefused = job.OpenAll(paths);
    reference::ReferenceMerge model;
    for (const std::string& file : sequence.files) model.Open(file);
    ASSERT_EQ(job.MergedText(), model.MergedText()) << sequence.name;

    testing::RecordingMessages messages;
    StreamingMerge merge(messages);
    EXPECT_EQ(merge.OpenAll(paths), jobRefused) << sequence.name;
    ASSERT_EQ(messages.shown.size(), jobMessages.shown.size()) << sequence.name;
    for (std::size_t i = 0; i < messages.shown.size(); ++i) {
      EXPECT_EQ(messages.shown[i].text, jobMessages.shown[i].text) << sequence.name << " message " << i;
      EXPECT_EQ(messages.shown[i].path, jobMessages.shown[i].path) << sequence.name << " message " << i;
      EXPECT_EQ(messages.shown[i].error, jobMessages.shown[i].error) << sequence.name << " message " << i;
    }
    EXPECT_EQ(Written(merge), job.MergedText()) << sequence.name;
  }
}

TEST(StreamingMerge, FileChangedAfterItWasReadIsRefused) {
  testing::ScratchDir dir;
  const std::string a = dir.Write("a.xml", MakeDeclaration({}));
  const std::string b = dir.Write("b.xml", MakeDeclaration({.records = {"3"}}));
  testing::RecordingMessages messages;
  StreamingMerge merge(messages);
  ASSERT_EQ(merge.OpenAll({a, b}), 0);
  dir.Write("b.xml", MakeDeclaration({.records = {"4"}}));  // as long as before
  try {
    Written(merge);
    FAIL() << "a changed file was merged";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Fault().problem, FileProblem::kChanged);
    EXPECT_EQ(std::string(e.what()), "File " + b + " changed while it was merged");
  }
}



}  // namespace
}  // namespace tessarine
