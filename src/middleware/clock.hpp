#pragma once
// The wall clock the request guards read, in Unix milliseconds. Guards take it as a value so
// that tests can pin "now" to the millisecond.
#include <chrono>
#include <cstdint>
#include <functional>

namespace middleware {

using MillisClock = std::function<std::int64_t()>;

inline std::int64_t UnixMillisNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace middleware
