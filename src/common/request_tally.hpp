#pragma once
// Answered requests counted per thread and summed when the metrics are collected. Every I/O
// thread adding to one shared series made each answer wait for the others: a mutex per
// histogram and per family look-up, one contended cache line per counter.
#include <prometheus/metric_family.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace common::metrics {

class RequestTally {
 public:
  RequestTally(std::string countName, std::string countHelp, std::string secondsName,
               std::string secondsHelp, std::vector<double> bucketBounds);
  ~RequestTally();
  RequestTally(const RequestTally&) = delete;
  RequestTally& operator=(const RequestTally&) = delete;

  // `method` and `route` are label values already bounded by the caller.
  void Observe(std::string_view route, std::string_view method, int status, double seconds);

  // The count family (labels method, route, status) and the duration family (label route), in
  // the form the registry's families have.
  [[nodiscard]] std::vector<prometheus::MetricFamily> Collect() const;

 private:
  struct Shard;
  Shard& ShardOfThisThread();

  std::string countName_, countHelp_, secondsName_, secondsHelp_;
  std::vector<double> bounds_;
  mutable std::mutex shardsMu_;
  // Kept for the life of the tally: a thread that ended leaves its counts behind.
  std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace common::metrics
