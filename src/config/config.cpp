#include "config/config.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace config {

namespace {

AppConfigRecord& MutableConfig() {
  static AppConfigRecord record;
  return record;
}

// ---- decoding: a member is left zero when its key is absent or null; a value of another
// kind than the member's is an error carrying yaml-cpp's message and position ----

void RequireMap(const YAML::Node& node) {
  if (!node.IsMap()) throw YAML::BadConversion(node.Mark());
}

// The member node under `key`, or an undefined node when the key is absent or null.
YAML::Node Member(const YAML::Node& map, const char* key) {
  const YAML::Node node = map[key];
  if (!node.IsDefined() || node.IsNull()) return YAML::Node(YAML::NodeType::Undefined);
  return node;
}

template <typename T>
void Read(const YAML::Node& map, const char* key, T& out) {
  const YAML::Node node = Member(map, key);
  if (!node.IsDefined()) return;
  // Only scalars convert; yaml-cpp would turn a sequence into a string otherwise.
  if (!node.IsScalar()) throw YAML::BadConversion(node.Mark());
  out = node.as<T>();
}

void Read(const YAML::Node& map, const char* key, std::vector<std::string>& out) {
  const YAML::Node node = Member(map, key);
  if (!node.IsDefined()) return;
  if (!node.IsSequence()) throw YAML::BadConversion(node.Mark());
  out.clear();
  for (const auto& item : node) {
    if (!item.IsScalar()) throw YAML::BadConversion(item.Mark());
    out.push_back(item.as<std::string>());
  }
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
  if (!node.IsDefined()) return;
  RequireMap(node);
  decode(node, out);
}

AppConfigRecord DecodeRoot(const YAML::Node& root) {
  AppConfigRecord cfg;
  if (!root.IsDefined() || root.IsNull()) return cfg;  // an empty file
  RequireMap(root);
  Section(root, "log", cfg.Log, [](const YAML::Node& n, LogConfig& c) {
    Read(n, "level", c.Level);
    Read(n, "dir", c.Dir);
    Read(n, "console", c.Console);
  });
  Section(root, "server", cfg.Server, [](const YAML::Node& n, ServerConfig& c) {
    Read(n, "port", c.Port);
    Read(n, "trusted_proxies", c.TrustedProxies);
    Read(n, "cors_origins", c.CorsOrigins);
    Read(n, "max_body_bytes", c.MaxBodyBytes);
    Read(n, "read_timeout", c.ReadTimeout);
    Read(n, "idle_timeout", c.IdleTimeout);
    Read(n, "max_connections", c.MaxConnections);
  });
  Section(root, "security", cfg.Security, [](const YAML::Node& n, SecurityConfig& c) {
    Read(n, "enable", c.Enable);
    Read(n, "header_key", c.HeaderKey);
    Read(n, "secret_key", c.SecretKey);
    Read(n, "admins", c.Admins);
  });
  Section(root, "rate_limit", cfg.RateLimit, [](const YAML::Node& n, RateLimitConfig& c) {
    Read(n, "enable", c.Enable);
    if (const YAML::Node d = Member(n, "default"); d.IsDefined()) Decode(d, c.Default);
    if (const YAML::Node rules = Member(n, "rules"); rules.IsDefined()) {
      RequireMap(rules);
      for (const auto& entry : rules) {
        if (!entry.first.IsScalar()) throw YAML::BadConversion(entry.first.Mark());
        RateLimitRule rule;
        if (!entry.second.IsNull()) Decode(entry.second, rule);
        c.Rules[entry.first.as<std::string>()] = rule;
      }
    }
  });
  Section(root, "swagger", cfg.Swagger, [](const YAML::Node& n, SwaggerConfig& c) {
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
  });
  Section(root, "volunteer", cfg.Volunteer,
          [](const YAML::Node& n, VolunteerConfig& c) { Read(n, "max_entries", c.MaxEntries); });
  return cfg;
}

// Numbers that would not survive the conversion to what uses them (an int, a duration counted
// in nanoseconds) are refused instead of wrapping around.
base::Status CheckRanges(const AppConfigRecord& cfg) {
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
      {"database.port", cfg.Database.Port, 65535},
      {"database.max_idle_conns", cfg.Database.MaxIdleConns, kIntMax},
      {"database.max_open_conns", cfg.Database.MaxOpenConns, kIntMax},
      {"database.conn_max_lifetime", cfg.Database.ConnMaxLifetime, maxHours},
  };
  for (const auto& s : settings)
    if (s.value < 0 || s.value > s.max)
      return base::Fail(fmt::format("{}: {} is out of range (0 to {})", s.key, s.value, s.max));
  return {};
}

// The system's error text in lower case, as the loader's messages show it
// ("no such file or directory").
std::string ErrorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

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
      const int err = errno;
      ::close(fd);
      return base::Fail("read " + path + ": " + ErrorText(err));
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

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

std::string ChooseConfigPath(int argc, const char* const* argv) {
  std::string path;
  for (int i = 0; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-c" || arg == "-config") {
      path = argv[i + 1];
      break;
    }
  }
  if (!path.empty()) return path;

  const char* envValue = std::getenv("GO_ENV");
  const std::string env = (envValue == nullptr || *envValue == '\0') ? "dev" : envValue;
  for (const char* pattern :
       {"config.{}.yaml", "config/config.{}.yaml", "../config/config.{}.yaml"}) {
    std::string candidate = fmt::format(fmt::runtime(pattern), env);
    if (FileStatReadable(candidate)) return candidate;
  }
  return fmt::format("config/config.{}.yaml", env);
}

base::Result<AppConfigRecord> ParseConfig(const std::string& yamlText) {
  try {
    AppConfigRecord cfg = DecodeRoot(YAML::Load(yamlText));
    if (auto st = CheckRanges(cfg); !st) return st.error();
    return cfg;
  } catch (const YAML::Exception& e) {
    return base::Fail(e.what());
  }
}

void LoadConfig(int argc, const char* const* argv) {
  const std::string path = ChooseConfigPath(argc, argv);
  fmt::print("正在加载配置文件: {}\n", path);

  auto text = ReadWholeFile(path);
  if (!text) {
    fmt::print("读取配置文件失败: {}, 使用默认配置\n", text.error().message);
    std::fflush(stdout);
    return;
  }
  auto cfg = ParseConfig(*text);
  if (!cfg) {
    fmt::print("解析配置文件失败: {}\n", cfg.error().message);
    std::fflush(stdout);
    std::exit(1);
  }
  SetAppConfig(std::move(*cfg));
  std::fflush(stdout);
}

}  // namespace config
