#pragma once
// The configuration record, read once at start-up from one YAML file; read-only afterwards.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace config {

struct LogConfig {
  std::string Level;
  std::string Dir;
  bool Console = false;
};
struct ServerConfig {
  std::int64_t Port = 0;
  std::vector<std::string> TrustedProxies;  // IPs or CIDRs whose forwarding headers count
  std::vector<std::string> CorsOrigins;     // origins given CORS headers; empty: any origin
  // Connection limits; 0 takes the server's default.
  std::int64_t MaxBodyBytes = 0;
  std::int64_t ReadTimeout = 0;  // seconds, headers and body of one request
  std::int64_t IdleTimeout = 0;  // seconds, waiting for the next request on a kept-alive connection
  std::int64_t MaxConnections = 0;
};
struct SecurityConfig {
  bool Enable = false;
  std::string HeaderKey;
  std::string SecretKey;
  std::vector<std::string> Admins;  // usernames with administrator rights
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
  std::int64_t HistoryYears = 0;  // history years shown per listed major; 0: two
};

struct VolunteerConfig {
  std::int64_t MaxEntries = 0;  // entries an application form may hold; 0: 96
};

struct AppConfigRecord {
  LogConfig Log;
  ServerConfig Server;
  SecurityConfig Security;
  RateLimitConfig RateLimit;
  SwaggerConfig Swagger;
  DatabaseConfig Database;
  RedisConfig Redis;
  RecommendConfig Recommend;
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

// Prints the loading messages, reads and decodes the chosen file into AppConfig. A missing or
// unreadable file leaves the record zero; a decoding error ends the process with status 1.
void LoadConfig(int argc, const char* const* argv);

}  // namespace config
