#pragma once
// The engine's printf-style log. Every line goes to the event bus (as a LogEvent, so tests and
// the driver's trace see it) and, when the console is on, to the console sink: standard error
// by default, or whatever the host installs (the desktop player filters by level, a device
// build writes to the device's log).
#include <functional>
#include <string>

namespace eng {

#if defined(__GNUC__)
#define ENG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ENG_PRINTF(fmt, args)
#endif

// How much a line matters: the app's own debug lines, or something a user of the host should
// see (a picture that cannot be loaded, a file that cannot be written).
enum class LogLevel { Debug, Warning, Error };

// Writes one log line (no trailing newline needed). Main thread or any thread:
// lines from other threads are published on the bus of the current engine too,
// so subscribers must not assume the main thread.
void log(const char* format, ...) ENG_PRINTF(1, 2);
void logWarning(const char* format, ...) ENG_PRINTF(1, 2);
void logError(const char* format, ...) ENG_PRINTF(1, 2);
void logLine(const std::string& line, LogLevel level = LogLevel::Debug);

// Console echo of log lines (off by default in tests, on in the hosts).
void setLogToConsole(bool on);
// Where console lines go while the echo is on; an empty sink restores standard error. Called
// from any thread that logs, so it must be safe to call concurrently.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

}  // namespace eng
