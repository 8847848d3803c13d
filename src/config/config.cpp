#include "config/config.hpp"

#include "config/season.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "record/time.hpp"
#include "web/ip_address.hpp"

namespace config {

namespace {

// The local static is built on first use, so a caller gets a default record even when nothing was
// loaded.
AppConfigRecord& MutableConfig() {
  static AppConfigRecord record;
  return record;
}

// ---- decoding: a member is left zero when its key is absent or null; a value of another
// kind than the member's is an error carrying yaml-cpp's message and position ----

// While a text is audited (CheckConfigText), the decoding helpers below note every key they
// read and every value they cannot convert, instead of stopping at the first problem; the keys
// they never asked for are then the unknown ones. Decoding runs on one thread.
struct Audit {
  std::vector<ConfigProblem> problems;
  std::string section;                                 // path of the map being decoded
  std::map<std::string, std::set<std::string>> known;  // map path -> keys the decoder reads
};
// Null means strict decoding, where a conversion failure is thrown to the caller. Otherwise it
// points at a local of CheckConfigText, which clears it after decoding.
thread_local Audit* tAudit = nullptr;

// "server" and "port" give "server.port"; an empty section gives the bare key. The decoder and
// WarnUnknownKeys both build their paths here, which is why the lookups in Audit::known match.
std::string JoinKey(const std::string& section, std::string_view key) {
  return section.empty() ? std::string(key) : section + "." + std::string(key);
}

// Makes `path` the section being decoded while the scope lasts.
class SectionScope {
 public:
  explicit SectionScope(std::string path) {
    if (tAudit == nullptr) return;
    previous_ = std::exchange(tAudit->section, std::move(path));
    tAudit->known[tAudit->section];  // a section with no key read yet is still checked
  }
  // Runs on an exception too, so a failure inside a section does not leave later problems filed
  // under that section's path.
  ~SectionScope() {
    if (tAudit != nullptr) tAudit->section = std::move(previous_);
  }
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  std::string previous_;
};

int LineNumber(const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  return mark.is_null() ? 0 : mark.line + 1;
}

std::string LineOf(const YAML::Node& node) {
  const int line = LineNumber(node);
  return line == 0 ? std::string() : fmt::format(" (line {})", line);
}

// Scalars are quoted as written, while lists and mappings are named only by kind to keep a problem
// to one short message. A null or undefined node is "nothing".
std::string Shown(const YAML::Node& node) {
  if (node.IsScalar()) return "\"" + node.Scalar() + "\"";
  if (node.IsSequence()) return "a list";
  if (node.IsMap()) return "a mapping";
  return "nothing";
}

template <typename T>
constexpr const char* Expected() {
  // bool has to be tested before the integers, because std::is_integral_v<bool> is true as well.
  if constexpr (std::is_same_v<T, bool>) return "true or false";
  if constexpr (std::is_integral_v<T>) return "an integer";
  return "text";
}

// Callers must have checked that an audit is running; tAudit is used here without a test.
void AddProblem(ConfigProblem::Severity severity, std::string message, int line) {
  tAudit->problems.push_back({severity, std::move(message), line});
}

// Under an audit, runs `decode` and turns a conversion failure into a problem naming `key`.
template <typename F>
void Checked(const char* key, const YAML::Node& node, const char* expected, F decode) {
  if (tAudit == nullptr) return decode();
  // Noted before decoding, so a key counts as known even when it is absent or its value is bad.
  // WarnUnknownKeys later takes its suggestions from the same set.
  tAudit->known[tAudit->section].insert(key);
  try {
    decode();
  } catch (const YAML::Exception&) {
    AddProblem(ConfigProblem::Severity::Error,
               fmt::format("{}: expected {}, got {}{}", JoinKey(tAudit->section, key), expected,
                           Shown(node), LineOf(node)),
               LineNumber(node));
  }
}

// Throws the type yaml-cpp itself uses for a failed conversion, so Checked and ParseConfig handle
// both in the same way.
void RequireMap(const YAML::Node& node) {
  if (!node.IsMap()) throw YAML::BadConversion(node.Mark());
}

// The member node under `key`, or an undefined node when the key is absent or null.
YAML::Node Member(const YAML::Node& map, const char* key) {
  // The const lookup does not insert the key. Absent and null both come back undefined, so callers
  // need only the one IsDefined test.
  const YAML::Node node = map[key];
  if (!node.IsDefined() || node.IsNull()) return YAML::Node(YAML::NodeType::Undefined);
  return node;
}

template <typename T>
void Read(const YAML::Node& map, const char* key, T& out) {
  const YAML::Node node = Member(map, key);
  Checked(key, node, Expected<T>(), [&] {
    if (!node.IsDefined()) return;
    // Only scalars convert; yaml-cpp would turn a sequence into a string otherwise.
    if (!node.IsScalar()) throw YAML::BadConversion(node.Mark());
    out = node.as<T>();
  });
}

void Read(const YAML::Node& map, const char* key, std::vector<std::string>& out) {
  const YAML::Node node = Member(map, key);
  Checked(key, node, "a list of text values", [&] {
    if (!node.IsDefined()) return;
    if (!node.IsSequence()) throw YAML::BadConversion(node.Mark());
    // A list in the file replaces the default entries instead of adding to them, and an empty list
    // leaves none. This happens only once the value is known to be a sequence.
    out.clear();
    for (const auto& item : node) {
      if (!item.IsScalar()) throw YAML::BadConversion(item.Mark());
      out.push_back(item.as<std::string>());
    }
  });
}

void Decode(const YAML::Node& node, RateLimitRule& out) {
  RequireMap(node);
  Read(node, "interval", out.Interval);
  Read(node, "max_requests", out.MaxRequests);
}

// Decodes the section under `key` with `decode` when it is present.
template <typename T, typename F>
void Section(const YAML::Node& root, const char* key, T& out, F decode) {
  const YAML::Node node = Member(root, key);
  Checked(key, node, "a mapping of settings", [&] {
    if (!node.IsDefined()) return;
    // Checked before the scope opens, so a section that is not a mapping is reported under its
    // parent's path. Nested calls extend the path, as in "rate_limit.default".
    RequireMap(node);
    const SectionScope scope(JoinKey(tAudit != nullptr ? tAudit->section : "", key));
    decode(node, out);
  });
}

AppConfigRecord DecodeRoot(const YAML::Node& root) {
  AppConfigRecord cfg;
  if (!root.IsDefined() || root.IsNull()) return cfg;  // an empty file
  RequireMap(root);
  Section(root, "log", cfg.Log, [](const YAML::Node& n, LogConfig& c) {
    Read(n, "level", c.Level);
    Read(n, "dir", c.Dir);
    Read(n, "console", c.Console);
    Read(n, "format", c.Format);
    Read(n, "max_size_mb", c.MaxSizeMB);
    Read(n, "max_files", c.MaxFiles);
  });
  Section(root, "server", cfg.Server, [](const YAML::Node& n, ServerConfig& c) {
    Read(n, "host", c.Host);
    Read(n, "port", c.Port);
    Read(n, "trusted_proxies", c.TrustedProxies);
    Read(n, "cors_origins", c.CorsOrigins);
    Read(n, "max_body_bytes", c.MaxBodyBytes);
    Read(n, "read_timeout", c.ReadTimeout);
    Read(n, "idle_timeout", c.IdleTimeout);
    Read(n, "max_connections", c.MaxConnections);
    Read(n, "io_threads", c.IoThreads);
    Read(n, "workers", c.Workers);
    Read(n, "max_page_size", c.MaxPageSize);
  });
  Section(root, "security", cfg.Security, [](const YAML::Node& n, SecurityConfig& c) {
    Read(n, "enable", c.Enable);
    Read(n, "header_key", c.HeaderKey);
    Read(n, "secret_key", c.SecretKey);
    Read(n, "admins", c.Admins);
    Read(n, "password_min_length", c.PasswordMinLength);
    Read(n, "password_scheme", c.PasswordScheme);
  });
  Section(root, "rate_limit", cfg.RateLimit, [](const YAML::Node& n, RateLimitConfig& c) {
    Read(n, "enable", c.Enable);
    Section(n, "default", c.Default, [](const YAML::Node& d, RateLimitRule& r) { Decode(d, r); });
    // The rules' keys are paths of our choosing; each rule's own keys are checked.
    const YAML::Node rules = Member(n, "rules");
    Checked("rules", rules, "a mapping of paths to rules", [&] {
      if (!rules.IsDefined()) return;
      RequireMap(rules);
      const SectionScope rulesScope(JoinKey(tAudit != nullptr ? tAudit->section : "", "rules"));
      for (const auto& entry : rules) {
        if (!entry.first.IsScalar()) throw YAML::BadConversion(entry.first.Mark());
        const std::string path = entry.first.as<std::string>();
        RateLimitRule rule;
        Checked(path.c_str(), entry.second, "a mapping with interval and max_requests", [&] {
          if (entry.second.IsNull()) return;
          const SectionScope scope(JoinKey(tAudit != nullptr ? tAudit->section : "", path));
          Decode(entry.second, rule);
        });
        c.Rules[path] = rule;
      }
    });
  });
  Section(root, "swagger", cfg.Swagger, [](const YAML::Node& n, SwaggerConfig& c) {
    Read(n, "user", c.User);
    Read(n, "password", c.Password);
  });
  Section(root, "metrics", cfg.Metrics, [](const YAML::Node& n, MetricsConfig& c) {
    Read(n, "enable", c.Enable);
    Read(n, "user", c.User);
    Read(n, "password", c.Password);
  });
  Section(root, "database", cfg.Database, [](const YAML::Node& n, DatabaseConfig& c) {
    Read(n, "driver", c.Driver);
    Read(n, "host", c.Host);
    Read(n, "port", c.Port);
    Read(n, "database", c.Database);
    Read(n, "username", c.Username);
    Read(n, "password", c.Password);
    Read(n, "charset", c.Charset);
    Read(n, "max_idle_conns", c.MaxIdleConns);
    Read(n, "max_open_conns", c.MaxOpenConns);
    Read(n, "conn_max_lifetime", c.ConnMaxLifetime);
    Read(n, "log_mode", c.LogMode);
  });
  Section(root, "redis", cfg.Redis, [](const YAML::Node& n, RedisConfig& c) {
    Read(n, "addr", c.Addr);
    Read(n, "password", c.Password);
    Read(n, "db", c.DB);
  });
  Section(root, "recommend", cfg.Recommend, [](const YAML::Node& n, RecommendConfig& c) {
    Read(n, "history_years", c.HistoryYears);
    Read(n, "count_cache_bytes", c.CountCacheBytes);
  });
  Section(root, "season", cfg.Season, [](const YAML::Node& n, SeasonConfig& c) {
    Read(n, "calculation_table", c.CalculationTable);
    Read(n, "control_line_year", c.ControlLineYear);
    Read(n, "history_years", c.HistoryYears);
    Read(n, "sports_excluded_schools", c.SportsExcludedSchools);
    Read(n, "sports_weighed_year", c.SportsWeighedYear);
    Read(n, "sports_ignored_year", c.SportsIgnoredYear);
    Read(n, "home_province", c.HomeProvince);
  });
  Section(root, "score", cfg.Score, [](const YAML::Node& n, ScoreConfig& c) {
    Read(n, "keep_per_student", c.KeepPerStudent);
  });
  Section(root, "volunteer", cfg.Volunteer, [](const YAML::Node& n, VolunteerConfig& c) {
    Read(n, "max_entries", c.MaxEntries);
    Read(n, "max_forms", c.MaxForms);
  });
  return cfg;
}

// Numbers that would not survive the conversion to what uses them (an int, a duration counted
// in nanoseconds) are refused instead of wrapping around.
std::vector<std::string> RangeProblems(const AppConfigRecord& cfg) {
  using std::chrono::duration_cast;
  constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
  const std::int64_t maxHours =
      duration_cast<std::chrono::hours>(std::chrono::nanoseconds::max()).count();
  const std::int64_t maxSeconds =
      duration_cast<std::chrono::seconds>(std::chrono::nanoseconds::max()).count();
  const struct {
    const char* key;
    std::int64_t value;
    std::int64_t max;
  } settings[] = {
      {"server.max_body_bytes", cfg.Server.MaxBodyBytes, std::numeric_limits<std::int64_t>::max()},
      {"server.read_timeout", cfg.Server.ReadTimeout, maxSeconds},
      {"server.idle_timeout", cfg.Server.IdleTimeout, maxSeconds},
      {"server.max_connections", cfg.Server.MaxConnections, kIntMax},
      {"server.io_threads", cfg.Server.IoThreads, 1024},
      {"server.workers", cfg.Server.Workers, 1024},
      {"server.max_page_size", cfg.Server.MaxPageSize, kIntMax},
      {"database.port", cfg.Database.Port, 65535},
      {"log.max_size_mb", cfg.Log.MaxSizeMB, 1024 * 1024},
      {"log.max_files", cfg.Log.MaxFiles, 1000},
      {"security.password_min_length", cfg.Security.PasswordMinLength, 1024},
      {"database.max_idle_conns", cfg.Database.MaxIdleConns, kIntMax},
      {"database.max_open_conns", cfg.Database.MaxOpenConns, kIntMax},
      {"database.conn_max_lifetime", cfg.Database.ConnMaxLifetime, maxHours},
      {"score.keep_per_student", cfg.Score.KeepPerStudent, kIntMax},
      {"volunteer.max_forms", cfg.Volunteer.MaxForms, kIntMax},
      {"recommend.count_cache_bytes", cfg.Recommend.CountCacheBytes, kIntMax},
  };
  std::vector<std::string> out;
  for (const auto& s : settings)
    if (s.value < 0 || s.value > s.max)
      out.push_back(fmt::format("{}: {} is out of range (0 to {})", s.key, s.value, s.max));
  return out;
}

// Reports the first problem in the table's order, which is enough to stop a load; CheckConfigText
// takes the whole list.
base::Status CheckRanges(const AppConfigRecord& cfg) {
  const auto problems = RangeProblems(cfg);
  if (!problems.empty()) return base::Fail(problems.front());
  return {};
}

// Settings that decode but that start-up would refuse or silently read as something else.
std::vector<std::string> SettingProblems(const AppConfigRecord& cfg) {
  std::vector<std::string> out;
  const auto oneOf = [&](const char* key, const std::string& value,
                         std::initializer_list<std::string_view> allowed) {
    if (value.empty()) return;
    for (const auto a : allowed)
      if (value == a) return;
    std::string list;
    for (const auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    out.push_back(fmt::format("{}: \"{}\" is not one of {}", key, value, list));
  };
  oneOf("log.level", cfg.Log.Level, {"debug", "info", "warn", "error"});
  oneOf("log.format", cfg.Log.Format, {"html", "json"});
  oneOf("security.password_scheme", cfg.Security.PasswordScheme, {"pbe", "argon2id"});
  for (const auto& proxy : cfg.Server.TrustedProxies)
    if (!web::IpNetwork::Parse(proxy))
      out.push_back(
          fmt::format("server.trusted_proxies: \"{}\" is neither an IP address nor a CIDR", proxy));
  if (cfg.Swagger.User.empty())
    out.push_back("swagger.user: must be set (the documentation login)");
  if (cfg.Metrics.Enable && !cfg.Metrics.User.empty() && cfg.Metrics.Password.empty())
    out.push_back("metrics.password: must be set when metrics.user is");
  return out;
}

// Edit distance between two keys (insertions, deletions, substitutions).
std::size_t Distance(std::string_view a, std::string_view b) {
  // One row of the usual table is enough. Before round i, row[j] is the distance from the first
  // i-1 characters of `a` to the first j of `b`, so the starting row is 0, 1, 2 and so on. Swapped
  // letters cost two: "prot" to "port" is 2.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Warns about every key of a map the decoder did not ask for, naming the nearest known one;
// maps the decoder never entered (the rate-limit rules' paths) are walked without judging.
void WarnUnknownKeys(const YAML::Node& node, const std::string& path, const Audit& audit,
                     std::vector<ConfigProblem>& out) {
  if (!node.IsMap()) return;
  // No entry means the decoder never opened this map, and then its keys are not reported.
  const auto known = audit.known.find(path);
  for (const auto& entry : node) {
    if (!entry.first.IsScalar()) continue;
    const std::string key = entry.first.Scalar();
    const std::string child = JoinKey(path, key);
    if (known != audit.known.end() && !known->second.contains(key)) {
      std::string message = fmt::format("{}: unknown key{}", child, LineOf(entry.first));
      std::string_view nearest;
      std::size_t best = std::numeric_limits<std::size_t>::max();
      for (const auto& candidate : known->second) {
        const std::size_t d = Distance(key, candidate);
        // The strict comparison keeps the first of equally near keys, in the set's alphabetical
        // order. For "prot" under "server", "port" at distance 2 beats "host" at 3.
        if (d < best) best = d, nearest = candidate;
      }
      if (!nearest.empty())
        message += fmt::format("; nearest known key: {}", JoinKey(path, nearest));
      out.push_back(
          {ConfigProblem::Severity::Warning, std::move(message), LineNumber(entry.first)});
      // Nothing below an unknown key is visited, so a misspelt section gives one warning and not
      // one for each of its settings.
      continue;
    }
    WarnUnknownKeys(entry.second, child, audit, out);
  }
}

// The system's error text in lower case, as the loader's messages show it
// ("no such file or directory").
std::string ErrorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// Reads until read() returns 0 and does not ask for a size beforehand. A directory can be opened
// this way but fails on the first read, which comes back as an ordinary error.
base::Result<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::Fail("open " + path + ": " + ErrorText(errno));
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close() may overwrite errno.
      const int err = errno;
      ::close(fd);
      return base::Fail("read " + path + ": " + ErrorText(err));
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// True when the path can be found; permission to read it is not tested, so ReadWholeFile may still
// fail on it.
bool FileStatReadable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

const AppConfigRecord& AppConfig() {
  return MutableConfig();
}

void SetAppConfig(AppConfigRecord cfg) {
  MutableConfig() = std::move(cfg);
}

// The first flag decides. A flag in last place has no value and is ignored, and an empty value
// ends the search with nullopt, which leads to the default paths. The value must be its own
// argument: "-c=a.yaml" is not recognised.
std::optional<std::string> ExplicitConfigPath(int argc, const char* const* argv) {
  for (int i = 0; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-c" || arg == "-config") {
      if (*argv[i + 1] == '\0') return std::nullopt;
      return std::string(argv[i + 1]);
    }
  }
  return std::nullopt;
}

std::string ChooseConfigPath(int argc, const char* const* argv) {
  if (auto path = ExplicitConfigPath(argc, argv)) return *path;

  const char* envValue = std::getenv("GO_ENV");
  const std::string env = (envValue == nullptr || *envValue == '\0') ? "dev" : envValue;
  // The candidates are relative to the working directory and the first that exists wins:
  // GO_ENV=prod tries config.prod.yaml, then config/config.prod.yaml, then the parent directory.
  // When none exists, the middle form is returned anyway, so that the read error has a path to
  // name.
  for (const char* pattern :
       {"config.{}.yaml", "config/config.{}.yaml", "../config/config.{}.yaml"}) {
    std::string candidate = fmt::format(fmt::runtime(pattern), env);
    if (FileStatReadable(candidate)) return candidate;
  }
  return fmt::format("config/config.{}.yaml", env);
}

// Expects no audit to be running, since Checked would otherwise swallow the exceptions this relies
// on. Ranges and the season are checked only on a fully decoded record.
base::Result<AppConfigRecord> ParseConfig(const std::string& yamlText) {
  try {
    AppConfigRecord cfg = DecodeRoot(YAML::Load(yamlText));
    if (auto st = CheckRanges(cfg); !st) return st.error();
    if (auto st = CheckSeason(cfg.Season); !st) return st.error();
    return cfg;
  } catch (const YAML::Exception& e) {
    return base::Fail(e.what());
  }
}

std::vector<ConfigProblem> CheckConfigText(const std::string& yamlText) {
  Audit audit;
  YAML::Node root;
  try {
    root = YAML::Load(yamlText);
  } catch (const YAML::Exception& e) {
    // Text that is not YAML leaves no tree to decode or walk, so the syntax error is the only
    // problem returned.
    return {{ConfigProblem::Severity::Error, e.what()}};
  }
  AppConfigRecord cfg;
  tAudit = &audit;
  try {
    cfg = DecodeRoot(root);
  } catch (const YAML::Exception& e) {
    // Only the root check gets here, as failures inside sections were already collected. The
    // record then keeps its defaults, and the later checks run on those.
    audit.problems.push_back(
        {ConfigProblem::Severity::Error,
         fmt::format("the file must be a mapping of sections{}", LineOf(root))});
  }
  tAudit = nullptr;
  std::vector<ConfigProblem> problems = std::move(audit.problems);
  // Only the problems were moved out of the audit; its known keys are still needed here.
  WarnUnknownKeys(root, "", audit, problems);
  // In the file's order, whatever order the sections are decoded in.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ConfigProblem& a, const ConfigProblem& b) { return a.line < b.line; });
  // Added after the sort because these carry no line number; sorted with the others they would
  // lose their place at the end.
  for (auto& message : RangeProblems(cfg))
    problems.push_back({ConfigProblem::Severity::Error, std::move(message)});
  for (auto& message : SettingProblems(cfg))
    problems.push_back({ConfigProblem::Severity::Error, std::move(message)});
  return problems;
}

// A file that cannot be read is itself reported as a problem, so an empty list means the text was
// read and nothing was found.
std::vector<ConfigProblem> CheckConfigFile(const std::string& path) {
  auto text = ReadWholeFile(path);
  if (!text) return {{ConfigProblem::Severity::Error, text.error().message}};
  return CheckConfigText(*text);
}

std::string Describe(const ConfigProblem& problem) {
  return (problem.severity == ConfigProblem::Severity::Error ? "error: " : "warning: ") +
         problem.message;
}

// Meant for start-up: it ends the process with status 1 when a named file cannot be read or when
// any file does not parse. A default file that cannot be read returns normally and leaves the
// stored record untouched.
void LoadConfig(int argc, const char* const* argv) {
  const std::string path = ChooseConfigPath(argc, argv);
  fmt::print("正在加载配置文件: {}\n", path);

  auto text = ReadWholeFile(path);
  if (!text) {
    // A file named on the command line is what the operator meant to run with: going on with
    // zero settings would hide the mistake. The default file stays optional.
    if (ExplicitConfigPath(argc, argv)) {
      fmt::print("读取配置文件失败: {}\n", text.error().message);
      // Flushed before writing to stderr, so the two messages keep their order when both streams
      // end up in one place.
      std::fflush(stdout);
      fmt::print(stderr, "{} 读取配置文件失败: {}\n", record::LocalDateTimeSlashes(),
                 text.error().message);
      std::exit(1);
    }
    fmt::print("读取配置文件失败: {}, 使用默认配置\n", text.error().message);
    std::fflush(stdout);
    return;
  }
  auto cfg = ParseConfig(*text);
  // Every problem, not only the one that stops start-up, each naming its key.
  const bool failed = !cfg;
  if (failed) fmt::print("解析配置文件失败: {}\n", cfg.error().message);
  for (const auto& problem : CheckConfigText(*text)) {
    if (failed || problem.severity == ConfigProblem::Severity::Warning)
      fmt::print("配置问题: {}\n", Describe(problem));
  }
  std::fflush(stdout);
  // Leaves before the record is stored, and `*cfg` below may be used only because a failed result
  // never gets that far.
  if (failed) std::exit(1);
  SetAppConfig(std::move(*cfg));
}

}  // namespace config
