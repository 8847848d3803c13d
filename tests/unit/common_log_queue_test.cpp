/*
 * Drives the bounded queue between the threads that log and the one that writes. Entries and flush
 * marks go in through push and pushFlush, and takeAll hands the writer the whole backlog, waiting
 * while there is none. Closing ends both kinds of wait: held callers return, and takeAll gives out
 * what is left before it answers false. The short sleeps let the other thread reach its wait
 * first.
 */
#include "common/log_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace common {
namespace {

using namespace std::chrono_literals;

void Push(LogQueue& q, const std::string& text) {
  q.push(spdlog::log_clock::now(), spdlog::level::info, text);
}

TEST(LogQueue, TheWriterTakesEverythingQueuedInOrderWithTheFlushesBetween) {
  LogQueue q(16);
  Push(q, "a");
  // Marks count from 1 and take a place among the entries, so "a" is handled before mark 1.
  EXPECT_EQ(q.pushFlush(), 1u);
  Push(q, "b");
  EXPECT_EQ(q.pushFlush(), 2u);
  std::vector<QueuedLogEntry> batch;
  ASSERT_TRUE(q.takeAll(batch));
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch[0].payload, "a");
  EXPECT_EQ(batch[1].flush, 1u);
  EXPECT_EQ(batch[2].payload, "b");
  EXPECT_EQ(batch[3].flush, 2u);
  EXPECT_TRUE(q.empty());
}

TEST(LogQueue, AFullQueueHoldsTheCallerUntilTheWriterTakesIt) {
  LogQueue q(2);
  Push(q, "1");
  Push(q, "2");
  std::atomic<bool> pushed = false;
  std::thread caller([&] {
    Push(q, "3");
    pushed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed);  // bounded: the third waits for room
  std::vector<QueuedLogEntry> batch;
  ASSERT_TRUE(q.takeAll(batch));
  EXPECT_EQ(batch.size(), 2u);
  // Taking the batch made room; joining first ensures that "3" is queued before the next take.
  caller.join();
  ASSERT_TRUE(q.takeAll(batch));
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].payload, "3");
}

TEST(LogQueue, ClosingWakesTheWriterLetsItDrainAndDropsLaterEntries) {
  LogQueue q(8);
  Push(q, "kept");
  std::vector<std::string> seen;
  std::thread writer([&] {
    std::vector<QueuedLogEntry> batch;
    while (q.takeAll(batch))
      for (const auto& e : batch) seen.push_back(e.payload);
  });
  std::this_thread::sleep_for(20ms);  // the writer now sleeps on the empty queue
  Push(q, "woken");
  std::this_thread::sleep_for(20ms);
  q.close();
  writer.join();
  Push(q, "late");
  EXPECT_EQ(q.pushFlush(), 0u);  // nothing is written any more: no flush to wait for
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"kept", "woken"}));
}

TEST(LogQueue, ACallerHeldForRoomIsLetGoWhenTheQueueCloses) {
  LogQueue q(1);
  Push(q, "a");
  std::thread caller([&] { Push(q, "b"); });
  std::this_thread::sleep_for(20ms);
  q.close();
  caller.join();  // would hang if closing left it waiting
  std::vector<QueuedLogEntry> batch;
  // Only "a" was queued before the close; the held "b" is given up.
  ASSERT_TRUE(q.takeAll(batch));
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].payload, "a");
  EXPECT_FALSE(q.takeAll(batch));
}

}  // namespace
}  // namespace common
