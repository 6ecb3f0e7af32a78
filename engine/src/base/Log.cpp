#include "engine/base/Log.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/PlatformLog.hpp"
#include "engine/Engine.hpp"

namespace eng {

namespace {
std::atomic<bool> g_console{false};
}

void setLogToConsole(bool on) {
    g_console = on;
}

void logLine(const std::string& line) {
    if (g_console) writePlatformLog(line.c_str());
    if (Engine* e = Engine::currentOrNull()) e->events().publish(LogEvent{line});
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), size_t(n));
    }
    va_end(args);
    logLine(line);
}

}  // namespace eng
