/*
 * Runs the check on one worker thread and matches callers to results by two counters: start()
 * raises requested_, loop() runs the check and moves finished_ up to it, and await() sleeps until
 * finished_ reaches its ticket.
 */
#include "ops/deadline_probe.hpp"

namespace ops {

std::string_view OutcomeName(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::Ok:
      return "ok";
    case ProbeOutcome::Timeout:
      return "timeout";
    case ProbeOutcome::Failed:
      break;
  }
  return "error";
}

DeadlineProbe::DeadlineProbe(Check check) : check_(std::move(check)), thread_([this] { loop(); }) {}

DeadlineProbe::~DeadlineProbe() {
  {
    const std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

std::uint64_t DeadlineProbe::start() {
  const std::lock_guard lock(mu_);
  // With both at 3, this call makes requested_ 4 and wakes the worker; calls made before that
  // check ends also get 4.
  if (finished_ == requested_) {
    ++requested_;
    cv_.notify_all();
  }
  return requested_;
}

ProbeResult DeadlineProbe::await(std::uint64_t ticket, Clock::time_point deadline) {
  std::unique_lock lock(mu_);
  if (!cv_.wait_until(lock, deadline, [&] { return finished_ >= ticket; })) return {};
  if (last_.ok()) return {ProbeOutcome::Ok, {}};
  return {ProbeOutcome::Failed, last_.error().message};
}

void DeadlineProbe::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return stopping_ || requested_ > finished_; });
    if (stopping_) return;
    const std::uint64_t ticket = requested_;
    // Unlocked during the check, so start() can still hand out tickets and await() can return at
    // its deadline.
    lock.unlock();
    base::Status status = check_();
    lock.lock();
    last_ = std::move(status);
    finished_ = ticket;
    cv_.notify_all();
  }
}

}  // namespace ops
