#pragma once
// The application log: a self-contained HTML file per run, optional console echo, a level
// threshold. Without a logger every call does nothing.
#include <fmt/format.h>

#include <string>

namespace common {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Opens the log once per process from AppConfig().Log; later calls do nothing.
void InitLogger();
// Writes the footer and closes the file.
void CloseLogger();

void WriteLog(Level level, std::string message);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> f, Args&&... args) {
  WriteLog(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarn(fmt::format_string<Args...> f, Args&&... args) {
  WriteLog(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
  WriteLog(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}
// The names callers outside this package write through.
template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  LogInfo(f, std::forward<Args>(args)...);
}
template <typename... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
  LogWarn(f, std::forward<Args>(args)...);
}

// Level value of a configuration text ("debug", "info", "warn", "error"); 0 for anything else.
int LevelValue(const std::string& text);
// The HTML log file name for a directory and date: date-N.html with N = 1 + matching files.
std::string LogFileName(const std::string& dir, const std::string& date);

// The process log on standard error: "YYYY/MM/DD HH:MM:SS " + text.
void ProcessLog(std::string_view text);
// Writes the line and ends the process with status 1.
[[noreturn]] void ProcessFatal(std::string_view text);

}  // namespace common
