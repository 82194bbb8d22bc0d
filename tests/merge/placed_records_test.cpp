#include "merge/placed_records.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tessarine {
namespace {

// Records whose place is their index in `keys`, read back from there.
struct Text {
  std::vector<RecordId> keys;
  std::size_t readBacks = 0;

  PlacedRecords::KeyAt KeyAt() {
    return [this](std::uint64_t place) -> std::optional<RecordId> {
      ++readBacks;
      if (place >= keys.size()) return std::nullopt;
      return keys[place];
    };
  }
};

RecordId RandomId(std::mt19937_64& random) {
  const std::uint64_t low = random();
  return {low, random()};
}

// However the table came to its size, it holds every record, tells no
// stranger for one, and reads back few records to say so.
TEST(PlacedRecords, HoldsWhatWasInsertedThroughEveryKindOfGrowth) {
  const struct {
    const char* name;
    std::size_t reservedFirst;   // before any record
    std::size_t reservedMidway;  // after half of them
  } cases[] = {
      {"doubled from the smallest table, tags read back when they run short", 0, 0},
      {"sized once for all", 60000, 0},
      {"sized for half, doubled once", 30000, 0},
      {"sized for half, then for all", 30000, 60000},
  };
  for (const auto& c : cases) {
    std::mt19937_64 random(17);
    Text text;
    for (int i = 0; i < 60000; ++i) text.keys.push_back(RandomId(random));
    PlacedRecords placed;
    const PlacedRecords::KeyAt keyAt = text.KeyAt();
    if (c.reservedFirst > 0) placed.Reserve(c.reservedFirst, keyAt);
    for (std::uint64_t place = 0; place < text.keys.size(); ++place) {
      if (place == text.keys.size() / 2 && c.reservedMidway > 0) placed.Reserve(c.reservedMidway, keyAt);
      ASSERT_TRUE(placed.Insert(text.keys[place], place, keyAt)) << c.name;
    }
    EXPECT_EQ(placed.Size(), text.keys.size()) << c.name;
    for (const RecordId& key : text.keys) {
      const RecordIndex::Held held = placed.Find(key, keyAt);
      ASSERT_TRUE(held.hash && held.high) << c.name;
    }
    text.readBacks = 0;
    std::size_t strangers = 0;
    for (int i = 0; i < 60000; ++i) {
      const RecordIndex::Held held = placed.Find(RandomId(random), keyAt);
      strangers += held.hash || held.high ? 1 : 0;
    }
    EXPECT_EQ(strangers, 0u) << c.name;
    EXPECT_LT(text.readBacks, 200u) << c.name << ": strangers whose tags agree";
  }
}

// Records of one invoice number share the top half of their keys, and so
// their home and tag: a search reads each back, so only a few are held here.
TEST(PlacedRecords, TellsApartRecordsOfOneInvoiceAndRefusesACrowdOfThem) {
  Text text;
  for (std::uint64_t low = 1; low <= 40; ++low) text.keys.push_back({low * 2 + 1, 0x0123456789ABCDEFu});
  PlacedRecords placed;
  const PlacedRecords::KeyAt keyAt = text.KeyAt();
  std::size_t held = 0;
  for (std::uint64_t place = 0; place < text.keys.size(); ++place) held += placed.Insert(text.keys[place], place, keyAt) ? 1 : 0;
  EXPECT_EQ(held, 16u);
  EXPECT_EQ(placed.Size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_TRUE(placed.Find(text.keys[i], keyAt).hash) << i;
  const RecordIndex::Held refused = placed.Find(text.keys[20], keyAt);
  EXPECT_FALSE(refused.hash);
  EXPECT_TRUE(refused.high) << "its invoice number is held";
  const RecordIndex::Held other = placed.Find({3, 0x0123456789ABCDEEu}, keyAt);
  EXPECT_FALSE(other.hash || other.high);
}

TEST(PlacedRecords, ClearForgetsEveryRecord) {
  std::mt19937_64 random(19);
  Text text;
  for (int i = 0; i < 1000; ++i) text.keys.push_back(RandomId(random));
  PlacedRecords placed;
  const PlacedRecords::KeyAt keyAt = text.KeyAt();
  for (std::uint64_t place = 0; place < text.keys.size(); ++place) placed.Insert(text.keys[place], place, keyAt);
  std::size_t places = 0;
  placed.ForEachPlace([&places](std::uint64_t) { ++places; });
  EXPECT_EQ(places, text.keys.size());
  placed.Clear();
  EXPECT_TRUE(placed.Empty());
  EXPECT_FALSE(placed.Find(text.keys[5], keyAt).hash);
  EXPECT_TRUE(placed.Insert(text.keys[5], 5, keyAt));
  EXPECT_TRUE(placed.Find(text.keys[5], keyAt).hash);
}

}  // namespace
}  // namespace tessarine
