#pragma once
// Statement times of one recommended-major query, written by its three concurrent statements.
#include <chrono>
#include <mutex>
#include <string>

namespace modules::recommend {

struct QueryCostTime {
  using Duration = std::chrono::nanoseconds;

  // Each statement task stores its own time; the lock keeps the record consistent while the
  // three run at once.
  void SetCountCost(Duration d) { Set(CountCost, d); }
  void SetProbCountCost(Duration d) { Set(ProbCountCost, d); }
  void SetQueryCost(Duration d) { Set(QueryCost, d); }
  void SetTotalCost(Duration d) { Set(TotalCost, d); }

  // The timing block written to standard output after every query, e.g.
  // "各查询耗时统计：\n  总数量查询耗时：1.2ms\n ...".
  [[nodiscard]] std::string Report() const;

  Duration CountCost{};
  Duration ProbCountCost{};
  Duration QueryCost{};
  Duration TotalCost{};

 private:
  void Set(Duration& slot, Duration d) {
    const std::lock_guard lock(mu_);
    slot = d;
  }
  mutable std::mutex mu_;
};

}  // namespace modules::recommend
