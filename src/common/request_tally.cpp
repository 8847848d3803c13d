#include "common/request_tally.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace common::metrics {

namespace {

struct Durations {
  std::vector<std::uint64_t> perBucket;  // not cumulative; the last one is +Inf
  double sum = 0;
};

// "route\nmethod\nstatus": neither label value holds a newline (routes are patterns of the code).
void SeriesKey(std::string& key, std::string_view route, std::string_view method, int status) {
  key.assign(route);
  key += '\n';
  key += method;
  key += '\n';
  key += std::to_string(status);
}

std::tuple<std::string, std::string, std::string> SplitKey(const std::string& key) {
  const auto first = key.find('\n');
  const auto second = key.find('\n', first + 1);
  return {key.substr(0, first), key.substr(first + 1, second - first - 1), key.substr(second + 1)};
}

}  // namespace

// Written by its own thread; the lock is contended only while the metrics are collected.
struct RequestTally::Shard {
  std::mutex mu;
  std::unordered_map<std::string, std::uint64_t> counts;
  std::unordered_map<std::string, Durations> durations;
  std::string scratch;  // the key being looked up, kept to spare an allocation per request
};

RequestTally::RequestTally(std::string countName, std::string countHelp, std::string secondsName,
                           std::string secondsHelp, std::vector<double> bucketBounds)
    : countName_(std::move(countName)),
      countHelp_(std::move(countHelp)),
      secondsName_(std::move(secondsName)),
      secondsHelp_(std::move(secondsHelp)),
      bounds_(std::move(bucketBounds)) {}

RequestTally::~RequestTally() = default;

RequestTally::Shard& RequestTally::ShardOfThisThread() {
  // One entry per thread and tally; a process has one tally in practice, tests a few.
  thread_local std::vector<std::pair<const RequestTally*, Shard*>> mine;
  for (const auto& [tally, shard] : mine)
    if (tally == this) return *shard;
  const std::lock_guard lock(shardsMu_);
  Shard* shard = shards_.emplace_back(std::make_unique<Shard>()).get();
  mine.emplace_back(this, shard);
  return *shard;
}

void RequestTally::Observe(std::string_view route, std::string_view method, int status,
                           double seconds) {
  Shard& shard = ShardOfThisThread();
  // The bucket holds the values up to and including its bound, as the registry's histograms do.
  const auto bucket = static_cast<std::size_t>(
      std::lower_bound(bounds_.begin(), bounds_.end(), seconds) - bounds_.begin());
  const std::lock_guard lock(shard.mu);
  SeriesKey(shard.scratch, route, method, status);
  if (auto it = shard.counts.find(shard.scratch); it != shard.counts.end()) {
    ++it->second;
  } else {
    shard.counts.emplace(shard.scratch, 1);
  }
  shard.scratch.assign(route);
  auto it = shard.durations.find(shard.scratch);
  if (it == shard.durations.end())
    it = shard.durations
             .emplace(shard.scratch, Durations{std::vector<std::uint64_t>(bounds_.size() + 1), 0})
             .first;
  ++it->second.perBucket[bucket];
  it->second.sum += seconds;
}

std::vector<prometheus::MetricFamily> RequestTally::Collect() const {
  // Sorted, so that the text lists the series in a stable order.
  std::map<std::string, std::uint64_t> counts;
  std::map<std::string, Durations> durations;
  {
    const std::lock_guard lock(shardsMu_);
    for (const auto& shard : shards_) {
      const std::lock_guard shardLock(shard->mu);
      for (const auto& [key, n] : shard->counts) counts[key] += n;
      for (const auto& [route, d] : shard->durations) {
        auto& total = durations[route];
        if (total.perBucket.empty()) total.perBucket.assign(bounds_.size() + 1, 0);
        for (std::size_t i = 0; i < d.perBucket.size(); ++i) total.perBucket[i] += d.perBucket[i];
        total.sum += d.sum;
      }
    }
  }

  prometheus::MetricFamily countFamily{countName_, countHelp_, prometheus::MetricType::Counter, {}};
  for (const auto& [key, n] : counts) {
    auto [route, method, status] = SplitKey(key);
    prometheus::ClientMetric metric;
    metric.label = {
        {"method", std::move(method)}, {"route", std::move(route)}, {"status", std::move(status)}};
    metric.counter.value = static_cast<double>(n);
    countFamily.metric.push_back(std::move(metric));
  }

  prometheus::MetricFamily secondsFamily{
      secondsName_, secondsHelp_, prometheus::MetricType::Histogram, {}};
  for (const auto& [route, d] : durations) {
    prometheus::ClientMetric metric;
    metric.label = {{"route", route}};
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < d.perBucket.size(); ++i) {
      cumulative += d.perBucket[i];
      metric.histogram.bucket.push_back(
          {cumulative, i < bounds_.size() ? bounds_[i] : std::numeric_limits<double>::infinity()});
    }
    metric.histogram.sample_count = cumulative;
    metric.histogram.sample_sum = d.sum;
    secondsFamily.metric.push_back(std::move(metric));
  }
  return {std::move(countFamily), std::move(secondsFamily)};
}

}  // namespace common::metrics
