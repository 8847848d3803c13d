#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ops/deadline_probe.hpp"

namespace ops {
namespace {

using namespace std::chrono_literals;

// A check that blocks until released, counting how often it ran.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> runs{0};

  base::Status pass() {
    ++runs;
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return open; });
    return {};
  }
  void release() {
    {
      const std::lock_guard lock(mu);
      open = true;
    }
    cv.notify_all();
  }
};

TEST(DeadlineProbe, ReportsTheCheckOutcome) {
  struct Case {
    const char* name;
    base::Status status;
    ProbeOutcome outcome;
    const char* word;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"answered", {}, ProbeOutcome::Ok, "ok", ""},
      {"refused", base::Fail("connection refused"), ProbeOutcome::Failed, "error",
       "connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeadlineProbe probe([&] { return c.status; });
    const ProbeResult result = probe.run(10s);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(OutcomeName(result.outcome), c.word);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(DeadlineProbe, AHangingCheckTimesOutAndIsSharedNotRepeated) {
  Gate gate;
  DeadlineProbe probe([&] { return gate.pass(); });

  EXPECT_EQ(probe.run(20ms).outcome, ProbeOutcome::Timeout);
  // Callers arriving while the check hangs wait on the same run instead of starting new ones.
  std::vector<std::thread> callers;
  std::atomic<int> timeouts{0};
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&] {
      if (probe.run(20ms).outcome == ProbeOutcome::Timeout) ++timeouts;
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(timeouts, 4);
  EXPECT_EQ(gate.runs, 1);

  // Once the store answers again, so does the probe.
  gate.release();
  EXPECT_EQ(probe.run(10s).outcome, ProbeOutcome::Ok);
}

}  // namespace
}  // namespace ops
