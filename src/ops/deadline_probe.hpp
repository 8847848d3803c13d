#pragma once
// One check of an outside service, run on a thread of its own so that a caller can stop waiting
// at a deadline. Callers arriving while a check runs share it instead of starting another, so a
// service that hangs never piles up threads or connections.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.hpp"

namespace ops {

enum class ProbeOutcome { Ok, Timeout, Failed };

// "ok", "timeout" or "error", as the readiness answer shows them.
std::string_view OutcomeName(ProbeOutcome outcome);

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::Timeout;
  std::string error;  // the check's message when it failed
};

class DeadlineProbe {
 public:
  using Check = std::function<base::Status()>;
  explicit DeadlineProbe(Check check);
  // Waits for a running check to end.
  ~DeadlineProbe();
  DeadlineProbe(const DeadlineProbe&) = delete;
  DeadlineProbe& operator=(const DeadlineProbe&) = delete;

  using Clock = std::chrono::steady_clock;
  // Asks for a check (or joins the one running); the ticket names the result to wait for.
  std::uint64_t start();
  // Waits for the ticket's check until `deadline`: its result, or a timeout.
  ProbeResult await(std::uint64_t ticket, Clock::time_point deadline);
  ProbeResult run(std::chrono::milliseconds timeout) {
    return await(start(), Clock::now() + timeout);
  }

 private:
  void loop();

  const Check check_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t requested_ = 0;
  std::uint64_t finished_ = 0;
  base::Status last_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the state above exists
};

}  // namespace ops
