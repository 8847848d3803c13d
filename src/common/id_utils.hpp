#pragma once
// Time-ordered 64-bit IDs and UUID texts.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace common {

// Bits 63..22: ms since 2024-01-01 UTC; 21..12: worker; 11..0: sequence. Instances sharing a
// database must run with different workers (main leases one, see WorkerLease).
class IDGenerator {
 public:
  static constexpr std::int64_t kEpochMillis = 1704067200000;
  static constexpr std::int64_t kMaxWorkerID = 1023;
  using Clock = std::function<std::int64_t()>;  // Unix milliseconds
  explicit IDGenerator(Clock clock = {}, std::int64_t workerID = 1);
  std::int64_t NextID();
  // Draws the following IDs as `workerID` (0..kMaxWorkerID; throws std::out_of_range otherwise).
  void setWorkerID(std::int64_t workerID);
  std::int64_t workerID();

 private:
  std::mutex mu_;
  std::int64_t lastTime_ = 0;
  std::int64_t workerID_ = 1;
  std::int64_t sequence_ = 0;
  Clock clock_;
};

IDGenerator& getInstance();
std::string GenerateStringID();

// Canonical text of a random version-4 UUID (OS CSPRNG).
std::string NewUUID();

}  // namespace common
