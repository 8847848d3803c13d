#pragma once
// The configuration record, read once at start-up from one YAML file; read-only afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace config {

struct LogConfig {
  std::string Level;
  std::string Dir;
  bool Console = false;
  std::string Format{};        // "html" (also when empty) or "json" (JSON Lines)
  std::int64_t MaxSizeMB = 0;  // SQL and application log file size before it rotates; 0: 100
  std::int64_t MaxFiles = 0;   // rotated files kept of each log; 0: 5

  // The limits in effect, the defaults applied.
  [[nodiscard]] std::uint64_t maxBytes() const {
    return static_cast<std::uint64_t>(MaxSizeMB > 0 ? MaxSizeMB : 100) * 1024 * 1024;
  }
  [[nodiscard]] int maxFiles() const { return static_cast<int>(MaxFiles > 0 ? MaxFiles : 5); }
};
struct ServerConfig {
  std::string Host{};  // listen address; empty: all interfaces
  std::int64_t Port = 0;
  std::vector<std::string> TrustedProxies;  // IPs or CIDRs whose forwarding headers count
  std::vector<std::string> CorsOrigins;     // origins given CORS headers; empty: any origin
  // Connection limits; 0 takes the server's default.
  std::int64_t MaxBodyBytes = 0;
  std::int64_t ReadTimeout = 0;  // seconds, headers and body of one request
  std::int64_t IdleTimeout = 0;  // seconds, waiting for the next request on a kept-alive connection
  std::int64_t MaxConnections = 0;
  std::int64_t IoThreads = 0;    // threads reading and writing the sockets; 0: the cores
  std::int64_t Workers = 0;      // threads running the middleware and handlers; 0: by core count
  std::int64_t MaxPageSize = 0;  // rows an administrator's list answers at most; 0: 1000
};
struct SecurityConfig {
  bool Enable = false;
  std::string HeaderKey;
  std::string SecretKey;
  std::vector<std::string> Admins;     // usernames with administrator rights
  std::int64_t PasswordMinLength = 0;  // characters a new password has at least; 0: 8
  // How new and changed passwords are stored: "pbe" (also when empty; the form older
  // deployments read) or "argon2id".
  std::string PasswordScheme{};
};
struct RateLimitRule {
  std::int64_t Interval = 0;  // seconds
  std::int64_t MaxRequests = 0;
};
struct RateLimitConfig {
  bool Enable = false;
  RateLimitRule Default;
  std::map<std::string, RateLimitRule> Rules;
};
struct SwaggerConfig {
  std::string User;
  std::string Password;
};
struct MetricsConfig {
  bool Enable = false;
  std::string User;  // set: /metrics needs basic authentication
  std::string Password;
};
struct DatabaseConfig {
  std::string Driver;
  std::string Host;
  std::int64_t Port = 0;
  std::string Database;
  std::string Username;
  std::string Password;
  std::string Charset;
  std::int64_t MaxIdleConns = 0;
  std::int64_t MaxOpenConns = 0;
  std::int64_t ConnMaxLifetime = 0;  // hours
  bool LogMode = false;
};
struct RedisConfig {
  std::string Addr;
  std::string Password;
  std::int64_t DB = 0;
};

struct RecommendConfig {
  // History years shown per listed major, counted back from the newest season history year;
  // 0: as many as the season compares with.
  std::int64_t HistoryYears = 0;
  // Bytes the kept band counts may take in memory; 0: 16 MiB.
  std::int64_t CountCacheBytes = 0;
};

// The admissions season. Empty members take the season compiled in (see config/season.hpp).
struct SeasonConfig {
  std::string CalculationTable;           // where a save writes its computed rows
  std::string ControlLineYear;            // year of the province control lines compared with
  std::vector<std::string> HistoryYears;  // enrolment years the engine reads, newest first
  // The sports (体育类) rule: schools whose sports plans get no probability, the history year
  // whose line differences are weighed by the rule, and the year left out.
  std::vector<std::string> SportsExcludedSchools;
  std::string SportsWeighedYear;
  std::string SportsIgnoredYear;
  // The province whose rows carry no exam province; empty: provinces are off (every score reads
  // every row, whatever its province).
  std::string HomeProvince;
};

struct ScoreConfig {
  std::int64_t KeepPerStudent = 0;  // scores kept per student, the active one included; 0: ten
};

struct VolunteerConfig {
  std::int64_t MaxEntries = 0;  // entries an application form may hold; 0: 96
  std::int64_t MaxForms = 0;    // forms one student may keep; 0: 50
};

struct AppConfigRecord {
  LogConfig Log;
  ServerConfig Server;
  SecurityConfig Security;
  RateLimitConfig RateLimit;
  SwaggerConfig Swagger;
  MetricsConfig Metrics;
  DatabaseConfig Database;
  RedisConfig Redis;
  RecommendConfig Recommend;
  SeasonConfig Season;
  ScoreConfig Score;
  VolunteerConfig Volunteer;
};

// The process-wide configuration. All zero until LoadConfig fills it.
const AppConfigRecord& AppConfig();
// Tests and tools replace the record before the service objects read it.
void SetAppConfig(AppConfigRecord cfg);

// Chooses the file: "-c"/"-config" followed by a path among the arguments, else by GO_ENV
// ("dev" when unset or empty) the first existing of config.%s.yaml, config/config.%s.yaml,
// ../config/config.%s.yaml, else config/config.%s.yaml.
std::string ChooseConfigPath(int argc, const char* const* argv);

// Decodes YAML text into a record; keys the record does not know are ignored. A number outside
// what its setting can take is an error naming the key.
base::Result<AppConfigRecord> ParseConfig(const std::string& yamlText);

// The path given with "-c"/"-config", when there is one.
std::optional<std::string> ExplicitConfigPath(int argc, const char* const* argv);

struct ConfigProblem {
  enum class Severity { Warning, Error };
  Severity severity = Severity::Error;
  std::string message;  // starts with the key's path ("server.port: expected an integer, ...")
  int line = 0;         // 1-based line in the file; 0 when the problem is not one place
};

// Every problem of a configuration text, not only the first: broken YAML, values of the wrong
// type and numbers out of range, settings start-up would refuse (errors), and keys the service
// does not know, each with the nearest known key (warnings).
std::vector<ConfigProblem> CheckConfigText(const std::string& yamlText);
// The same for a file; a file that cannot be read is one error.
std::vector<ConfigProblem> CheckConfigFile(const std::string& path);
// "error: <message>" or "warning: <message>".
std::string Describe(const ConfigProblem& problem);

// Prints the loading messages, reads and decodes the chosen file into AppConfig, then prints
// the file's warnings (unknown keys). The default file may be missing or unreadable (the record
// stays zero); a file named with -c must be read. A file that cannot be decoded ends the process
// with status 1 after every problem is printed.
void LoadConfig(int argc, const char* const* argv);

}  // namespace config
