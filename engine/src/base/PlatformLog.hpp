#pragma once
// Where the log's console lines go on this platform, chosen when the engine is built:
// Android's device log (liblog) on a device, standard error elsewhere.
namespace eng {

// Writes one line (without its newline) of the given LogLevel (0 debug, 1 warning, 2 error).
// Any thread.
void writePlatformLog(int level, const char* line);

}  // namespace eng
