#pragma once
// The engine's printf-style debug log. Every line goes to the installed sinks:
// the event bus (as a LogEvent, so tests and the driver's trace see it) and,
// when enabled, standard error.
#include <string>

namespace eng {

#if defined(__GNUC__)
#define ENG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ENG_PRINTF(fmt, args)
#endif

// Writes one log line (no trailing newline needed). Main thread or any thread:
// lines from other threads are published on the bus of the current engine too,
// so subscribers must not assume the main thread.
void log(const char* format, ...) ENG_PRINTF(1, 2);
void logLine(const std::string& line);

// Console echo of log lines (off by default in tests, on in the desktop player).
void setLogToConsole(bool on);

}  // namespace eng
