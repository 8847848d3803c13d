#pragma once
// The SQL statement log: one record per statement, in a daily file of the log directory.
#include <memory>
#include <string>

#include "db/database.hpp"

namespace config {

// Formats a statement record as the log shows it: "\r\n" + local "YYYY/MM/DD HH:MM:SS" +
// marks for failed and slow (>= 1 s) statements, then "[1.234ms] [rows:1] SQL".
std::string FormatStatementRecord(const db::StatementRecord& rec, const std::string& when);

// The statement logger for the current configuration (log.dir, log.console); the destination is
// chosen once, as the start-up messages say.
db::StatementLogger MakeStatementLogger();

}  // namespace config
