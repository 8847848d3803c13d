#include "common/id_utils.hpp"

#include <sys/random.h>

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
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

namespace {

// Bytes of the operating system's random source, drawn 4 KiB at a time: every request gets an
// id and a save names a thousand rows, and one system call per id showed in their profiles.
// Bytes are wiped from the buffer as they are handed out.
class RandomBytes {
 public:
  void Take(unsigned char* out, std::size_t n) {
    if (used_ + n > buffer_.size()) Refill();
    std::memcpy(out, buffer_.data() + used_, n);
    std::memset(buffer_.data() + used_, 0, n);
    used_ += n;
  }

 private:
  void Refill() {
    std::size_t filled = 0;
    while (filled < buffer_.size()) {
      const ssize_t got = ::getrandom(buffer_.data() + filled, buffer_.size() - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "getrandom");
      }
      filled += static_cast<std::size_t>(got);
    }
    used_ = 0;
  }

  std::array<unsigned char, 4096> buffer_{};
  std::size_t used_ = buffer_.size();
};

}  // namespace

std::string NewUUID() {
  // A random (version 4, RFC 4122 variant) UUID; one byte source per thread.
  thread_local RandomBytes random;
  boost::uuids::uuid id{};
  random.Take(id.data, sizeof id.data);
  id.data[6] = static_cast<std::uint8_t>((id.data[6] & 0x0F) | 0x40);
  id.data[8] = static_cast<std::uint8_t>((id.data[8] & 0x3F) | 0x80);
  return boost::uuids::to_string(id);
}

}  // namespace common
