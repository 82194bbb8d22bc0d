#include "merge/records.h"

#include <gtest/gtest.h>

#include <random>


namespace tessarine {
namespace {

using namespace std::string_literals;

// XXH3-64 (seed 0) of the first bytes of xxHash's own test buffer, with
// the values its sanity check publishes (xsum_sanity_check.c): a byte is the
// top byte of a 64-bit generator that starts at 2654435761 and is multiplied
// by 11400714785074694797 after each byte.
TEST(RecordHash, IsXxh3Of64BitsKnownAnswers) {
  std::string buffer;
  for (std::uint64_t generator = 2654435761u; buffer.size() < 2048; generator *= 11400714785074694797u) {
    buffer += static_cast<char>(generator >> 56);
  }
  const struct {
    std::size_t length;
    std::uint64_t expected;
  } cases[] = {
      {0, 0x2D06800538D394C2u},   {1, 0xC44BDFF4074EECDBu},   {6, 0x27B56A84CD2D7325u},
      {80, 0xBCDEFBBB2C47C90Au},  {195, 0xCD94217EE362EC3Au}, {403, 0xCDEB804D65C6DEA4u},
      {512, 0x617E49599013CB6Bu}, {2048, 0xDD59E2C3A5F038E0u},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordHash(std::string_view(buffer).substr(0, c.length)), c.expected) << c.length;
}

std::vector<FoundRecord> Scan(std::string_view text, std::size_t piece) {
  std::vector<FoundRecord> found;
  RecordScanner scanner([&found](const FoundRecord& record) { found.push_back(record); });
  for (std::size_t at = 0; at < text.size(); at += piece) scanner.Feed(text.substr(at, piece));
  scanner.Finish();
  return found;
}

struct RecordCase {
  const char* name;
  std::string text;
  std::vector<std::string> normalised;  // each record as the rule makes it
};

const RecordCase kRecordCases[] = {
    {"CR LF lines",
     "<Head/>\r\n<Records>\r\n<Record A=\"1\"/>\r\n<Record A=\"2\"/>\r\n</Records>\r\n",
     {"<Record A=\"1\"/>", "<Record A=\"2\"/>"}},
    {"joined", "<Records><Record A=\"1\"/><Record A=\"2\"/></Records>", {"<Record A=\"1\"/>", "<Record A=\"2\"/>"}},
    {"line breaks inside a record go, blanks inside stay",
     "<Records><Record A=\"1\"\r\n  B=\"2\"\n/> \t\r\n</Records>",
     {"<Record A=\"1\"  B=\"2\"/>"}},
    {"a record with elements", "<Records><Record >x<Field>y</Field></Record ></Records>",
     {"<Record >x<Field>y</Field></Record >"}},
    {"only the first list, up to its first closing tag",
     "<Record A=\"0\"/><Records><Record A=\"1\"/></Records><Record A=\"2\"/></Records><Records><Record A=\"3\"/>",
     {"<Record A=\"1\"/>"}},
    {"other tags are not records",
     "<Records>lead<Record\tA=\"1\"/><Record>x</Record><Records><Record A=\"2\"/></Records>",
     {"<Record A=\"2\"/>"}},
    {"the last record runs to the end without a closing tag", "<Records><Record A=\"1\"/>\r\n  ", {"<Record A=\"1\"/>"}},
    {"long runs of blanks, inside and at the end",
     "<Records><Record A=\"1\"" + std::string(100, ' ') + "\r\n" + std::string(70, '\t') + "B=\"2\"/>" +
         std::string(90, ' ') + "\r\n" + std::string(90, ' ') + "</Records>",
     {"<Record A=\"1\"" + std::string(100, ' ') + std::string(70, '\t') + "B=\"2\"/>"}},
    {"records longer than the hash's own buffer, fed in pieces across it",
     "<Records><Record A=\"" + std::string(300, 'x') + "\"/>\r\n<Record B=\"" + std::string(1500, 'y') +
         "\"/>\r\n</Records>",
     {"<Record A=\"" + std::string(300, 'x') + "\"/>", "<Record B=\"" + std::string(1500, 'y') + "\"/>"}},
    {"NUL and GBK bytes", "<Records><Record A=\"\0\xB9\xAB\"/>\0</Records>"s, {"<Record A=\"\0\xB9\xAB\"/>"s}},
    {"no list", "<Record A=\"1\"/>", {}},
    {"empty list", "<Records>\r\n</Records>", {}},
    {"empty", "", {}},
};

TEST(RecordScanner, FindsEachRecordInItsNormalisedFormFedInAnyPieces) {
  for (const RecordCase& c : kRecordCases) {
    for (std::size_t piece : {c.text.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{11}}) {
      const std::vector<FoundRecord> found = Scan(c.text, piece);
      ASSERT_EQ(found.size(), c.normalised.size()) << c.name << " in pieces of " << piece;
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].hash, RecordHash(c.normalised[i])) << c.name << " record " << i << " in pieces of " << piece;
      }
    }
  }
}

TEST(RecordScanner, SameRecordsOnlyWhenEqualOnceLineBreaksAndEndBlanksGo) {
  const auto hashOf = [](const std::string& record) {
    const std::vector<FoundRecord> found = Scan("<Records>" + record + "</Records>", 4096);
    return found.size() == 1 ? found[0].hash : 0;
  };
  const std::string record = "<Record FPDM=\"1\" MC=\"\xC9\xCC\"/>";
  EXPECT_EQ(hashOf(record), hashOf("<Record FPDM=\"1\"\r\n MC=\"\xC9\xCC\"/>\r\n"));
  EXPECT_EQ(hashOf(record), hashOf("<Record FPDM=\"1\" MC=\"\xC9\xCC\"/>\t \n"));
  EXPECT_EQ(hashOf(record), hashOf("<Record FPDM=\"1\" MC=\"\xC9\r\xCC\"/>"));
  const std::string oneByteOff[] = {"<Record FPDM=\"2\" MC=\"\xC9\xCC\"/>", "<Record FPDM=\"1\"  MC=\"\xC9\xCC\"/>",
                                    "<Record FPDM=\"1\" MC=\"\xC9\xCD\"/>", "<Record FPDM=\"1\" MC=\"\xC9\xCC\"/>x"};
  for (const std::string& other : oneByteOff) EXPECT_NE(hashOf(record), hashOf(other)) << other;
}

TEST(RecordScanner, GivesWhereEachRecordStartsAndEnds) {
  const std::string text = "<A/>\r\n<Records>\r\n<Record A=\"1\"/>\r\n  <Record A=\"2\"/><Record A=\"3\"/>\n</Records>";
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, text.size()}) {
    const std::vector<FoundRecord> found = Scan(text, piece);
    ASSERT_EQ(found.size(), 3u);
    const std::uint64_t expected[][4] = {{17, 36, 3, 1}, {36, 51, 4, 3}, {51, 67, 4, 18}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(found[i].offset, expected[i][0]) << i << " in pieces of " << piece;
      EXPECT_EQ(found[i].end, expected[i][1]) << i << " in pieces of " << piece;
      EXPECT_EQ(found[i].line, expected[i][2]) << i << " in pieces of " << piece;
      EXPECT_EQ(found[i].column, expected[i][3]) << i << " in pieces of " << piece;
    }
    // Without a closing tag, the last record runs to the end of the text.
    const std::vector<FoundRecord> open = Scan(text.substr(0, text.size() - 10), piece);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[2].end, text.size() - 10) << "in pieces of " << piece;
  }
}

TEST(RecordIndex, HoldsWhatWasInsertedThroughGrowth) {
  RecordIndex index;
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> inserted;
  for (int i = 0; i < 20000; ++i) inserted.push_back(random());
  inserted.push_back(0);  // kept apart from the free slots
  for (std::uint64_t hash : inserted) EXPECT_TRUE(index.Insert(hash));
  EXPECT_EQ(index.Size(), inserted.size());
  for (std::uint64_t hash : inserted) {
    EXPECT_TRUE(index.Contains(hash));
    EXPECT_FALSE(index.Insert(hash)) << "a second insert finds it";
  }
  EXPECT_EQ(index.Size(), inserted.size());
  std::size_t strangers = 0;
  for (int i = 0; i < 20000; ++i) strangers += index.Contains(random()) ? 1 : 0;
  EXPECT_EQ(strangers, 0u);
}

TEST(RecordIndex, InBatchesAsOneByOne) {
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> first, second;
  for (int i = 0; i < 5000; ++i) first.push_back(random());
  for (int i = 0; i < 3000; ++i) second.push_back(i % 3 == 0 ? first[static_cast<std::size_t>(i)] : random());
  second.push_back(second.front());  // a repeat within the batch counts as often as it occurs
  RecordIndex index;
  index.InsertAll(first);
  EXPECT_EQ(index.Size(), first.size());
  EXPECT_EQ(index.CountContained(first), first.size());
  EXPECT_EQ(index.CountContained(second), 1001u);
  index.InsertAll(second);
  EXPECT_EQ(index.Size(), first.size() + 2000);
  EXPECT_EQ(index.CountContained(second), second.size());
}

// Hashes that crowd a few slots make long runs of full slots, which push
// hashes past the table's last home slot and move many at each insert.
TEST(RecordIndex, HoldsHashesThatCrowdTogether) {
  const struct {
    const char* name;
    std::uint64_t (*hash)(std::uint64_t i);
  } cases[] = {
      {"one home slot, ascending", [](std::uint64_t i) { return 0xAB12345678000000u | (i + 1); }},
      {"one home slot, descending", [](std::uint64_t i) { return 0xAB12345678FFFFFFu - i; }},
      {"the last home slot", [](std::uint64_t i) { return 0x42FFFFFFFF000000u | (i + 1); }},
      {"neighbouring home slots", [](std::uint64_t i) { return 0x7700000000000000u | (i * 0x9E3779B9u % 0x10000000000u); }},
  };
  for (const auto& c : cases) {
    RecordIndex index;
    std::vector<std::uint64_t> hashes;
    for (std::uint64_t i = 0; i < 3000; ++i) hashes.push_back(c.hash(i));
    for (const std::uint64_t hash : hashes) ASSERT_TRUE(index.Insert(hash)) << c.name << " " << hash;
    EXPECT_EQ(index.Size(), hashes.size()) << c.name;
    EXPECT_EQ(index.CountContained(hashes), hashes.size()) << c.name;
    for (const std::uint64_t hash : hashes) EXPECT_FALSE(index.Insert(hash)) << c.name << " " << hash;
    EXPECT_FALSE(index.Contains(c.hash(5000))) << c.name;
    EXPECT_FALSE(index.Contains(hashes.front() ^ 0x0100000000000000u)) << c.name << ": another table";
  }
}

// At most 12.5 bytes a record (with a little for rounding) at any size,
// where doubling one table took up to 21.
TEST(RecordIndex, TablesTakeAtMostThirteenBytesARecordAtAnySize) {
  RecordIndex index;
  std::mt19937_64 random(13);
  for (std::size_t records = 1; records <= 1000000; ++records) {
    index.Insert(random());
    if (records % 1000 == 0 && records >= 50000) {
      ASSERT_LE(index.TableBytes(), records * 13) << records << " records";
    }
  }
}

TEST(RecordIndex, EmptyHoldsNothing) {
  const RecordIndex index;
  EXPECT_FALSE(index.Contains(0));
  EXPECT_FALSE(index.Contains(1));
  EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
}  // namespace tessarine
