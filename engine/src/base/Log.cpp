/*
 * Formats printf-style messages and delivers each line by two routes. With the console switched on
 * it goes to the installed sink, or to the platform's log when there is none; with or without the
 * console it is published as a LogEvent if an engine is current.
 */
#include "engine/base/Log.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "base/PlatformLog.hpp"
#include "engine/Engine.hpp"

namespace eng {

namespace {
std::atomic<bool> g_console{false};
std::mutex g_sinkMutex;
std::shared_ptr<const LogSink> g_sink;  // null: the platform's log (standard error off a device)

std::string format(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its va_list, so it works on a copy and leaves args for the second
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty result and a formatting error both give an empty line.
    if (n <= 0) return {};
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), size_t(n));
}

void logFormatted(LogLevel level, const char* fmt, va_list args) {
    logLine(format(fmt, args), level);
}
}  // namespace

void setLogToConsole(bool on) {
    g_console = on;
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(g_sinkMutex);
    // An empty sink is stored as null, which brings the platform's log back.
    g_sink = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
}

// The platform's log takes the level as its number.
static_assert(int(LogLevel::Debug) == 0 && int(LogLevel::Warning) == 1 && int(LogLevel::Error) == 2);

void logLine(const std::string& line, LogLevel level) {
    if (g_console) {
        std::shared_ptr<const LogSink> sink;
        {
            // The lock covers only the pointer copy, so a sink may itself call setLogSink without
            // deadlock, and the shared pointer keeps a sink alive if it is replaced during the
            // call.
            std::lock_guard lock(g_sinkMutex);
            sink = g_sink;
        }
        if (sink)
            (*sink)(level, line);
        else
            writePlatformLog(int(level), line.c_str());
    }
    if (Engine* e = Engine::currentOrNull()) e->events().publish(LogEvent{line, level});
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logFormatted(LogLevel::Debug, fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logFormatted(LogLevel::Warning, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logFormatted(LogLevel::Error, fmt, args);
    va_end(args);
}

}  // namespace eng
