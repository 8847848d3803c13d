// Settings whose numbers the service could not use as given are refused when the file is read,
// naming the key, instead of wrapping around later; 0 leaves the server's limits at their
// defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "config/config.hpp"
#include "config/server_options.hpp"

namespace config {
namespace {

// Feeds small YAML texts to ParseConfig and checks both ways they can end: an error whose message
// holds the key, the refused number and the accepted range, or a record with the values.
// ServerLimits then turns the record's server section into web::ServerOptions, with timeouts in
// seconds. Parsing comes first, so ServerLimits is given numbers that have passed the range check.
TEST(ConfigRanges, NumbersOutsideWhatTheSettingTakesAreRefusedByKey) {
  // 4294967296 is 2^32, which cut to 32 bits would become 0 and so pass for an unset limit. The
  // 9223372036 bound on the timeouts is the largest count of whole seconds whose nanoseconds fit a
  // signed 64-bit integer.
  const struct {
    const char* yaml;
    const char* message;
  } cases[] = {
      {"database: {max_open_conns: 2147483648}",
       "database.max_open_conns: 2147483648 is out of range (0 to 2147483647)"},
      {"database: {max_idle_conns: -1}",
       "database.max_idle_conns: -1 is out of range (0 to 2147483647)"},
      {"database: {port: 70000}", "database.port: 70000 is out of range (0 to 65535)"},
      {"database: {conn_max_lifetime: 9223372036854775807}",
       "database.conn_max_lifetime: 9223372036854775807 is out of range (0 to 2562047)"},
      {"server: {max_body_bytes: -5}",
       "server.max_body_bytes: -5 is out of range (0 to 9223372036854775807)"},
      {"server: {read_timeout: 9300000000}",
       "server.read_timeout: 9300000000 is out of range (0 to 9223372036)"},
      {"server: {idle_timeout: -1}", "server.idle_timeout: -1 is out of range (0 to 9223372036)"},
      {"server: {max_connections: 4294967296}",
       "server.max_connections: 4294967296 is out of range (0 to 2147483647)"},
      {"server: {io_threads: 1025}", "server.io_threads: 1025 is out of range (0 to 1024)"},
      {"score: {keep_per_student: -1}",
       "score.keep_per_student: -1 is out of range (0 to 2147483647)"},
  };
  for (const auto& c : cases) {
    auto cfg = ParseConfig(c.yaml);
    ASSERT_FALSE(cfg) << c.yaml;
    EXPECT_EQ(cfg.error().message, c.message);
  }

  // The largest values that fit are taken.
  auto largest = ParseConfig(
      "database: {max_open_conns: 2147483647, port: 65535, conn_max_lifetime: 2562047}");
  ASSERT_TRUE(largest) << largest.error().message;
  // 2562047 is the upper end named in the refusal above, so the bounds are inclusive.
  EXPECT_EQ(largest->Database.ConnMaxLifetime, 2562047);
}

TEST(ConfigRanges, ServerLimitsComeFromTheSettingsOrTheirDefaults) {
  auto cfg = ParseConfig(
      "server: {max_body_bytes: 2048, read_timeout: 5, idle_timeout: 7, max_connections: 3, "
      "io_threads: 3}");
  ASSERT_TRUE(cfg) << cfg.error().message;
  const web::ServerOptions set = ServerLimits(cfg->Server);
  EXPECT_EQ(set.maxBodyBytes, 2048u);
  EXPECT_EQ(set.readTimeout, std::chrono::seconds(5));
  EXPECT_EQ(set.idleTimeout, std::chrono::seconds(7));
  EXPECT_EQ(set.maxConnections, 3u);
  EXPECT_EQ(set.ioThreads, 3);

  // An explicit 0 and a missing key must come out alike: read_timeout is written as 0, the other
  // limits are left out, and all of them take their defaults.
  auto absent = ParseConfig("server: {port: 8080, read_timeout: 0}");
  ASSERT_TRUE(absent) << absent.error().message;
  const web::ServerOptions defaults = ServerLimits(absent->Server);
  EXPECT_EQ(defaults.maxBodyBytes, 1024u * 1024u);
  EXPECT_EQ(defaults.readTimeout, std::chrono::seconds(30));
  EXPECT_EQ(defaults.idleTimeout, std::chrono::seconds(60));
  EXPECT_EQ(defaults.maxConnections, 10000u);
  EXPECT_EQ(defaults.ioThreads, DefaultIoThreads());
  // Whatever DefaultIoThreads answers on this machine, it must be at least one thread.
  EXPECT_GE(defaults.ioThreads, 1);
}

}  // namespace
}  // namespace config
