/*
 * Gathers measurements of requests, SQL statements, score saves and rate-limit refusals, and
 * renders them as Prometheus text. The Observe and Count functions write into one process-wide
 * Registry. CollectText joins three sources: the request tally, the prometheus registry and the
 * sampled values, whose read functions run at that moment. The process figures are read from /proc
 * in the same way, so they cost nothing between collections.
 */
#include "common/metrics.hpp"

#include <prometheus/counter.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "common/request_tally.hpp"

namespace common::metrics {
namespace {

using Seconds = std::chrono::duration<double>;

// The histogram bounds are in seconds: 250 ms becomes 0.25.
double AsSeconds(std::chrono::nanoseconds d) {
  return std::chrono::duration_cast<Seconds>(d).count();
}

// Methods outside the usual set are counted together: a client choosing the method must not
// be able to create series.
std::string_view MethodLabel(std::string_view method) {
  static constexpr std::array<std::string_view, 7> kKnown = {"GET",    "POST",    "PUT", "PATCH",
                                                             "DELETE", "OPTIONS", "HEAD"};
  // Returns the table's own literal, not the caller's view, so the label does not depend on the
  // caller's buffer. The comparison is case-sensitive: "get" counts as OTHER.
  for (const auto known : kKnown)
    if (method == known) return known;
  return "OTHER";
}

// Requests without a route share one label, so arbitrary paths do not each create a series.
std::string_view RouteLabel(std::string_view route) {
  return route.empty() ? std::string_view("unmatched") : route;
}

// The reference members point to metrics owned by registry. Members are initialised in order of
// declaration, so registry must stay above them. The request tally lies outside that registry,
// which is why CollectText fetches it separately.
struct Registry {
  std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
  RequestTally requests{
      "artadvisor_http_requests_total",
      "Answered HTTP requests by route pattern, method and status",
      "artadvisor_http_request_duration_seconds",
      "Time from the request's arrival in the handler chain to its answer, by route",
      {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10}};
  // Added without labels, so the single series exists, with zero counts, before the first
  // statement is observed.
  prometheus::Histogram& statementSeconds =
      prometheus::BuildHistogram()
          .Name("artadvisor_db_statement_duration_seconds")
          .Help("Time of each SQL statement, waiting for a connection included")
          .Register(*registry)
          .Add({}, prometheus::Histogram::BucketBoundaries{0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                           0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5});
  // The family is kept, not one counter, because the outcome label is known only when a save is
  // observed.
  prometheus::Family<prometheus::Counter>& saves =
      prometheus::BuildCounter()
          .Name("artadvisor_score_saves_total")
          .Help("Score saves by outcome (saved, invalid, unavailable, failed)")
          .Register(*registry);
  prometheus::Family<prometheus::Histogram>& saveSeconds =
      prometheus::BuildHistogram()
          .Name("artadvisor_score_save_duration_seconds")
          .Help("Time of a score save with its calculation rows, by outcome")
          .Register(*registry);
  prometheus::Histogram& saveCandidates =
      prometheus::BuildHistogram()
          .Name("artadvisor_score_save_candidates")
          .Help("Candidate majors evaluated per score save")
          .Register(*registry)
          .Add({}, prometheus::Histogram::BucketBoundaries{0, 10, 50, 100, 200, 500, 1000, 2000,
                                                           5000, 10000});
  prometheus::Family<prometheus::Counter>& rateLimited =
      prometheus::BuildCounter()
          .Name("artadvisor_rate_limit_refusals_total")
          .Help("Requests refused by the rate limiter, by route pattern")
          .Register(*registry);

  // Guards sampled alone; the prometheus metrics do their own synchronisation.
  std::mutex sampledMu;
  std::vector<Sampled> sampled;
};

// Built on first use, and the language guarantees a single construction even when threads arrive
// together.
Registry& Metrics() {
  static Registry metrics;
  return metrics;
}

// ---- the process, from /proc ----

double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  // The second number is the resident size in pages: 2500 pages of 4096 bytes make 10240000. If
  // the file cannot be read, the value is 0.
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double OpenDescriptors() {
  std::error_code ec;
  double count = 0;
  // With the error code overloads a failure ends the count instead of throwing out of CollectText.
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
       it.increment(ec))
    ++count;
  return count > 0 ? count - 1 : 0;  // less the one the listing itself holds
}

double Threads() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The prefix has eight characters, so substr(8) starts right after the colon, and stod skips the
  // white space before the number.
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stod(line.substr(8));
  return 0;
}

// Appends a sampled value to its family in `families` (values sharing a name, told apart by
// their label, form one family: one HELP and TYPE line each).
void AppendSampled(std::vector<prometheus::MetricFamily>& families, const Sampled& s) {
  prometheus::MetricFamily* family = nullptr;
  for (auto& f : families)
    if (f.name == s.name) family = &f;
  // The first value of a name sets the family's help and type; later ones just add a metric. The
  // pointer into the vector stays good because nothing grows families again before this function
  // returns.
  if (family == nullptr) {
    family = &families.emplace_back();
    family->name = s.name;
    family->help = s.help;
    family->type =
        s.kind == Kind::Counter ? prometheus::MetricType::Counter : prometheus::MetricType::Gauge;
  }
  prometheus::ClientMetric metric;
  if (!s.labelName.empty()) metric.label.push_back({s.labelName, s.labelValue});
  // CollectText calls this for registered values while holding sampledMu, so a read function must
  // not call AddSampled, which locks the same mutex.
  const double value = s.read();
  if (s.kind == Kind::Counter) {
    metric.counter.value = value;
  } else {
    metric.gauge.value = value;
  }
  family->metric.push_back(std::move(metric));
}

}  // namespace

void ObserveRequest(std::string_view method, std::string_view route, int status,
                    std::chrono::nanoseconds elapsed) {
  Metrics().requests.Observe(RouteLabel(route), MethodLabel(method), status, AsSeconds(elapsed));
}

void ObserveStatement(std::chrono::nanoseconds elapsed) {
  Metrics().statementSeconds.Observe(AsSeconds(elapsed));
}

void ObserveSave(std::string_view outcome, std::chrono::nanoseconds elapsed) {
  auto& m = Metrics();
  const std::string label(outcome);
  // Add returns the existing counter when the labels are already known, so saves with the same
  // outcome raise one series.
  m.saves.Add({{"outcome", label}}).Increment();
  // The bounds take effect when an outcome is first seen; later calls get the existing histogram.
  m.saveSeconds
      .Add({{"outcome", label}}, prometheus::Histogram::BucketBoundaries{0.01, 0.025, 0.05, 0.1,
                                                                         0.25, 0.5, 1, 2.5, 5, 10})
      .Observe(AsSeconds(elapsed));
}

void ObserveSaveCandidates(std::size_t candidates) {
  Metrics().saveCandidates.Observe(static_cast<double>(candidates));
}

void CountRateLimitRefusal(std::string_view route) {
  Metrics().rateLimited.Add({{"route", std::string(RouteLabel(route))}}).Increment();
}

// Register each pair of name and label once: AppendSampled adds a metric for each entry in the
// list and does not merge equal ones.
void AddSampled(Sampled sampled) {
  auto& m = Metrics();
  const std::lock_guard lock(m.sampledMu);
  m.sampled.push_back(std::move(sampled));
}

std::string CollectText() {
  auto& m = Metrics();
  // The request families are copied first and the rest appended, so one serializer call covers
  // them all.
  std::vector<prometheus::MetricFamily> families = m.requests.Collect();
  for (auto& family : m.registry->Collect()) families.push_back(std::move(family));
  {
    const std::lock_guard lock(m.sampledMu);
    for (const auto& s : m.sampled) AppendSampled(families, s);
  }
  // The process figures go through the same path as registered values, but as temporaries and
  // after the lock is released.
  AppendSampled(families, {"process_resident_memory_bytes", "Resident memory size in bytes",
                           Kind::Gauge, "", "", ResidentBytes});
  AppendSampled(families, {"process_open_fds", "Number of open file descriptors", Kind::Gauge, "",
                           "", OpenDescriptors});
  AppendSampled(families, {"process_threads", "Number of threads", Kind::Gauge, "", "", Threads});
  std::ostringstream out;
  prometheus::TextSerializer().Serialize(out, families);
  return out.str();
}

}  // namespace common::metrics
