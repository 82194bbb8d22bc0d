#include "merge/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>


namespace tessarine {
namespace {

using namespace std::string_literals;

// XXH3-128 (seed 0) of the first bytes of xxHash's own test buffer, with
// the values its sanity check publishes (XSUM_XXH128_testdata): a byte is the
// top byte of a 64-bit generator that starts at 2654435761 and is multiplied
// by 11400714785074694797 after each byte.
TEST(RecordHash, IsXxh3Of128BitsKnownAnswers) {
  std::string buffer;
  for (std::uint64_t generator = 2654435761u; buffer.size() < 4160; generator *= 11400714785074694797u) {
    buffer += static_cast<char>(generator >> 56);
  }
  const struct {
    std::size_t length;
    RecordId expected;
  } cases[] = {
      {0, {0x6001C324468D497Fu, 0x99AA06D3014798D8u}},    {1, {0xC44BDFF4074EECDBu, 0xA6CD5E9392000F6Au}},
      {6, {0x3E7039BDDA43CFC6u, 0x082AFE0B8162D12Au}},    {16, {0x562980258A998629u, 0xC68C368ECF8A9C05u}},
      {129, {0x86C9E3BC8F0A3B5Cu, 0x03815FC91F1B30B6u}},  {241, {0xC5A639ECD2030E5Eu, 0x99A80ECF0ECFC647u}},
      {4160, {0x4F323B15321E94E1u, 0x67140711C1E3E335u}},
  };
  for (const auto& c : cases) {
    const RecordId hash = RecordHash(std::string_view(buffer).substr(0, c.length));
    EXPECT_EQ(hash.low, c.expected.low) << c.length;
    EXPECT_EQ(hash.high, c.expected.high) << c.length;
  }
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
    return found.size() == 1 ? found[0].hash : RecordId{};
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

RecordId RandomId(std::mt19937_64& random) {
  const std::uint64_t low = random();
  return {low, random()};
}

TEST(RecordIndex, HoldsWhatWasInsertedThroughGrowth) {
  RecordIndex index;
  std::mt19937_64 random(7);
  std::vector<RecordId> inserted;
  for (int i = 0; i < 20000; ++i) inserted.push_back(RandomId(random));
  inserted.push_back({});  // kept apart from the free slots
  for (const RecordId& hash : inserted) EXPECT_TRUE(index.Insert(hash));
  EXPECT_EQ(index.Size(), inserted.size());
  for (const RecordId& hash : inserted) {
    EXPECT_TRUE(index.Contains(hash));
    EXPECT_FALSE(index.Insert(hash)) << "a second insert finds it";
  }
  EXPECT_EQ(index.Size(), inserted.size());
  std::size_t strangers = 0;
  for (int i = 0; i < 20000; ++i) strangers += index.Contains(RandomId(random)) ? 1 : 0;
  EXPECT_EQ(strangers, 0u);
}

// Records whose hashes agree in one half are still two records.
TEST(RecordIndex, TellsApartHashesThatShareEitherHalf) {
  const RecordId first{0x1234567890ABCDEFu, 0x0FEDCBA098765432u};
  RecordIndex index;
  ASSERT_TRUE(index.Insert(first));
  EXPECT_TRUE(index.Insert({first.low, first.high + 1}));
  EXPECT_TRUE(index.Insert({first.low + 1, first.high}));
  EXPECT_TRUE(index.Insert({0, first.high}));
  EXPECT_TRUE(index.Insert({first.low, 0}));
  EXPECT_FALSE(index.Contains({first.low ^ 0x8000000000000000u, first.high}));
  EXPECT_EQ(index.Size(), 5u);
}

TEST(RecordIndex, InBatchesAsOneByOne) {
  std::mt19937_64 random(11);
  std::vector<RecordId> first, second;
  for (int i = 0; i < 5000; ++i) first.push_back(RandomId(random));
  for (int i = 0; i < 3000; ++i) second.push_back(i % 3 == 0 ? first[static_cast<std::size_t>(i)] : RandomId(random));
  second.push_back(second.front());  // a repeat within the batch counts as often as it occurs
  RecordIndex index;
  index.InsertAll(first);
  EXPECT_EQ(index.Size(), first.size());
  EXPECT_EQ(index.CountContained(first), first.size());
  EXPECT_EQ(index.CountContained(second), 1001u);
  index.InsertAll(second);
  EXPECT_EQ(index.Size(), first.size() + 2000);
  EXPECT_EQ(index.CountContained(second), second.size());
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.CountContained(first), 0u);
}

// Hashes that crowd a few slots make long runs of full slots, which push
// hashes past the table's last home slot and move many at each insert.
TEST(RecordIndex, HoldsHashesThatCrowdTogether) {
  const struct {
    const char* name;
    RecordId (*hash)(std::uint64_t i);
  } cases[] = {
      {"one home slot, ascending", [](std::uint64_t i) { return RecordId{i + 1, 0xAB12345678000000u}; }},
      {"one home slot, descending", [](std::uint64_t i) { return RecordId{~i, 0xAB12345678000000u}; }},
      {"the last home slot", [](std::uint64_t i) { return RecordId{i + 1, ~std::uint64_t{0}}; }},
      {"the first home slot", [](std::uint64_t i) { return RecordId{i + 1, 0}; }},
      {"neighbouring home slots", [](std::uint64_t i) { return RecordId{i, 0x7700000000000000u | (i * 0x9E3779B9u % 0x10000000000u)}; }},
  };
  for (const auto& c : cases) {
    RecordIndex index;
    std::vector<RecordId> hashes;
    for (std::uint64_t i = 0; i < 3000; ++i) hashes.push_back(c.hash(i));
    for (const RecordId& hash : hashes) ASSERT_TRUE(index.Insert(hash)) << c.name << " " << hash.low;
    EXPECT_EQ(index.Size(), hashes.size()) << c.name;
    EXPECT_EQ(index.CountContained(hashes), hashes.size()) << c.name;
    for (const RecordId& hash : hashes) EXPECT_FALSE(index.Insert(hash)) << c.name << " " << hash.low;
    EXPECT_FALSE(index.Contains(c.hash(5000))) << c.name;
  }
}

// A table sized for the records to come is the one they fill; past them it
// doubles, once.
TEST(RecordIndex, SizedOnceForTheRecordsExpected) {
  RecordIndex index;
  std::mt19937_64 random(13);
  index.Reserve(100000);
  const std::size_t reserved = index.TableBytes();
  EXPECT_LE(reserved, std::size_t{100000} * 16 * 100 / 85 * 103 / 100);
  for (int i = 0; i < 100000; ++i) index.Insert(RandomId(random));
  EXPECT_EQ(index.TableBytes(), reserved);
  for (int i = 0; i < 1000; ++i) index.Insert(RandomId(random));
  EXPECT_GE(index.TableBytes(), reserved * 19 / 10);
  EXPECT_LE(index.TableBytes(), reserved * 21 / 10);
  EXPECT_EQ(index.Size(), 101000u);
}

// Small tables take small pages, large ones an aligned stretch for huge
// pages: either way the bytes asked for, zeroed, and theirs alone.
TEST(TableMemory, GivesZeroedBytesOfTheSizeAskedFor) {
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{3} << 20}) {
    TableMemory memory(bytes);
    ASSERT_NE(memory.Data(), nullptr) << bytes;
    EXPECT_EQ(memory.Size(), bytes);
    const auto* data = static_cast<const unsigned char*>(memory.Data());
    EXPECT_EQ(std::count(data, data + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << bytes;
    static_cast<unsigned char*>(memory.Data())[bytes - 1] = 1;
    TableMemory moved = std::move(memory);
    EXPECT_EQ(memory.Data(), nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(moved.Data())[bytes - 1], 1) << bytes;
  }
}

// Keys that share their top half lie together: any of them answers for it.
TEST(RecordIndex, FindsAKeyByItsTopHalf) {
  std::mt19937_64 random(17);
  RecordIndex index;
  std::vector<RecordId> inserted;
  for (int i = 0; i < 5000; ++i) inserted.push_back(RandomId(random));
  inserted.push_back({~std::uint64_t{0}, 0});
  inserted.push_back({0, 0x5555555555555555u});
  for (const RecordId& hash : inserted) index.Insert(hash);
  for (const RecordId& hash : inserted) EXPECT_TRUE(index.ContainsHigh(hash.high)) << hash.high;
  EXPECT_FALSE(index.ContainsHigh(0x5555555555555556u));
  EXPECT_FALSE(index.ContainsHigh(~std::uint64_t{0}));
  RecordIndex zero;
  EXPECT_FALSE(zero.ContainsHigh(0));
  zero.Insert({});
  EXPECT_TRUE(zero.ContainsHigh(0));
}

TEST(RecordIndex, EmptyHoldsNothing) {
  const RecordIndex index;
  EXPECT_FALSE(index.Contains({}));
  EXPECT_FALSE(index.Contains({1, 0}));
  EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
}  // namespace tessarine
