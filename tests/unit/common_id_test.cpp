/*
 * Pins down the two kinds of id: 64-bit numbers from IDGenerator and random UUID text from
 * NewUUID. The generator takes its clock as a callable, so ScriptedClock can replay a standstill,
 * a step back or a tick without sleeping. Expected values are then checked by shifting and
 * masking: milliseconds since kEpochMillis from bit 22 up, the worker from bit 12, the sequence in
 * the low 12 bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/id_utils.hpp"

namespace common {
namespace {

constexpr std::int64_t kSequenceBits = 4095;

// A clock that plays back a list of readings, repeating the last one.
struct ScriptedClock {
  std::vector<std::int64_t> readings;
  std::size_t next = 0;
  std::int64_t operator()() {
    // The list must not be empty: size() - 1 would wrap around and index past the end.
    const std::int64_t r = readings[std::min(next, readings.size() - 1)];
    ++next;
    return r;
  }
};

TEST(IDGenerator, LayoutIsMillisWorkerSequence) {
  IDGenerator gen([] { return IDGenerator::kEpochMillis + 1; });  // 2024-01-01T00:00:00.001Z
  // 1 << 22 is 4194304; the default worker 1 adds 1 << 12 = 4096, and the sequence starts at 0.
  EXPECT_EQ(gen.NextID(), 4198400);
  EXPECT_EQ(gen.NextID(), 4198401);
}

TEST(IDGenerator, ClockSetBackKeepsTheLastMillisecond) {
  const std::int64_t t = IDGenerator::kEpochMillis + 5000;
  // Shared ownership keeps one read position for the generator's callable and the test.
  auto clock = std::make_shared<ScriptedClock>(ScriptedClock{{t, t - 1000, t - 999, t + 1}});
  IDGenerator gen([clock] { return (*clock)(); });
  const std::int64_t first = gen.NextID();
  const std::int64_t second = gen.NextID();
  const std::int64_t third = gen.NextID();
  EXPECT_EQ(second >> 22, first >> 22);
  EXPECT_EQ(third >> 22, first >> 22);
  EXPECT_EQ(second & kSequenceBits, 1);
  EXPECT_EQ(third & kSequenceBits, 2);
  const std::int64_t later = gen.NextID();
  EXPECT_EQ(later >> 22, 5001);
  EXPECT_EQ(later & kSequenceBits, 0);
}

TEST(IDGenerator, SequenceRollOverWaitsForTheNextMillisecond) {
  const std::int64_t t = IDGenerator::kEpochMillis + 7;
  // 4096 readings of t, then the clock is read while waiting: t, t, then t + 1.
  std::vector<std::int64_t> readings(4096, t);
  readings.insert(readings.end(), {t, t, t + 1});
  auto clock = std::make_shared<ScriptedClock>(ScriptedClock{readings});
  IDGenerator gen([clock] { return (*clock)(); });
  std::int64_t last = 0;
  for (int i = 0; i < 4096; ++i) {
    const std::int64_t id = gen.NextID();
    EXPECT_GT(id, last);
    last = id;
  }
  EXPECT_EQ(last & kSequenceBits, 4095);
  // Reading 4097 is still t with the sequence used up, so this call rereads the clock: t again,
  // then t + 1, which makes 4099 readings.
  const std::int64_t rolled = gen.NextID();
  EXPECT_EQ(rolled >> 22, 8);
  EXPECT_EQ(rolled & kSequenceBits, 0);
  EXPECT_EQ(clock->next, readings.size());  // it kept reading the clock until it moved
}

TEST(IDGenerator, ProcessWideGeneratorGivesUniqueDecimalIDs) {
  EXPECT_EQ(&getInstance(), &getInstance());
  // At most 19 digits, the length of the largest int64, with no leading zero.
  const std::regex decimal("[1-9][0-9]{0,18}");
  std::set<std::string> seen;
  for (int i = 0; i < 5000; ++i) {
    const std::string id = GenerateStringID();
    ASSERT_TRUE(std::regex_match(id, decimal)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 5000u);
}

TEST(IDGenerator, WorkerIdIsPlacedInItsBitsAndRangeChecked) {
  IDGenerator gen([] { return IDGenerator::kEpochMillis + 1; }, 1023);
  EXPECT_EQ(gen.NextID(), (std::int64_t{1} << 22) | (1023 << 12));
  gen.setWorkerID(0);
  // Same millisecond, so the sequence goes on to 1; changing the worker does not reset it.
  EXPECT_EQ(gen.NextID(), (std::int64_t{1} << 22) | 1);
  // Ten bits hold 0 to 1023, so these are the nearest values outside on both sides.
  for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{1024}}) {
    EXPECT_THROW(gen.setWorkerID(bad), std::out_of_range) << bad;
    EXPECT_THROW(IDGenerator({}, bad), std::out_of_range) << bad;
  }
  EXPECT_EQ(gen.workerID(), 0);
}

TEST(NewUUID, IsCanonicalVersion4Text) {
  const std::regex canonical("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string a = NewUUID();
  EXPECT_TRUE(std::regex_match(a, canonical)) << a;
  EXPECT_NE(a, NewUUID());
}

// Ids come from a per-thread buffer of random bytes refilled every 256 ids: past several
// refills and across threads, every id is well formed and none repeats.
TEST(NewUUID, StaysUniqueAcrossRefillsAndThreads) {
  const std::regex canonical("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::vector<std::string> first(1000);
  std::vector<std::string> second(1000);
  // Each thread fills only its own vector, and join comes before both are read, so no lock is
  // needed.
  std::thread other([&second] {
    for (auto& id : second) id = NewUUID();
  });
  for (auto& id : first) id = NewUUID();
  other.join();
  std::set<std::string> seen;
  for (const auto* ids : {&first, &second}) {
    for (const auto& id : *ids) {
      EXPECT_TRUE(std::regex_match(id, canonical)) << id;
      seen.insert(id);
    }
  }
  EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace common
