#include "common/id_utils.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>

namespace common {

namespace {

constexpr std::int64_t kSequenceMask = 4095;

std::int64_t SystemUnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

IDGenerator::IDGenerator(Clock clock, std::int64_t workerID)
    : clock_(clock ? std::move(clock) : Clock(SystemUnixMillis)) {
  setWorkerID(workerID);
}

void IDGenerator::setWorkerID(std::int64_t workerID) {
  if (workerID < 0 || workerID > kMaxWorkerID) {
    throw std::out_of_range("worker id " + std::to_string(workerID) + " outside 0..1023");
  }
  const std::lock_guard lock(mu_);
  workerID_ = workerID;
}

std::int64_t IDGenerator::workerID() {
  const std::lock_guard lock(mu_);
  return workerID_;
}

std::int64_t IDGenerator::NextID() {
  const std::lock_guard lock(mu_);
  std::int64_t now = clock_();
  // A clock set back keeps counting in the last millisecond so IDs never decrease.
  if (now < lastTime_) now = lastTime_;
  if (now == lastTime_) {
    sequence_ = (sequence_ + 1) & kSequenceMask;
    if (sequence_ == 0) {
      // 4096 IDs in this millisecond: spin (lock held) until the clock moves on.
      do {
        now = clock_();
      } while (now <= lastTime_);
    }
  } else {
    sequence_ = 0;
  }
  lastTime_ = now;
  return ((now - kEpochMillis) << 22) | (workerID_ << 12) | sequence_;
}

IDGenerator& getInstance() {
  static std::once_flag once;
  static std::unique_ptr<IDGenerator> instance;
  std::call_once(once, [] { instance = std::make_unique<IDGenerator>(); });
  return *instance;
}

std::string GenerateStringID() {
  return std::to_string(getInstance().NextID());
}

std::string NewUUID() {
  // One generator per thread: it is not safe for concurrent use, and each draws from the
  // operating system's random source.
  thread_local boost::uuids::random_generator generator;
  return boost::uuids::to_string(generator());
}

}  // namespace common
