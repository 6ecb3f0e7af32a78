#pragma once
// What a killed process leaves behind: FileUtils::writeFileAtomically writes NAME.tmp.<pid>
// beside NAME and renames it, so a process killed in between leaves that temporary. The
// engine clears them from its writable folder when it starts.
#include <cstddef>
#include <string>

namespace eng {

// Removes the files `NAME.tmp.<pid>` directly in `folder` whose process is gone (this
// process's own and those of live processes are kept). Answers how many were removed.
size_t removeLeftoverTemporaries(const std::string& folder);

}  // namespace eng
