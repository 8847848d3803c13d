#include "db/connection.hpp"

#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string>

#include "db/sql_text.hpp"

namespace db {
namespace {

constexpr unsigned kConnectTimeoutSeconds = 5;
// Bounds a statement on a server that stopped answering; long enough for our slowest query.
constexpr unsigned kReadWriteTimeoutSeconds = 30;

// Server errors read "Error <code> (<sqlstate>): <message>"; client-side errors (2000 and up:
// unreachable server, lost connection) keep the client library's own text.
std::string FormatError(MYSQL* mysql) {
  const unsigned code = mysql_errno(mysql);
  if (code >= CR_MIN_ERROR) return mysql_error(mysql);
  return "Error " + std::to_string(code) + " (" + mysql_sqlstate(mysql) +
         "): " + mysql_error(mysql);
}

bool LosesConnection(unsigned code) {
  switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_COMMANDS_OUT_OF_SYNC:
    case CR_SERVER_LOST_EXTENDED:
    case 1053:  // ER_SERVER_SHUTDOWN
    case 1927:  // ER_CONNECTION_KILLED
      return true;
    default:
      return false;
  }
}

// Failures that say nothing about the statement: the server is unreachable, went away, is
// shutting down, is out of connections, or gave up waiting for a lock; a later try can succeed.
bool MeansUnavailable(unsigned code) {
  if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) return true;  // the client lost the server
  switch (code) {
    case 1040:  // ER_CON_COUNT_ERROR
    case 1053:  // ER_SERVER_SHUTDOWN
    case 1205:  // ER_LOCK_WAIT_TIMEOUT
    case 1213:  // ER_LOCK_DEADLOCK
    case 1290:  // ER_OPTION_PREVENTS_STATEMENT (read-only server)
    case 1317:  // ER_QUERY_INTERRUPTED (a shutdown kills running statements)
    case 1927:  // ER_CONNECTION_KILLED
      return true;
    default:
      return false;
  }
}

base::Error DriverError(MYSQL* mysql) {
  const unsigned code = mysql_errno(mysql);
  return MeansUnavailable(code) ? base::Unavailable(FormatError(mysql))
                                : base::InternalFault(FormatError(mysql));
}

}  // namespace

base::Result<std::unique_ptr<Connection>> Connection::Open(const Options& options) {
  // mysql_init initialises the library on first use, which is not thread-safe.
  static std::once_flag libraryInit;
  std::call_once(libraryInit, [] { mysql_library_init(0, nullptr, nullptr); });

  MYSQL* mysql = mysql_init(nullptr);
  if (mysql == nullptr) return base::Fail("mysql_init: out of memory");
  std::unique_ptr<Connection> conn(new Connection(mysql));

  const unsigned connectTimeout = kConnectTimeoutSeconds;
  const unsigned ioTimeout = kReadWriteTimeoutSeconds;
  const unsigned protocol = MYSQL_PROTOCOL_TCP;  // "localhost" too: we dial TCP, not a socket file
  const unsigned noLocalInfile = 0;              // a server must not be able to read our files
  const my_bool noReconnect = 0;                 // a silent reconnect would lose the session zone
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
  mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
  mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
  mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
  mysql_options(mysql, MYSQL_OPT_RECONNECT, &noReconnect);
  if (!options.charset.empty())
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, options.charset.c_str());
  // Date-times in the database are Shanghai wall time.
  mysql_options(mysql, MYSQL_INIT_COMMAND, "SET time_zone = '+08:00'");

  const char* schema = options.database.empty() ? nullptr : options.database.c_str();
  if (mysql_real_connect(mysql, options.host.c_str(), options.user.c_str(),
                         options.password.c_str(), schema, static_cast<unsigned>(options.port),
                         nullptr, 0) == nullptr) {
    return DriverError(mysql);
  }
  return conn;
}

Connection::Connection(st_mysql* mysql) : mysql_(mysql) {}

Connection::~Connection() {
  mysql_close(mysql_);
}

base::Error Connection::failure() {
  const unsigned code = mysql_errno(mysql_);
  if (LosesConnection(code)) broken_ = true;
  // The client answers "server has gone away" without sending when the link was already down.
  failedBeforeSend_ = code == CR_SERVER_GONE_ERROR;
  return DriverError(mysql_);
}

base::Result<std::string> Connection::render(std::string_view sql, const Args& args) {
  const detail::StringQuoter quote = [this](std::string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size() * 2 + 3);
    out[at] = '\'';
    // Escapes against the connection's character set (and honours NO_BACKSLASH_ESCAPES).
    const unsigned long n =
        mysql_real_escape_string(mysql_, out.data() + at + 1, s.data(), s.size());
    if (n == static_cast<unsigned long>(-1)) throw std::logic_error("escape buffer overflow");
    out.resize(at + 1 + n);
    out.push_back('\'');
  };
  return detail::ExpandPlaceholders(sql, args, quote);
}

base::Result<ResultSet> Connection::query(std::string_view sql, const Args& args) {
  failedBeforeSend_ = false;
  auto text = render(sql, args);
  if (!text) return text.error();
  if (mysql_real_query(mysql_, text->data(), text->size()) != 0) return failure();

  ResultSet rs;
  MYSQL_RES* raw = mysql_store_result(mysql_);
  if (raw == nullptr) {
    if (mysql_field_count(mysql_) != 0) return failure();
    rs.affectedRows = mysql_affected_rows(mysql_);  // a statement without a result set
    return rs;
  }
  const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(raw, mysql_free_result);
  const unsigned columns = mysql_num_fields(raw);
  const MYSQL_FIELD* fields = mysql_fetch_fields(raw);
  rs.columns.reserve(columns);
  for (unsigned i = 0; i < columns; ++i)
    rs.columns.emplace_back(fields[i].name, fields[i].name_length);
  rs.rows.reserve(mysql_num_rows(raw));
  while (MYSQL_ROW row = mysql_fetch_row(raw)) {
    const unsigned long* lengths = mysql_fetch_lengths(raw);
    auto& out = rs.rows.emplace_back(columns);
    for (unsigned i = 0; i < columns; ++i)
      if (row[i] != nullptr) out[i].emplace(row[i], lengths[i]);  // lengths keep NUL bytes
  }
  rs.affectedRows = rs.rows.size();
  return rs;
}

base::Status Connection::ping() {
  failedBeforeSend_ = false;
  if (mysql_ping(mysql_) != 0) return failure();
  return {};
}

base::Result<std::uint64_t> Connection::exec(std::string_view sql, const Args& args) {
  failedBeforeSend_ = false;
  auto text = render(sql, args);
  if (!text) return text.error();
  if (mysql_real_query(mysql_, text->data(), text->size()) != 0) return failure();
  if (mysql_field_count(mysql_) != 0) {
    // A statement that returned rows anyway: drain them to keep the connection usable.
    MYSQL_RES* raw = mysql_store_result(mysql_);
    if (raw == nullptr) return failure();
    mysql_free_result(raw);
  }
  return static_cast<std::uint64_t>(mysql_affected_rows(mysql_));
}

bool Connection::idleAndConnected() const {
  pollfd p{};
  p.fd = static_cast<int>(mysql_get_socket(mysql_));
  if (p.fd < 0) return false;
  p.events = POLLIN;
  const int ready = poll(&p, 1, 0);
  // Nothing to read on an idle connection is the healthy case; EOF, an error packet or a
  // hang-up all mean the server is done with it.
  return ready == 0 || (ready < 0 && errno == EINTR);
}

}  // namespace db
