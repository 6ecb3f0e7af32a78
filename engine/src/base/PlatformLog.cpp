#include "base/PlatformLog.hpp"

#if defined(__ANDROID__)
#include <android/log.h>
#else
#include <cstdio>
#endif

namespace eng {

#if defined(__ANDROID__)
// Standard error goes nowhere in an Android app: the device log is where a line can be read.
void writePlatformLog(const char* line) {
    __android_log_write(ANDROID_LOG_INFO, "picturebook", line);
}
#else
void writePlatformLog(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}
#endif

}  // namespace eng
