// Worker ids of the ID generator leased from the real test Redis: distinct per instance, renewed,
// released, moved when lost, refused when none is free.
#include "common/worker_lease.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/id_utils.hpp"
#include "support/test_env.hpp"

namespace {

using common::IDGenerator;
using common::WorkerLease;

// The fixture owns the client, so it outlives the leases that the test bodies hold as locals.
class WorkerLeaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    redis_ = test_support::OpenTestRedis();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
    // unreachable Redis.
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
  }

  // A failed acquire is recorded as a non-fatal failure and comes back as null, so callers assert
  // on the pointer before they use it.
  std::unique_ptr<WorkerLease> Lease(common::WorkerLeaseOptions options = {}) {
    auto lease = WorkerLease::Acquire(*redis_, std::move(options));
    EXPECT_TRUE(lease.ok()) << (lease.ok() ? "" : lease.error().message);
    return lease.ok() ? std::move(lease).value() : nullptr;
  }

  // A get that fails for whatever reason reads as nullopt, the same as a free id.
  std::optional<std::string> Holder(std::int64_t id) {
    auto value = redis_->get(WorkerLease::Key(id));
    if (!value.ok()) return std::nullopt;
    return *value;
  }

  std::unique_ptr<cache::Redis> redis_;
};

TEST_F(WorkerLeaseTest, TwoLeasesInOneProcessHoldDifferentIdsUntilReleased) {
  auto first = Lease();
  auto second = Lease();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id(), second->id());
  for (const auto* lease : {first.get(), second.get()}) {
    EXPECT_GE(lease->id(), 0);
    EXPECT_LE(lease->id(), IDGenerator::kMaxWorkerID);
    EXPECT_TRUE(Holder(lease->id()).has_value());
    auto ttl = redis_->command({"TTL", WorkerLease::Key(lease->id())});
    ASSERT_TRUE(ttl.ok());
    // Redis answers TTL with -1 for a key without expiry and -2 for a missing key, so a positive
    // value proves that the lease would lapse by itself.
    EXPECT_GT(ttl->integer, 0);
    EXPECT_LE(ttl->integer, 60);
  }
  // The stored values must differ even within one process, as they are what tells one holder from
  // another.
  EXPECT_NE(Holder(first->id()), Holder(second->id()));

  // The id is copied first because reset() destroys the lease it is read from.
  const std::int64_t released = first->id();
  first.reset();
  EXPECT_FALSE(Holder(released).has_value()) << "released at shutdown";
  EXPECT_TRUE(Holder(second->id()).has_value());
}

TEST_F(WorkerLeaseTest, GeneratorsOfTwoLeasesDrawDistinctIdsInParallel) {
  auto a = Lease();
  auto b = Lease();
  ASSERT_TRUE(a && b);
  // Both instances draw in the same milliseconds; only the worker bits keep them apart.
  IDGenerator genA({}, a->id());
  IDGenerator genB({}, b->id());
  constexpr int kThreadsPerGenerator = 3;
  constexpr int kPerThread = 4000;
  // One vector per thread, all created before the threads start, lets each thread append without a
  // lock.
  std::vector<std::vector<std::int64_t>> drawn(2 * kThreadsPerGenerator);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2 * kThreadsPerGenerator; ++t) {
    threads.emplace_back([&, t] {
      // Even threads share genA and odd ones genB, so ids are contended both within a generator
      // and between the two.
      IDGenerator& gen = t % 2 == 0 ? genA : genB;
      for (int i = 0; i < kPerThread; ++i) drawn[t].push_back(gen.NextID());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::int64_t> all;
  for (const auto& ids : drawn) all.insert(ids.begin(), ids.end());
  // The set drops duplicates, so one repeated id would leave fewer than 2 * 3 * 4000 = 24000
  // entries.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * kThreadsPerGenerator * kPerThread));
  for (std::size_t t = 0; t < drawn.size(); ++t) {
    // The worker id sits above the low 12 bits; masking with the maximum works because that value
    // is all ones in binary.
    const std::int64_t worker = (drawn[t].front() >> 12) & IDGenerator::kMaxWorkerID;
    EXPECT_EQ(worker, t % 2 == 0 ? a->id() : b->id());
  }
}

TEST_F(WorkerLeaseTest, LostLeaseMovesToAFreeIdAndTellsTheGenerator) {
  // Declared before the lease so that it outlives the callback that writes it; -1 means not told
  // yet, as real ids start at 0.
  std::atomic<std::int64_t> told{-1};
  auto lease = Lease({.ttl = std::chrono::seconds(30),
                      .renewEvery = std::chrono::seconds(1),
                      .onChange = [&told](std::int64_t id) { told = id; }});
  ASSERT_TRUE(lease);
  const std::int64_t original = lease->id();
  // Another instance took the id while this one's lease was forgotten.
  ASSERT_TRUE(
      redis_->set(WorkerLease::Key(original), "someone-else", std::chrono::seconds(30)).ok());
  // With a renewal every second the loss should show early; the deadline only bounds a failing
  // run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (told.load() < 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(told.load(), -1);
  // The foreign value lasts 30 seconds, longer than the 20-second wait, so the original id can't
  // become free again meanwhile.
  EXPECT_NE(told.load(), original);
  EXPECT_EQ(lease->id(), told.load());
  lease.reset();
  EXPECT_EQ(Holder(original), "someone-else") << "another's lease is never released";
  (void)redis_->del(WorkerLease::Key(original));
}

TEST_F(WorkerLeaseTest, StartUpFailsWhenEveryIdIsTaken) {
  // Take every free id (only those: a live lease elsewhere keeps its own).
  std::vector<std::string> taken;
  for (std::int64_t id = 0; id <= IDGenerator::kMaxWorkerID; ++id) {
    // With NX, Redis answers with a status only if it set the key and with null if the key
    // existed, so only keys filled here are deleted later. EX lets them lapse if the test stops
    // before its cleanup.
    auto r = redis_->command({"SET", WorkerLease::Key(id), "test-filler", "NX", "EX", "60"});
    ASSERT_TRUE(r.ok());
    if (r->type == cache::Reply::Type::Status) taken.push_back(WorkerLease::Key(id));
  }
  auto lease = WorkerLease::Acquire(*redis_);
  EXPECT_FALSE(lease.ok());
  if (!lease.ok()) {
    EXPECT_NE(lease.error().message.find("0-1023"), std::string::npos);
  }
  for (const auto& key : taken) (void)redis_->del(key);
}

TEST_F(WorkerLeaseTest, UnreachableRedisRefusesTheLease) {
  cache::Options closed;
  closed.addr = "127.0.0.1:1";
  // Keeps the test short should the connection attempt hang instead of being refused.
  closed.dialTimeout = std::chrono::milliseconds(300);
  auto dead = cache::Redis::Create(closed);
  EXPECT_FALSE(WorkerLease::Acquire(*dead).ok());
}

}  // namespace
