#pragma once
// Where the log's console lines go on this platform, chosen when the engine is built:
// Android's device log (liblog) on a device, standard error elsewhere.
namespace eng {

// Writes one line (without its newline). Any thread.
void writePlatformLog(const char* line);

}  // namespace eng
