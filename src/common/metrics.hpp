#pragma once
// The service's metrics, kept process-wide like the logger (every layer reports into one
// registry, and /metrics reads it). The Prometheus library stays behind this file.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace common::metrics {

// One answered request: `route` is the matched pattern ("/api/sys-users/:id"), never the raw
// path, so the number of series stays bounded; empty for unmatched requests.
void ObserveRequest(std::string_view method, std::string_view route, int status,
                    std::chrono::nanoseconds elapsed);
void ObserveStatement(std::chrono::nanoseconds elapsed);
// outcome: "saved", "invalid", "unavailable" or "failed".
void ObserveSave(std::string_view outcome, std::chrono::nanoseconds elapsed);
void ObserveSaveCandidates(std::size_t candidates);
void CountRateLimitRefusal(std::string_view route);

// Values read when the metrics are collected (pool sizes, error counts of a client).
enum class Kind { Gauge, Counter };
struct Sampled {
  std::string name;
  std::string help;
  Kind kind = Kind::Gauge;
  std::string labelName;  // empty: no label
  std::string labelValue;
  std::function<double()> read;
};
// Registered at start-up; `read` must stay callable for the life of the process.
void AddSampled(Sampled sampled);

// Everything in the Prometheus text format: the registry, the sampled values, and the process's
// resident memory, open descriptors and threads.
std::string CollectText();

}  // namespace common::metrics
