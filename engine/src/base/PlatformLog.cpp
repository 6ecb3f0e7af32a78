#include "base/PlatformLog.hpp"

#if defined(__ANDROID__)
#include <android/log.h>
#else
#include <cstdio>
#endif

namespace eng {

#if defined(__ANDROID__)
// Standard error goes nowhere in an Android app: the device log is where a line can be read.
void writePlatformLog(int level, const char* line) {
    const int priority = level >= 2 ? ANDROID_LOG_ERROR : level == 1 ? ANDROID_LOG_WARN : ANDROID_LOG_INFO;
    __android_log_write(priority, "picturebook", line);
}
#else
void writePlatformLog(int /*level*/, const char* line) {
    std::fprintf(stderr, "%s\n", line);
}
#endif

}  // namespace eng
